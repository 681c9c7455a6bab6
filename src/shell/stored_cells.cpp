#include "shell/stored_cells.h"

#include "platform/db/db.h"
#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"
#include "platform/widgets/grid.h"

namespace shell {

// invariant K3 (docs/ARCHITECTURE.md)
void ShowStoredText(widgets::Grid* grid, int row, int col, const QString& text, const QVariant& kept)
{
    if (kept.isValid())
        grid->setStoredCell(row, col, text, kept);
    else
        grid->setCellText(row, col, text);
}

QVariant KeptCell(const widgets::Grid* grid, int row, int col)
{
    const std::optional<QVariant> stored = grid->storedValue(row, col);
    return stored ? db::asStored(*stored) : QVariant();
}

namespace {

// An edited text keeps what typing could not have put there only by an
// edit of a stored one: the box says which row, and which character, since
// a character such as U+2028 shows as nothing.
void refuseUnencodable(const QString& text, const TextPlace& place)
{
    if (place.field.isEmpty() || cp932::isEncodable(text))
        return;
    const QStringList chars = cp932::unencodableCharacters(text);
    throw db::Error(QStringLiteral("%1（%2 の行）: シフトJISで表せない文字（%3）があります。\n"
                                   "画面に見えない文字のこともあります。その項目を入力し直してください。")
                        .arg(place.field, place.row, chars.join(QStringLiteral("、"))),
                    0, place.field.section(u'.', -1));
}

}  // namespace

// invariant K4 (docs/ARCHITECTURE.md)
QVariant TextToWrite(const QString& text, const QVariant& kept, int bytes, const TextPlace& place)
{
    if (kept.isValid())
        return kept;
    refuseUnencodable(text, place);
    return bytes > 0 ? text::TruncateBytes(text, bytes) : text;
}

// invariant K4 (docs/ARCHITECTURE.md)
QVariant BoxTextToWrite(const QString& shown, const QVariantMap& loaded, const QString& column, const QVariant& typed,
                        const TextPlace& place)
{
    const auto it = loaded.constFind(column);
    if (it != loaded.constEnd() && shown == db::NzText(*it))
        return db::asStored(*it);
    if (db::typeOf(typed) == QMetaType::QString)
        refuseUnencodable(typed.toString(), place);
    return typed;
}

}  // namespace shell
