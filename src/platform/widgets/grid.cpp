/*
 * Runs an editable table with an optional totals row beneath it. model_ holds the rows, columns_
 * holds the settings of each column, and view_ and totals_ show both with matching column widths.
 * The current cell can have one open editor: moving the cursor, gaining or losing focus, or
 * changing what may be edited goes through closeEditor and openEditor, and typed text reaches the
 * model through editorTextEdited. handleKeyPress emits keyDown first and then moves the cursor
 * through moveTo and selectCell. The free functions at the end add, remove, stripe and number rows
 * through the public methods.
 */
#include "platform/widgets/grid.h"

#include "platform/widgets/grid_cells.h"
#include "platform/widgets/grid_delegate.h"
#include "platform/widgets/grid_footer_model.h"
#include "platform/widgets/grid_model.h"
#include "platform/widgets/grid_totals_delegate.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/installed_handler.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/paste.h"
#include "platform/widgets/units.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace widgets {

// columns_ holds its vector through a pointer, so the vector stays at one address while the model
// and the totals delegate, both given *columns_ here, work with it.
Grid::Grid(QWidget* parent) : QWidget(parent), columns_(std::make_unique<std::vector<GridColumn>>())
{
    model_ = new GridModel(*columns_, this);
    model_->onTextChanged = [this](int row, int col) { emit cellTextChanged(row, col); };
    // view_ is not made yet at this point. The lambda reads it when called, so nothing may call
    // cut before view_ is assigned below.
    model_->cut = [this](const QString& raw, const QString& shown, int col) {
        return isCut(column(col), raw, shown, view_->fontMetrics(), shownWidth(col));
    };
    footer_ = new GridFooterModel(model_, this);
    view_ = new GridView(this);
    view_->setModel(model_);
    delegate_ = new GridDelegate(this);
    view_->setItemDelegate(delegate_);

    totals_ = new QTableView(this);
    totals_->setModel(footer_);
    totals_->setItemDelegate(new TotalsDelegate(*columns_, totals_));
    totals_->horizontalHeader()->hide();
    totals_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    totals_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    totals_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    totals_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setFocusPolicy(Qt::NoFocus);
    totals_->setSelectionMode(QAbstractItemView::NoSelection);
    totals_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    totals_->hide();
    // The totals row moves with the body however either is scrolled: with
    // viewports of one width the two views have one range, so one value
    // stands for one place. A range that changes takes the body's value again.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, totals_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not chase each other: QScrollBar emits valueChanged just when its
    // value differs, so the echo ends after one round.
    connect(totals_->horizontalScrollBar(), &QScrollBar::valueChanged, view_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(totals_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { totals_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    // Beside the totals row, a gap as wide as the body's vertical scroll bar.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(totals_, 1);
    totalsGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    footer->addSpacerItem(totalsGap_);
    layout->addLayout(footer);

    setFocusPolicy(Qt::StrongFocus);
    // Giving the grid focus from outside lands in view_, and onFocusChanged then passes it on to
    // an open editor.
    setFocusProxy(view_);
    setRowHeight(20);
    setColWidth(RowHeaderCol, 40);
    connect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
}

// Child widgets are destroyed in the QWidget destructor, after the members of Grid are gone, and a
// focus change at that moment would still reach onFocusChanged. Cutting the connection here
// prevents that.
Grid::~Grid() { disconnect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged); }

// Does no range check, so col must lie in 0 to cols() - 1. Callers that take a column from outside
// test it with columnOrNull first.
GridColumn& Grid::column(int col) { return (*columns_)[static_cast<size_t>(col)]; }

const GridColumn* Grid::columnOrNull(int col) const
{
    return col >= 0 && col < static_cast<int>(columns_->size()) ? &(*columns_)[static_cast<size_t>(col)] : nullptr;
}

// Sizes the gap beside the totals row so that both viewports are equally wide, which the shared
// scroll value depends on. Example: a body 300 wide with a viewport of 240 has 60 around it; a
// totals frame of 1 and a row header of 40 take 42, so the gap becomes 18.
void Grid::followBody()
{
    if (!totalsGap_)
        return;  // still being made
    // What the body's frame, row header and vertical scroll bar take of its
    // width, less what the totals view's frame and row header take.
    const QHeaderView* rowHeader = totals_->verticalHeader();
    const int bodyAround = view_->width() - view_->viewport()->width();
    const int totalsAround = 2 * totals_->frameWidth() + (rowHeader->isHidden() ? 0 : rowHeader->width());
    const int gap = std::max(0, bodyAround - totalsAround);
    // An unchanged gap stops here, so a call that changes nothing does not set off another layout
    // pass.
    if (gap == totalsGap_->sizeHint().width())
        return;
    totalsGap_->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice a spacer's changeSize by itself; without this the old gap would
    // stay.
    layout()->invalidate();
}

QTableView* Grid::view() const { return view_; }
QTableView* Grid::totalsView() const { return totals_; }
QWidget* Grid::editor() const { return editor_.data(); }

// --- columns ---

void Grid::setCols(int count)
{
    closeEditor();
    // The old count is taken before the model resizes the columns, so that just the added ones get
    // their widths pushed to the two views. Going from 3 to 5 syncs columns 3 and 4; shrinking
    // syncs none.
    const int old = cols();
    model_->setCols(std::max(0, count));
    for (int c = old; c < count; ++c)
        syncWidths(c);
}

int Grid::cols() const { return static_cast<int>(columns_->size()); }

// Gives the pixels needed for the column's widest sample text, or 0 when none is set. With digits
// up to 8 pixels wide and a comma of 4, "9,999" takes 4 * 8 + 4 = 36, then 6 for the margins and 1
// for a shown grid line, 43 in all.
int Grid::widestPixels(int col) const
{
    const QString& text = (*columns_)[static_cast<size_t>(col)].widest;
    if (text.isEmpty())
        return 0;
    // Each digit as the font's widest, whatever value comes.
    const QFontMetrics metrics = view_->fontMetrics();
    int digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QChar(d)));
    int width = 0;
    for (QChar c : text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    // The text stands 3 pixels in from either side, inside the grid line.
    return width + 6 + (view_->showGrid() ? 1 : 0);
}

// Brings the stored width of one column to both views, which must agree or the totals would stand
// under the wrong columns. The widest sample can widen a column but never brings back one whose
// width comes to 0 pixels: that one is hidden.
void Grid::syncWidths(int col)
{
    int px = unitsToPixels(column(col).width, this);
    if (px > 0)
        px = std::max(px, widestPixels(col));
    for (QTableView* v : {static_cast<QTableView*>(view_), totals_}) {
        v->setColumnHidden(col, px == 0);
        if (px > 0)
            v->setColumnWidth(col, px);
    }
}

void Grid::setColWidth(int col, int units)
{
    // The row header is no entry of columns_, so its width is kept in a field of its own and set
    // on the vertical headers. A width of 0 pixels hides them.
    if (col == RowHeaderCol) {
        rowHeaderWidth_ = units;
        const int px = unitsToPixels(units, this);
        for (QTableView* v : {static_cast<QTableView*>(view_), totals_}) {
            v->verticalHeader()->setVisible(px > 0);
            v->verticalHeader()->setFixedWidth(px);
        }
        return;
    }
    if (!columnOrNull(col))
        return;
    column(col).width = units;
    syncWidths(col);
}

void Grid::setColWidest(int col, const QString& text)
{
    if (!columnOrNull(col))
        return;
    column(col).widest = text;
    syncWidths(col);
}

int Grid::colWidth(int col) const
{
    if (col == RowHeaderCol)
        return rowHeaderWidth_;
    const GridColumn* c = columnOrNull(col);
    return c ? c->width : 0;
}

void Grid::setColStyle(int col, int style)
{
    if (!columnOrNull(col))
        return;
    column(col).style = style;
    model_->columnChanged(col);
    // The open editor was made for the old style. Closing and reopening lets isEditable decide
    // again, so a cell that stops being Text is left without an editor.
    if (col == col_) {
        closeEditor();
        openEditor();
    }
}

int Grid::colStyle(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c ? c->style : ColStyle::Label;
}

// A length of 0 or less means no limit, both for typing and for pasting. The unit decides whether
// typedLength and the paste code count in bytes.
void Grid::setColMaxLength(int col, int length, LengthUnit unit)
{
    if (!columnOrNull(col))
        return;
    column(col).maxLength = length;
    column(col).unit = unit;
}

int Grid::colMaxLength(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c ? c->maxLength : 0;
}

void Grid::setColNumber(int col, bool number)
{
    if (columnOrNull(col))
        column(col).number = number;
}

void Grid::setColFormatString(int col, const QString& format)
{
    if (!columnOrNull(col))
        return;
    column(col).format = format;
    model_->columnChanged(col);
}

QString Grid::colFormatString(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c ? c->format : QString();
}

void Grid::setColIMEMode(int col, int mode)
{
    if (!columnOrNull(col))
        return;
    column(col).ime = mode;
    // An editor that is already open is given the new mode at once instead of at its next opening.
    if (editor_ && col == this->col())
        applyImeMode(editor_, mode);
}

int Grid::colIMEMode(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c ? c->ime : ImeMode::NoControl;
}

void Grid::setColMagValue(int col, double value)
{
    if (!columnOrNull(col))
        return;
    column(col).mag = value;
    model_->columnChanged(col);
}

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (!columnOrNull(col))
        return;
    column(col).align = alignment;
    model_->columnChanged(col);
}

