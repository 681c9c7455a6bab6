#include "shell/stored_cells.h"

#include "platform/db/db.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/grid.h"

namespace shell {

void ShowStoredText(widgets::Grid* grid, int row, int col, const QString& text, const QVariant& kept)
{
    if (kept.isValid())
        grid->setStoredCell(row, col, text, db::StoredValueOf(kept));
    else
        grid->setCellText(row, col, text);
}

QVariant KeptCell(const widgets::Grid* grid, int row, int col)
{
    const std::optional<QVariant> stored = grid->storedValue(row, col);
    return stored ? db::AsStored(*stored) : QVariant();
}

QVariant TextToWrite(const QString& text, const QVariant& kept, int bytes)
{
    if (kept.isValid())
        return kept;
    return bytes > 0 ? text::TruncateBytes(text, bytes) : text;
}

QVariant BoxTextToWrite(const QString& shown, const QVariantMap& loaded, const QString& column, const QVariant& typed)
{
    const auto it = loaded.constFind(column);
    return it != loaded.constEnd() && shown == db::NzText(*it) ? db::AsStored(*it) : typed;
}

}  // namespace shell
