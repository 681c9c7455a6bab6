/*
 * Works out how a body cell is shown and how much of a column's typing limit a text uses. cellLook
 * settles colours, alignment and text from the column and the row; isCut measures that shown text
 * against the cell, and tooWide makes the marks that stand in for it. Nothing is kept between
 * calls.
 */
#include "platform/widgets/grid_cells.h"

#include "platform/text/cp932.h"
#include "platform/widgets/numberformat.h"

#include <QFontMetrics>

#include <algorithm>

namespace widgets {

namespace {

const QColor kGreyText(0x80, 0x80, 0x80);

// A number column: declared one, or showing its numbers right-aligned or formatted.
bool isNumberColumn(const GridColumn& c) { return c.number || c.mag != 0 || !c.format.isEmpty(); }

}  // namespace

CellLook cellLook(const GridColumn& c, const GridRow& r, int col)
{
    CellLook look;
    // cellBack may be empty or shorter than the row; a missing or negative entry takes the row's
    // colour.
    look.back = col < r.cellBack.size() ? r.cellBack[col] : VbColor::Default;
    if (look.back < 0)
        look.back = r.back;
    look.align = c.align                               ? c.align
                 : (c.mag != 0 || !c.format.isEmpty()) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                       : (Qt::AlignLeft | Qt::AlignVCenter);
    const QString& raw = r.cells[col];
    if (!c.format.isEmpty() && isPlainNumber(raw)) {
        // The format's section may colour it (negatives in red).
        FormattedNumber shown = formatNumberWithColour(leadingNumber(raw), c.format);
        look.text = std::move(shown.text);
        look.fore = shown.colour;
    } else {
        look.text = raw;
    }
    // Comes after the format's colour, so a disabled negative is grey and not red.
    if ((r.flag(col) & kDisabled) || !c.enabled)
        look.fore = kGreyText;
    return look;
}

bool isCut(const GridColumn& c, const QString& raw, const QString& shown, const QFontMetrics& metrics, int cellWidth)
{
    return !shown.isEmpty() && isNumberColumn(c) && isPlainNumber(raw)
           && metrics.horizontalAdvance(shown) > cellWidth - 6;
}

QString tooWide(const QFontMetrics& metrics, int cellWidth)
{
    // At least 1, since it divides: with 7-pixel marks a 20-pixel cell gets 14 / 7 = 2 marks, a
    // 50-pixel one 6, held to 3.
    const int mark = std::max(1, metrics.horizontalAdvance(u'#'));
    return QString(std::clamp((cellWidth - 6) / mark, 1, 3), u'#');
}

int typedLength(const GridColumn& c, const QString& text)
{
    const QString counted = c.number && text.contains(u',') ? QString(text).remove(u',') : text;
    return c.unit == LengthUnit::Bytes ? cp932::byteLength(counted) : static_cast<int>(counted.size());
}

}  // namespace widgets