void Grid::setColEnabled(int col, bool enabled)
{
    if (!columnOrNull(col))
        return;
    column(col).enabled = enabled;
    model_->columnChanged(col);
    if (col == this->col() && !enabled)
        closeEditor();
}

bool Grid::colEnabled(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c && c->enabled;
}

void Grid::setExitMode(int mode) { exitMode_ = mode; }

// The row step is relative and the exit column absolute: in exitCell, a step of 1 with target 0
// leads from row 2, column 3 to row 3, column 0.
void Grid::setColExitRow(int col, int step)
{
    if (columnOrNull(col))
        column(col).exitRow = step;
}

// A negative target keeps the cursor in the cell: exitCell then stays where it is, and filling the
// cell to its limit does not leave it.
void Grid::setColExitCol(int col, int target)
{
    if (columnOrNull(col))
        column(col).exitCol = target;
}

int Grid::colExitCol(int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c ? c->exitCol : -1;
}

// --- rows ---

int Grid::items() const { return model_->rowCount(); }

void Grid::setTextAtAddItem(const QString& text) { model_->textAtAdd_ = text; }

void Grid::addItem(int index) { addItems(index, 1); }

void Grid::addItems(int index, int count)
{
    const bool wasEmpty = items() == 0;
    model_->insert(index, count);
    // The first rows put into an empty grid get a current cell, as near as possible to the last
    // remembered one. With row_ at 5 and three rows added, row 2 is chosen.
    if (wasEmpty && items() > 0)
        selectCell(std::min(row_, items() - 1), std::clamp(col_, 0, std::max(0, cols() - 1)));
}

