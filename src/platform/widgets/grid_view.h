// The grid's body view: the grid's keys, clicks and cursor moves, and the
// totals row kept as wide as its viewport. Included by the grid's files alone.
#pragma once

#include "platform/widgets/grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace widgets {

class GridView : public QTableView {
public:
    explicit GridView(Grid* grid) : QTableView(grid), grid_(grid)
    {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setWordWrap(false);
        setTabKeyNavigation(false);
        setSortingEnabled(false);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setHighlightSections(false);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setHighlightSections(false);
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    }

    void keyboardSearch(const QString&) override {}

protected:
    // The viewport resized or a scroll bar came or went: the totals row
    // keeps a viewport as wide as this one.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        grid_->followBody();
    }

    // Qt's view moves on from a current cell shown unmarked (clearCurrentCell)
    // as it takes the focus: the cursor comes back to that cell, marked.
    void focusInEvent(QFocusEvent* event) override
    {
        const QModelIndex before = currentIndex();
        QTableView::focusInEvent(event);
        if (before.isValid() && (currentIndex() != before || !selectionModel()->isSelected(before)))
            selectionModel()->setCurrentIndex(before, QItemSelectionModel::ClearAndSelect);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && grid_->handleKeyPress(static_cast<QKeyEvent*>(event), false)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyRelease && grid_->handleKeyRelease(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QTableView::event(event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        if (current.isValid())
            grid_->onCurrentChanged(current.row(), current.column(), previous.row(), previous.column());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QTableView::mousePressEvent(event);
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid())
            emit grid_->cellClick(i.row(), i.column());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTableView::mouseDoubleClickEvent(event);
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid())
            emit grid_->dblClick(i.row(), i.column());
    }

private:
    Grid* grid_;
};

}  // namespace widgets
