// The editor of a text cell: the column's typing limit and code page, its
// paste rule, and the clicks the grid tells of. Included by the grid's files alone.
#pragma once

#include "platform/text/cp932.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/grid_cells.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/paste.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

namespace widgets {

class CellEditor : public QLineEdit {
public:
    CellEditor(Grid* grid, int col, QWidget* parent) : QLineEdit(parent), grid_(grid)
    {
        setFrame(false);
        const GridColumn& c = grid->column(col);
        applyImeMode(this, c.ime);
        setValidator(new Validator(grid, col, this));
        // The text before an edit, which the validator sees only as it will be.
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { committed_ = t; });
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { grid_->editorTextEdited(t); });
    }

protected:
    bool event(QEvent* event) override
    {
        if (takePaste(this, event, [this](const QString& text) { grid_->pasteIntoCell(this, text); }))
            return true;
        return QLineEdit::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        emit grid_->cellClick(grid_->row(), grid_->col());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseDoubleClickEvent(event);
        emit grid_->dblClick(grid_->row(), grid_->col());
    }

private:
    class Validator : public QValidator {
    public:
        Validator(const Grid* grid, int col, QObject* parent) : QValidator(parent), grid_(grid), col_(col) {}
        State validate(QString& input, int&) const override
        {
            if (!cp932::isEncodable(input))
                return Invalid;
            const GridColumn* c = grid_->columnOrNull(col_);
            if (c && c->maxLength > 0 && typedLength(*c, input) > c->maxLength)
                return Invalid;
            // Once the digits fill the limit, a comma would group nothing more.
            if (c && c->number && c->maxLength > 0 && typedLength(*c, input) >= c->maxLength
                && addsComma(static_cast<const CellEditor*>(parent())->committed_, input))
                return Invalid;
            return Acceptable;
        }

    private:
        const Grid* grid_;
        int col_;
    };

    Grid* grid_;
    QString committed_;
};

}  // namespace widgets