void Grid::removeItem(int index) { removeItems(index, 1); }

void Grid::removeItems(int index, int count)
{
    // The editor of a removed row goes before the row does, so the focus
    // stays in the grid.
    if (editor_ && editorIndex_.row() >= index && editorIndex_.row() < index + count)
        closeEditor();
    model_->remove(index, count);
    // Removal can leave the view without a current index, and then the remembered position is
    // selected again, held within the rows left. Otherwise openEditor restores the editor closed
    // above; it does nothing if one is still open or the grid lacks the focus.
    if (!view_->currentIndex().isValid() && items() > 0)
        selectCell(std::min(row_, items() - 1), col_);
    else
        openEditor();
}

void Grid::setRowHeight(int units)
{
    const int px = unitsToPixels(units, this);
    view_->verticalHeader()->setDefaultSectionSize(px);
    // The header's minimum must not exceed the wanted height, or low rows would be held taller. A
    // height of 6 pixels sets the minimum to 6, one of 20 sets it to 10.
    view_->verticalHeader()->setMinimumSectionSize(std::min(px, 10));
    totals_->verticalHeader()->setMinimumSectionSize(std::min(px, 10));
    totals_->verticalHeader()->setDefaultSectionSize(px);
    // Leaves room for exactly one row inside the frame: 20 pixels with a frame of 1 gives 22.
    totals_->setFixedHeight(px + 2 * totals_->frameWidth());
}

void Grid::setTotalsRowVisible(bool visible) { totals_->setVisible(visible); }
// isHidden tells the row's own setting. isVisible would also be false while the window around it
// is not shown.
bool Grid::totalsRowVisible() const { return !totals_->isHidden(); }

// --- cells ---

QString Grid::cellText(int row, int col) const
{
    if (row == HeaderRow) {
        const GridColumn* c = columnOrNull(col);
        return c ? c->header : QString();
    }
    const GridRow* r = model_->rowAt(row);
    if (!r)
        return {};
    if (col == RowHeaderCol)
        return r->header;
    return col >= 0 && col < cols() ? r->cells[col] : QString();
}

