// The grid's own: a column's settings, a row's cells beside what moves with
// them, and how a body cell looks and is measured. Included by the grid's
// files alone.
#pragma once

#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <any>

class QFontMetrics;

namespace widgets {

struct GridColumn {
    int width = 50;
    QString widest;  // the column is shown at least as wide as this text
    int style = ColStyle::Text;
    int maxLength = 0;
    LengthUnit unit = LengthUnit::Characters;
    bool number = false;
    QString format;
    int ime = ImeMode::NoControl;
    double mag = 0;
    Qt::Alignment align;
    bool enabled = true;
    int exitRow = 0;
    int exitCol = 0;
    QString header;
};

// Cell flags kept only for rows that use them.
inline constexpr quint8 kChecked = 1;
inline constexpr quint8 kDisabled = 2;

struct GridRow {
    QList<QString> cells;
    QString header;
    int back = VbColor::Default;
    QList<int> cellBack;  // empty until a cell colour is set
    QList<quint8> flags;  // empty until a cell is ticked or disabled
    std::any data;        // the screen's own, moving with the row
    struct StoredCell {
        QString text;  // what the cell showed when it was filled
        QVariant value;
    };
    QHash<int, StoredCell> stored;  // by column, only for cells filled from the file

    quint8 flag(int col) const { return col < flags.size() ? flags[col] : 0; }
    void setFlag(int col, quint8 bit, bool on, int cols)
    {
        if (flags.size() < cols)
            flags.resize(cols, 0);
        flags[col] = on ? (flags[col] | bit) : (flags[col] & ~bit);
    }
};

// How a body cell looks: what the model answers for its roles and what the
// delegate paints come from here alone.
struct CellLook {
    int back = VbColor::Default;  // -1: the grid's own colour
    Qt::Alignment align;
    QString text;  // as shown: a plain number in its column's format
    QColor fore;   // invalid: the grid's own text colour
};

CellLook cellLook(const GridColumn& c, const GridRow& r, int col);

// A number of a number column is shown whole or not at all: one wider than
// its cell shows as "###" (fewer marks in a cell too narrow even for those),
// the whole of it in the cell's tooltip. A text column shows its digits as
// any text. A cell's text stands 3 pixels in from either side.
bool isCut(const GridColumn& c, const QString& raw, const QString& shown, const QFontMetrics& metrics, int cellWidth);
QString tooWide(const QFontMetrics& metrics, int cellWidth);

// What the column's limit counts of a text: bytes or characters, a number
// column's commas left out.
int typedLength(const GridColumn& c, const QString& text);

}  // namespace widgets
