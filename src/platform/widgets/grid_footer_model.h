// The model of the grid's totals row: the body model's totals row as a
// table of one row. Included by the grid's files alone.
#pragma once

#include "platform/widgets/grid_model.h"
#include "platform/widgets/units.h"

#include <QAbstractTableModel>
#include <QBrush>

namespace widgets {

// The totals row, shown by a one-row view under the body.
class GridFooterModel : public QAbstractTableModel {
public:
    GridFooterModel(GridModel* body, QObject* parent) : QAbstractTableModel(parent), body_(body)
    {
        body_->onTotalsChanged = [this](int col) {
            if (col < 0)
                emit dataChanged(index(0, 0), index(0, std::max(0, columnCount() - 1)));
            else
                emit dataChanged(index(0, col), index(0, col));
            emit headerDataChanged(Qt::Vertical, 0, 0);
        };
        connect(body_, &QAbstractItemModel::modelReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : body_->columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::BackgroundRole && body_->totals_.back < 0)
            return QBrush(fromVbColor(VbColor::TotalsGrey));
        return body_->cellData(body_->totals_, index.column(), role);
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Vertical)
            return body_->totals_.header;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

private:
    GridModel* body_;
};

}  // namespace widgets