void Grid::setCellText(int row, int col, const QString& text)
{
    if (row == HeaderRow) {
        if (columnOrNull(col))
            model_->setHeader(col, text);
        return;
    }
    if (col == RowHeaderCol) {
        model_->setRowHeader(row, text);
        return;
    }
    model_->setText(row, col, text);
}

double Grid::cellValue(int row, int col) const { return leadingNumber(cellText(row, col)); }

int Grid::rowBackColor(int row) const
{
    const GridRow* r = model_->rowAt(row);
    return r ? r->back : VbColor::Default;
}

void Grid::setRowBackColor(int row, int bgr)
{
    GridRow* r = model_->rowAt(row);
    // Setting the same colour again does not notify the model, which keeps restripe cheap for rows
    // that already fit.
    if (!r || r->back == bgr)
        return;
    r->back = bgr;
    model_->rowChanged(row);
}

int Grid::cellBackColor(int row, int col) const
{
    const GridRow* r = model_->rowAt(row);
    if (!r || col < 0 || col >= r->cellBack.size())
        return VbColor::Default;
    return r->cellBack[col];
}

void Grid::setCellBackColor(int row, int col, int bgr)
{
    GridRow* r = model_->rowAt(row);
    if (!r || col < 0 || col >= cols())
        return;
    // The colour list of a row grows when a cell first gets a colour of its own. A cell beyond its
    // end reads as Default in cellBackColor.
    if (r->cellBack.size() < cols())
        r->cellBack.resize(cols(), VbColor::Default);
    if (r->cellBack[col] == bgr)
        return;
    r->cellBack[col] = bgr;
    model_->changed(row, col);
}

bool Grid::cellChecked(int row, int col) const
{
    const GridRow* r = model_->rowAt(row);
    return r && (r->flag(col) & kChecked);
}

void Grid::setCellChecked(int row, int col, bool checked) { model_->setFlag(row, col, kChecked, checked); }

bool Grid::cellEnabled(int row, int col) const
{
    const GridRow* r = model_->rowAt(row);
    // A cell is enabled when neither its own flag nor its column forbids it. The flag records the
    // disabled state, so a cell without flags counts as enabled.
    return r && !(r->flag(col) & kDisabled) && colEnabled(col);
}

void Grid::setCellEnabled(int row, int col, bool enabled)
{
    model_->setFlag(row, col, kDisabled, !enabled);
    // For the current cell the editor has to follow: it is closed in either case, and openEditor
    // makes a new one just when the cell may be edited.
    if (row == this->row() && col == this->col()) {
        closeEditor();
        openEditor();
    }
}

void Grid::setRowData(int row, std::any data)
{
    if (GridRow* r = model_->rowAt(row))
        r->data = std::move(data);
}

// The reference points into the row itself, so it must not be held across a removal of that row.
// An unknown row gives one shared empty value.
const std::any& Grid::rowData(int row) const
{
    static const std::any none;
    const GridRow* r = model_->rowAt(row);
    return r ? r->data : none;
}

void Grid::setStoredCell(int row, int col, const QString& text, const QVariant& stored)
{
    GridRow* r = model_->rowAt(row);
    if (!r || !columnOrNull(col))
        return;
    setCellText(row, col, text);
    // The text is kept beside the value so that storedValue can tell whether the cell still shows
    // what the value was stored for.
    r->stored.insert(col, {text, stored});
}

// invariant K3 (docs/ARCHITECTURE.md)
std::optional<QVariant> Grid::storedValue(int row, int col) const
{
    const GridRow* r = model_->rowAt(row);
    if (!r)
        return std::nullopt;
    const auto it = r->stored.constFind(col);
    // A stored value counts while the cell's text is the one it was stored with. With 1200 stored
    // under "1,200", a cell edited to "1,300" yields nullopt, and the caller has to work from the
    // text.
    if (it == r->stored.constEnd() || it->text != r->cells.value(col))
        return std::nullopt;
    return it->value;
}

bool Grid::isEditable(int row, int col) const
{
    const GridColumn* c = columnOrNull(col);
    return c && c->style == ColStyle::Text && row >= 0 && row < items() && cellEnabled(row, col) && isEnabled();
}

// --- the cursor ---

int Grid::row() const
{
    // The view's current index leads. The remembered position answers while there is none, as in
    // an emptied grid, so the result may lie outside the present rows.
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : row_;
}

int Grid::col() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : col_;
}

