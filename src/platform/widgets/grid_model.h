// The grid's model: its rows of cells and the totals row, the changes told
// to the views (gathered while a batch is open). Included by the grid's files alone.
#pragma once

#include "platform/widgets/grid.h"
#include "platform/widgets/grid_cells.h"
#include "platform/widgets/units.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QRect>

#include <functional>
#include <vector>

namespace widgets {

// Holds the body rows and, apart from them, the totals row, which rowCount leaves out. Setters
// store first and then report through changed, rowChanged or the header signals; an open batch
// gathers those reports as rectangles until endBatch. Inserting, removing and resetting are told
// at once even in a batch, because Qt needs its begin and end calls around the change itself.
class GridModel : public QAbstractTableModel {
public:
    GridModel(std::vector<GridColumn>& columns, QObject* parent) : QAbstractTableModel(parent), columns_(columns) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        return cellData(rows_[index.row()], index.column(), role);
    }

    // Takes the row itself and not an index, so the footer model can ask the same question of
    // totals_, which has no index here.
    QVariant cellData(const GridRow& r, int col, int role) const
    {
        const GridColumn& c = columns_[col];
        switch (role) {
        case Qt::DisplayRole:
            if (c.style == ColStyle::CheckBox)
                return {};
            return cellLook(c, r, col).text;
        case Qt::EditRole: return r.cells[col];
        case Qt::BackgroundRole: {
            const int bg = cellLook(c, r, col).back;
            if (bg < 0)
                return {};
            return QBrush(fromVbColor(bg));
        }
        case Qt::TextAlignmentRole: return static_cast<int>(cellLook(c, r, col).align);
        case Qt::CheckStateRole:
            if (c.style != ColStyle::CheckBox)
                return {};
            return (r.flag(col) & kChecked) ? Qt::Checked : Qt::Unchecked;
        case Qt::ForegroundRole: {
            const QColor fore = cellLook(c, r, col).fore;
            if (!fore.isValid())
                return {};
            return QBrush(fore);
        }
        case Qt::ToolTipRole: {
            const CellLook look = cellLook(c, r, col);
            // Only a number too wide for its cell gets a tooltip; while cut is not set, no cell
            // has one.
            if (c.style == ColStyle::CheckBox || !cut || !cut(r.cells[col], look.text, col))
                return {};
            return look.text;
        }
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // ItemIsEditable is never given, so the view's own edit triggers open no editor.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const GridColumn& c = columns_[index.column()];
        if (c.style == ColStyle::CheckBox && c.enabled && !(rows_[index.row()].flag(index.column()) & kDisabled))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        // Writers that know only the model (the picker) write text.
        if (role == Qt::EditRole || role == Qt::DisplayRole) {
            setText(index.row(), index.column(), value.toString());
            return true;
        }
        // A disabled cell or column lacks ItemIsUserCheckable, so a click cannot tick it; setFlag
        // called directly still can.
        if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        setFlag(index.row(), index.column(), kChecked, value.toInt() == Qt::Checked);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < static_cast<int>(columns_.size()) ? columns_[section].header : QString();
        return section < static_cast<int>(rows_.size()) ? rows_[section].header : QString();
    }

    GridRow blankRow() const
    {
        GridRow r;
        r.cells = QList<QString>(static_cast<qsizetype>(columns_.size()), textAtAdd_);
        return r;
    }

    // Gives new columns their default Enter path: the next column in the same row, and from the
    // last one column 0 a row down. Three columns get exitCol 1, 2, 0 and exitRow 0, 0, 1. Every
    // row's cells are resized inside the reset, as readers index cells by column unchecked.
    void setCols(int count)
    {
        beginResetModel();
        const int old = static_cast<int>(columns_.size());
        columns_.resize(count);
        for (int c = old; c < count; ++c) {
            columns_[c].exitCol = c + 1 < count ? c + 1 : 0;
            columns_[c].exitRow = c + 1 < count ? 0 : 1;
        }
        // Growing from 3 to 5 turns column 2 from "column 0, next row" to column 3 in the same
        // row, replacing whatever exit it had.
        if (old > 0 && old < count) {  // the old last column now leads on
            columns_[old - 1].exitCol = old;
            columns_[old - 1].exitRow = 0;
        }
        for (GridRow& r : rows_)
            r.cells.resize(count);
        totals_.cells.resize(count);
        endResetModel();
    }

    void insert(int index, int count)
    {
        if (count <= 0)
            return;
        // An index past the end appends, and a negative one inserts at the top.
        index = std::clamp(index, 0, rowCount());
        beginInsertRows({}, index, index + count - 1);
        rows_.insert(rows_.begin() + index, static_cast<size_t>(count), blankRow());
        endInsertRows();
    }

    void remove(int index, int count)
    {
        if (index < 0 || index >= rowCount())
            return;
        // Trimmed to the rows there are: with 10 rows, remove(8, 5) takes 2. Unlike insert, an
        // index out of range does nothing.
        count = std::min(count, rowCount() - index);
        if (count <= 0)
            return;
        beginRemoveRows({}, index, index + count - 1);
        rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
        endRemoveRows();
    }

    // Null for a row that does not exist, which the setters rely on. The pointer into rows_ holds
    // only until rows are inserted or removed.
    GridRow* rowAt(int row)
    {
        if (row == Grid::TotalsRow)
            return &totals_;
        return row >= 0 && row < rowCount() ? &rows_[row] : nullptr;
    }
    const GridRow* rowAt(int row) const { return const_cast<GridModel*>(this)->rowAt(row); }

    // The row must exist. For the totals row, col -1 means the whole row.
    void changed(int row, int col)
    {
        if (row == Grid::TotalsRow) {
            if (batch_)
                totalsDirty_ = true;
            else if (onTotalsChanged)
                onTotalsChanged(col);
            return;
        }
        if (batch_) {
            // x is the column and y the row. The union is a bounding box: cells (1, 2) and (9, 5)
            // by row and column mark rows 1 to 9 of columns 2 to 5.
            dirty_ |= QRect(col, row, 1, 1);
            return;
        }
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }

    void rowChanged(int row)
    {
        if (row == Grid::TotalsRow) {
            changed(row, -1);
            return;
        }
        if (batch_) {
            dirty_ |= QRect(0, row, columnCount(), 1);
            return;
        }
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    // While a batch is open, changes are gathered and told once at its end.
    void beginBatch() { ++batch_; }
    void endBatch()
    {
        // Only the outermost batch reports; an end without a begin is ignored.
        if (batch_ == 0 || --batch_ > 0)
            return;
        // Rows may have gone since they were marked, so the rectangles are clipped to the present
        // table before indexes are made from them.
        const QRect all(0, 0, columnCount(), rowCount());
        const QRect cells = dirty_ & all;
        const QRect headers = headersDirty_ & QRect(0, 0, 1, rowCount());
        // Emptied before the signals go out, so a batch opened by a listener starts with nothing
        // gathered.
        dirty_ = headersDirty_ = QRect();
        if (!cells.isEmpty())
            emit dataChanged(index(cells.top(), cells.left()), index(cells.bottom(), cells.right()));
        if (!headers.isEmpty())
            emit headerDataChanged(Qt::Vertical, headers.top(), headers.bottom());
        if (totalsDirty_ && onTotalsChanged)
            onTotalsChanged(-1);
        totalsDirty_ = false;
    }

    void setText(int row, int col, const QString& text)
    {
        GridRow* r = rowAt(row);
        // Setting the same text again stops here, so neither the views nor onTextChanged hear of
        // it.
        if (!r || col < 0 || col >= columnCount() || r->cells[col] == text)
            return;
        r->cells[col] = text;
        changed(row, col);
        // Runs at once even in a batch, after the text is stored, so a listener reads the new
        // text. Totals cells do not reach it.
        if (row != Grid::TotalsRow && onTextChanged)
            onTextChanged(row, col);
    }

    void setFlag(int row, int col, quint8 bit, bool on)
    {
        GridRow* r = rowAt(row);
        // Clearing a flag that was never set also returns here, so the row's flags list stays
        // empty.
        if (!r || col < 0 || col >= columnCount() || bool(r->flag(col) & bit) == on)
            return;
        r->setFlag(col, bit, on, columnCount());
        changed(row, col);
    }

    void setRowHeader(int row, const QString& text)
    {
        GridRow* r = rowAt(row);
        if (!r || r->header == text)
            return;
        r->header = text;
        // The footer's callback refreshes its row header along with the cells, so reporting the
        // totals row is enough.
        if (row == Grid::TotalsRow)
            changed(row, -1);
        else if (batch_)
            headersDirty_ |= QRect(0, row, 1, 1);
        else
            emit headerDataChanged(Qt::Vertical, row, row);
    }

    void setHeader(int col, const QString& text)
    {
        columns_[col].header = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }

    // For a changed column setting. Not gathered by a batch; the totals row is told even when the
    // body is empty.
    void columnChanged(int col)
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, col), index(rowCount() - 1, col));
        if (onTotalsChanged)
            onTotalsChanged(col);
    }

    // Owned outside the model and must outlive it; setCols resizes it, which can invalidate
    // references to a GridColumn.
    std::vector<GridColumn>& columns_;
    std::vector<GridRow> rows_;
    GridRow totals_;
    QString textAtAdd_;
    // Set by the footer model; its argument is a column, or -1 for the whole row.
    std::function<void(int)> onTotalsChanged;
    std::function<void(int, int)> onTextChanged;
    // Whether a cell's number does not fit its column (the view's to say).
    std::function<bool(const QString& raw, const QString& shown, int col)> cut;
    // Depth of nested batches; 0 means changes are told at once.
    int batch_ = 0;
    QRect dirty_;
    QRect headersDirty_;
    bool totalsDirty_ = false;
};

}  // namespace widgets
