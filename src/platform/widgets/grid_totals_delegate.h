// How the totals row's cells are painted: a number too wide for its cell
// as the body shows one. Included by the grid's files alone.
#pragma once

#include "platform/widgets/grid_cells.h"

#include <QStyledItemDelegate>

#include <vector>

namespace widgets {

// The totals row's cells, with the body's rule for numbers too wide.
class TotalsDelegate : public QStyledItemDelegate {
public:
    TotalsDelegate(const std::vector<GridColumn>& columns, QObject* parent)
        : QStyledItemDelegate(parent), columns_(columns)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const size_t col = static_cast<size_t>(index.column());
        if (col < columns_.size()
            && isCut(columns_[col], index.data(Qt::EditRole).toString(), option->text, option->fontMetrics,
                     option->rect.width()))
            option->text = tooWide(option->fontMetrics, option->rect.width());
    }

private:
    const std::vector<GridColumn>& columns_;
};

}  // namespace widgets