// Gives what the user sees rather than what the cell holds: the formatted text, or the tooWide
// filler when that text does not fit the column. Check box cells have no text to show.
QString Grid::shownText(int row, int col) const
{
    const GridRow* r = model_->rowAt(row);
    const GridColumn* c = columnOrNull(col);
    if (!r || !c || c->style == ColStyle::CheckBox)
        return {};
    const CellLook look = cellLook(*c, *r, col);
    return model_->cut(r->cells[col], look.text, col) ? tooWide(view_->fontMetrics(), shownWidth(col)) : look.text;
}

int Grid::shownWidth(int col) const { return view_->columnWidth(col) - (view_->showGrid() ? 1 : 0); }

QString Grid::text() const
{
    // While an editor is open its content is the answer, even if the model has not been given it
    // yet.
    if (auto* e = qobject_cast<QLineEdit*>(editor_.data()))
        return e->text();
    return cellText(row(), col());
}

void Grid::setText(const QString& text) { setCellText(row(), col(), text); }

void Grid::selectCell(int row, int col)
{
    if (row < 0 || row >= items() || col < 0 || col >= cols())
        return;
    const QModelIndex target = model_->index(row, col);
    // Setting the current index to itself reports no change, so this branch records the position
    // and opens a missing editor by hand. For a real change that work is done in onCurrentChanged.
    if (view_->currentIndex() == target) {
        row_ = row;
        col_ = col;
        if (!editor_)
            openEditor();
        return;
    }
    view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

void Grid::clearCurrentCell()
{
    // Takes away the highlight and leaves the current index, so row() and col() still answer. A
    // focused grid keeps its highlight.
    if (!focused_)
        view_->selectionModel()->clearSelection();
}

void Grid::visibleRow(int row)
{
    if (row >= 0 && row < items())
        view_->scrollTo(model_->index(row, std::clamp(col(), 0, std::max(0, cols() - 1))));
}

void Grid::visibleCell(int row, int col)
{
    if (row >= 0 && row < items() && col >= 0 && col < cols())
        view_->scrollTo(model_->index(row, col));
}

void Grid::refresh()
{
    view_->viewport()->update();
    totals_->viewport()->update();
}

// Keeps the user in a cell whose entry was not accepted. The exit column stays at -1 until
// setColExitCol sets it again, and the hold flag makes handleKeyRelease swallow the next key
// release, so keyUp is not emitted for the key that led here.
void Grid::holdCell()
{
    setColExitCol(col(), -1);
    cellErrorHold_ = true;
    setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(editor_.data()))
        e->selectAll();
}

void Grid::raiseError(const QString& description, const QString& source, int number)
{
    emit error(number, description, source);
}

// --- focus and the editor ---

void Grid::onFocusChanged(QWidget*, QWidget* now)
{
    // A message box or another window taking the focus for a while is no
    // focus change of the grid's.
    if (!now || now->window() != window())
        return;
    const bool inside = now == this || isAncestorOf(now);
    if (inside && focused_ && now == view_ && editor_)
        editor_->setFocus(Qt::OtherFocusReason);  // the grid focused as a whole types into its cell
    // Focus moving between the view, the editor and other children of the grid is no change, so
    // the signals come just when the grid as a whole is entered or left.
    if (inside == focused_)
        return;
    focused_ = inside;
    if (inside) {
        if (!view_->currentIndex().isValid() && items() > 0 && cols() > 0)
            selectCell(std::min(row_, items() - 1), std::min(col_, cols() - 1));
        openEditor();
        emit cellGotFocus(row(), col());
    } else {
        // The signal goes out before the editor closes, so a handler calling text() still gets
        // what stands in it.
        emit cellLostFocus(row(), col());
        closeEditor();
    }
}

void Grid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    view_->setFocus(event->reason());
}

void Grid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The widest sample is measured with the view's font, so a new font calls for new minimum
        // widths. Columns without a sample do not depend on it.
        for (int c = 0; c < cols(); ++c)
            if (!column(c).widest.isEmpty())
                syncWidths(c);
        return;
    }
    if (event->type() != QEvent::EnabledChange)
        return;
    if (isEnabled())
        openEditor();
    else
        closeEditor();
}

