// Stored texts in grid cells and boxes: a save writes a text the user left
// as it was loaded exactly as the file holds it (db::asStored), even one an
// earlier build stored over today's byte count, and cuts only what was typed.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace widgets {
class Grid;
}

namespace shell {

// A text into a cell with the stored value it was read from (db::asStored,
// its text as db::NzText shows it); `kept` invalid: a text not from the file.
void ShowStoredText(widgets::Grid* grid, int row, int col, const QString& text, const QVariant& kept);

// The cell's stored value as db::asStored while the cell shows what it was
// filled with; invalid once the text is another (typed, copied, cut).
QVariant KeptCell(const widgets::Grid* grid, int row, int col);

// Where a text goes, for the refusal of an edited one holding a character
// with no code-page-932 form: the field ("ZAIM_MST.ZAIMNM") and its row as
// the user knows it ("財務科目№ 5"). Without it the database's own refusal
// names the field alone.
struct TextPlace {
    QString field;
    QString row;
};

// What a save writes for a text column: `kept` when it is valid (the text
// as loaded, whatever it holds), else the text cut to the column's bytes (0
// or less: whole). An edited text with a character code page 932 lacks
// raises db::Error naming the place and the character.
QVariant TextToWrite(const QString& text, const QVariant& kept, int bytes, const TextPlace& place = {});

// What a save writes for a box's text: the column's value as it was read
// (`loaded`, by column) as stored while the box shows it as db::NzText does,
// else `typed`, the text as the store takes one the user typed (refused as
// TextToWrite refuses one).
QVariant BoxTextToWrite(const QString& shown, const QVariantMap& loaded, const QString& column, const QVariant& typed,
                        const TextPlace& place = {});

}  // namespace shell
