// How the grid's body cells are painted and edited; the keys of an open
// editor go to the grid. Included by the grid's files alone.
#pragma once

#include "platform/widgets/grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/grid_cells.h"
#include "platform/widgets/grid_model.h"
#include "platform/widgets/units.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace widgets {

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new CellEditor(grid_, index.column(), parent);
        e->setAlignment(static_cast<Qt::Alignment>(index.data(Qt::TextAlignmentRole).toInt()));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* e = static_cast<QLineEdit*>(editor);
        const QString t = index.data(Qt::EditRole).toString();
        if (e->text() != t)
            e->setText(t);
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    // Text cells are painted straight from the row: a screen of 20 columns
    // repaints some 900 cells at a time.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridModel* m = grid_->model_;
        const int col = index.column();
        const GridColumn& c = m->columns_[static_cast<size_t>(col)];
        if (c.style == ColStyle::CheckBox || index.model() != m) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const GridRow& row = m->rows_[static_cast<size_t>(index.row())];
        const CellLook look = cellLook(c, row, col);
        // A grid that takes no input has no cell to show as the current one.
        const bool selected = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Enabled);
        const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (look.back >= 0)
            painter->fillRect(option.rect, fromVbColor(look.back));
        else if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect,
                              option.palette.brush(QPalette::Disabled, QPalette::Base));  // over the row's selection
        if (look.text.isEmpty())
            return;
        painter->setPen(selected              ? option.palette.color(group, QPalette::HighlightedText)
                        : look.fore.isValid() ? look.fore
                                              : option.palette.color(group, QPalette::Text));
        const bool cut = isCut(c, row.cells[col], look.text, option.fontMetrics, option.rect.width());
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), static_cast<int>(look.align) | Qt::TextSingleLine,
                          cut ? tooWide(option.fontMetrics, option.rect.width()) : look.text);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    // The grid, not the delegate, decides what Enter, Tab and focus loss do.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return grid_->handleKeyPress(static_cast<QKeyEvent*>(event), true);
        if (event->type() == QEvent::KeyRelease)
            return grid_->handleKeyRelease(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    Grid* grid_;
};

}  // namespace widgets