void Grid::onCurrentChanged(int row, int col, int oldRow, int oldCol)
{
    // Taken once before the signals, since a handler may move the focus. Both signals then follow
    // the same answer, and a lost-focus is matched by its got-focus.
    const bool focused = focused_;
    if (focused && oldRow >= 0 && oldCol >= 0)
        emit cellLostFocus(oldRow, oldCol);
    closeEditor();
    // Changed after the lost-focus signal and after the old editor has closed, so that openEditor
    // starts with no editor and the remembered position names the new cell.
    row_ = row;
    col_ = col;
    if (focused) {
        openEditor();
        emit cellGotFocus(row, col);
    }
}

void Grid::openEditor()
{
    if (editor_ || !focused_)
        return;
    // The focus has gone to another box of the window (active or not) whose
    // got-focus is still running, a header box emptying the grid: the grid
    // must not take it back before it hears of the change.
    const QWidget* f = window()->focusWidget();
    if (f && f != this && !isAncestorOf(f))
        return;
    const int r = row(), c = col();
    if (!isEditable(r, c))
        return;
    const QModelIndex i = model_->index(r, c);
    view_->openPersistentEditor(i);
    // openPersistentEditor returns nothing, so the widget is fetched from the view. It is null if
    // the delegate made none.
    editor_ = view_->indexWidget(i);
    if (!editor_)
        return;
    editorIndex_ = i;
    // Escape puts this text back, so it has to be taken before the user types.
    textAtEntry_ = cellText(r, c);
    editor_->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(editor_.data()))
        e->selectAll();
}

void Grid::closeEditor()
{
    if (!editor_)
        return;
    QWidget* e = editor_;
    // Cleared before the focus moves: onFocusChanged would otherwise see the view focused with an
    // editor open and send the focus straight back to it. It also makes a nested closeEditor
    // return at once.
    editor_ = nullptr;
    // The editor goes; the focus must not wander out of the grid with it.
    if (e->hasFocus())
        view_->setFocus(Qt::OtherFocusReason);
    // A removed row has taken its editor with it already.
    if (editorIndex_.isValid())
        view_->closePersistentEditor(editorIndex_);
    editorIndex_ = QPersistentModelIndex();
}

void Grid::editorTextEdited(const QString& text)
{
    const int r = row(), c = col();
    // The model gets each edit at once, so handlers of a cell exit below already find the new text
    // in it.
    model_->setText(r, c, text);
    const GridColumn* column = columnOrNull(c);
    if (!exitAtMaxLength_ || !column || column->maxLength <= 0)
        return;
    auto* e = qobject_cast<QLineEdit*>(editor_.data());
    // A column that keeps the cursor (exit column -1) keeps it after what
    // was typed: selecting the text would let the next key replace it.
    if (typedLength(*column, text) >= column->maxLength && e && e->cursorPosition() == text.size()
        && column->exitCol >= 0)
        exitCell();
}

// Splits by column kind: a number is taken whole or refused, other text is shortened to fit. With
// a limit of 5 and "12" in the cell, a number "3456" added at the end would make 6 characters, so
// it is refused and "12" stays.
void Grid::pasteIntoCell(QLineEdit* editor, const QString& pasted)
{
    const GridColumn* c = columnOrNull(col());
    if (!c)
        return;
    if (c->number) {
        // A number goes in whole or not at all: a part of it is another
        // amount. The line end a copied sheet cell brings is no part of it.
        const QString number = pasted.trimmed();
        if (c->maxLength > 0 && typedLength(*c, textWithInsert(editor, number)) > c->maxLength)
            refusePaste(PasteRefusal::OverLimit);
        else
            editor->insert(number);
        return;
    }
    bool leftOut = false;
    const QString line = pastedLine(pasted, &leftOut);
    if (c->maxLength <= 0) {
        editor->insert(line);
    } else {
        // What typing would take: the paste up to where the limit stops it.
        const int room = c->maxLength - typedLength(*c, textWithInsert(editor, QString()));
        editor->insert(fittingPart(line, room, c->unit == LengthUnit::Bytes));
    }
    // Reported after the insert, since the usable part has gone in. Text cut off by the length
    // limit is not reported here.
    if (leftOut)
        refusePaste(PasteRefusal::LeftOut);
}

Grid::PasteHandler Grid::setPasteHandler(PasteHandler handler) { return installHandler(std::move(handler)); }

QString Grid::cellName(int row, int col) const
{
    return cellName_ ? cellName_(row, col) : cellText(HeaderRow, col);
}

void Grid::refusePaste(PasteRefusal why)
{
    // The handler is looked up by its type and not per grid, which is why it is told the grid and
    // the cell. With none installed the refusal passes silently.
    if (const PasteHandler& handler = installedHandler<PasteHandler>())
        handler(this, row(), col(), why);
}

void Grid::toggleCheck()
{
    const int r = row(), c = col();
    if (colStyle(c) == ColStyle::CheckBox && cellEnabled(r, c) && isEnabled())
        setCellChecked(r, c, !cellChecked(r, c));
}

// --- keys and movement ---

bool Grid::handleKeyPress(QKeyEvent* event, bool fromEditor)
{
    // Returns true when the key has been dealt with and false when the caller should let it take
    // its usual course, such as moving the cursor inside the editor.
    KeyArgs k = keyArgsOf(event);
    emit keyDown(&k);
    if (k.swallowed())
        return true;
    // Looked up after keyDown, because a handler may have closed or replaced the editor.
    auto* e = fromEditor ? qobject_cast<QLineEdit*>(editor_.data()) : nullptr;
    switch (k.keyCode) {
    case Key::Return: exitCell(); return true;
    case Key::Tab: nextTabCell(!k.isShift()); return true;
    case Key::Up: moveBy(-1, 0); return true;
    case Key::Down: moveBy(1, 0); return true;
    case Key::PageUp:
    case Key::PageDown: {
        // One row less than fits, so a row stays in sight as a landmark: a viewport of 400 with
        // rows of 20 moves by 19. The inner max avoids a division by zero, the outer one moves at
        // least one row.
        const int page = std::max(
            1, view_->viewport()->height() / std::max(1, view_->verticalHeader()->defaultSectionSize()) - 1);
        moveBy(k.keyCode == Key::PageUp ? -page : page, 0);
        return true;
    }
    case Key::Left:
        // The key stays with the editor while its cursor can still move left or part of the text
        // is selected. With the whole text selected, as on entry, or the cursor at the start, it
        // leaves for the next cell. Right mirrors this.
        if (e && (e->cursorPosition() > 0 || e->hasSelectedText()) && !e->text().isEmpty()
            && e->selectedText() != e->text())
            return false;
        moveBy(0, -1);
        return true;
    case Key::Right:
        if (e && (e->cursorPosition() < e->text().size() || e->hasSelectedText()) && e->selectedText() != e->text())
            return false;
        moveBy(0, 1);
        return true;
    case Key::Escape:
        if (e) {
            e->setText(textAtEntry_);
            // QLineEdit::setText does not emit textEdited, so the model has to be given the old
            // text separately.
            model_->setText(row(), col(), textAtEntry_);
            e->selectAll();
            return true;
        }
        return false;
    case Key::Space:
        if (!fromEditor && colStyle(col()) == ColStyle::CheckBox) {
            toggleCheck();
            return true;
        }
        return false;
    default: return false;
    }
}

bool Grid::handleKeyRelease(QKeyEvent* event)
{
    // A held key sends repeated releases; skipping them leaves one keyUp for the real one, and
    // keeps the hold flag for that one too.
    if (event->isAutoRepeat())
        return false;
    if (cellErrorHold_) {
        cellErrorHold_ = false;
        return true;
    }
    KeyArgs k = keyArgsOf(event);
    emit keyUp(&k);
    return k.swallowed();
}

void Grid::exitCell()
{
    const int r = row(), c = col();
    const GridColumn* column = columnOrNull(c);
    if (!column || items() == 0)
        return;
    // In the other exit modes Return moves on just as Tab does, and the exit row and column are
    // not used.
    if (exitMode_ != ExitMode::RowStepAndColumn) {
        nextTabCell(true);
        return;
    }
    if (column->exitCol < 0) {
        if (auto* e = qobject_cast<QLineEdit*>(editor_.data()))
            e->selectAll();
        return;
    }
    // The step is held within the rows, so a step of 1 in the last row stays in that row and still
    // goes to the exit column.
    moveTo(std::clamp(r + column->exitRow, 0, items() - 1), std::min(column->exitCol, cols() - 1));
}

void Grid::moveTo(int row, int col)
{
    if (items() == 0 || cols() == 0)
        return;
    row = std::clamp(row, 0, items() - 1);
    col = std::clamp(col, 0, cols() - 1);
    selectCell(row, col);
    view_->scrollTo(model_->index(row, col));
}

void Grid::moveBy(int rows, int cols)
{
    int c = col() + cols;
    // Hidden columns are passed over in the direction of travel: with column 1 hidden, a move
    // right from 0 lands on 2. If no shown column follows, the cursor keeps its column.
    while (c >= 0 && c < this->cols() && view_->isColumnHidden(c))
        c += cols > 0 ? 1 : -1;
    if (c < 0 || c >= this->cols())
        c = col();
    moveTo(row() + rows, c);
}

void Grid::nextTabCell(bool forward)
{
    int r = row(), c = col();
    const int n = cols();
    // The limit of two passes over the columns ends the loop even when every column is hidden.
    // With three shown columns, Tab from row 1, column 2 leads to row 2, column 0; from the last
    // cell of the grid it stays put.
    for (int step = 0; step < n * 2; ++step) {
        c += forward ? 1 : -1;
        if (c >= n) {
            if (r + 1 >= items())
                return;
            c = 0;
            ++r;
        } else if (c < 0) {
            if (r == 0)
                return;
            c = n - 1;
            --r;
        }
        if (!view_->isColumnHidden(c)) {
            moveTo(r, c);
            return;
        }
    }
}

Grid::Batch::Batch(Grid* grid) : grid_(grid) { grid_->model_->beginBatch(); }

// Ends the batch when the object goes out of scope, on an early return as well, so each beginBatch
// gets its endBatch. A null grid_ is skipped.
Grid::Batch::~Batch()
{
    if (grid_)
        grid_->model_->endBatch();
}

// --- the row helpers every grid screen uses ---

int stripeColor(int row) { return row % 2 == 1 ? VbColor::Stripe : VbColor::Default; }

// The new rows go in at the top and just they are coloured; rows already there move down with the
// colours they had.
void AddStripedRows(Grid* grid, int count)
{
    if (count <= 0)
        return;
    Grid::Batch batch(grid);
    grid->addItems(0, count);
    for (int i = 0; i < count; ++i)
        grid->setRowBackColor(i, stripeColor(i));
}

void ClearGrid(Grid* grid) { grid->removeItems(0, grid->items()); }

// Needed after an insert or removal in the middle, since the rows below change between odd and
// even. A negative cellCol leaves the cell colours alone.
void restripe(Grid* grid, int cellCol)
{
    Grid::Batch batch(grid);
    for (int r = 0; r < grid->items(); ++r) {
        grid->setRowBackColor(r, stripeColor(r));
        if (cellCol >= 0)
            grid->setCellBackColor(r, cellCol, stripeColor(r));
    }
}

// The new row takes the cursor's place and pushes that row down. The returned index is the new
// row's.
int InsertRowAtCursor(Grid* grid, int stripedCol)
{
    const int r = std::max(0, grid->row());
    grid->addItem(r);
    restripe(grid, stripedCol);
    return r;
}

int RemoveRowAtCursor(Grid* grid, int stripedCol)
{
    int r = std::max(0, grid->row());
    grid->removeItem(r);
    // The grid is never left without a row: removing the last remaining one puts a fresh row in
    // its place. Removing row 2 of three returns 1, the row that is now last.
    if (grid->items() < 1) {
        grid->addItem(0);
        r = 0;
    } else if (r >= grid->items()) {
        r = grid->items() - 1;
    }
    restripe(grid, stripedCol);
    return r;
}

int AppendStripedRow(Grid* grid)
{
    // The count before adding is the index the new row will have. The preset text is cleared
    // first, so the row does not take over text meant for an earlier addItem, and it stays cleared
    // afterwards.
    const int r = grid->items();
    grid->setTextAtAddItem(QString());
    grid->addItem(r);
    grid->setRowBackColor(r, stripeColor(r));
    return r;
}

// Returns false and changes nothing in the first row, which has none above it, or without a valid
// column. A negative alsoCol copies the current column alone.
bool CopyCellAbove(Grid* grid, int alsoCol)
{
    const int r = grid->row(), c = grid->col();
    if (r < 1 || c < 0 || c >= grid->cols())
        return false;
    grid->setCellText(r, c, grid->cellText(r - 1, c));
    if (alsoCol >= 0)
        grid->setCellText(r, alsoCol, grid->cellText(r - 1, alsoCol));
    return true;
}

void NumberGridRows(Grid* grid)
{
    Grid::Batch batch(grid);
    // Numbers start at 1 and are padded to four digits: row 0 gets "0001" and row 12 gets "0013".
    // From 10000 on they simply grow longer.
    for (int r = 0; r < grid->items(); ++r)
        grid->setCellText(r, Grid::RowHeaderCol, QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0')));
}

}  // namespace widgets
