// The shared steps of the project list screens.
#include "projects/project_list.h"

#include "platform/db/db.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/tax.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QStatusBar>

namespace projects {

// Takes a grid of projects from blank rows through editing to storing, leaving the rules and the
// store to the derived screen. Entering a cell records its text and, in the amount column, its
// amount. Enter then trims, tests for a number, runs enterRule and picks the next cell; a changed
// cell left another way gets the same checks from a queued call once the cursor has arrived.
// Closing goes through storeList, which tests the number cells again before store(). The flags
// loaded_, inRule_, saving_ and closing_ keep the leave check quiet while the grid changes for
// other reasons.
ProjectListScreen::ProjectListScreen(const QString& caption, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Entry, parent), pfgKouji(new widgets::Grid(this)),
      stbMessage(new QStatusBar(this))
{
    stbMessage->setObjectName(QStringLiteral("stbMessage"));
    stbMessage->setSizeGripEnabled(false);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    pfgKouji->setObjectName(QStringLiteral("pfgKouji"));
    shell::shared().DataFolderPath = shell::DataFolder();
    int oldRate = 0;
    QDate revision;
    shell::RunWithErrorBox([&] { shell::GetTaxRates(oldRate, newRate_, revision); });

    pfgKouji->setExitAtMaxLength(true);
    // In this mode the exit row is a step from the current row while the exit column is a column
    // index; setExitAfter writes them in that form.
    pfgKouji->setExitMode(widgets::ExitMode::RowStepAndColumn);
    shell::ConnectGridError(pfgKouji, shell::GridErrorParam::Source);
    connect(pfgKouji, &widgets::Grid::keyDown, this, &ProjectListScreen::onKeyDown);
    connect(pfgKouji, &widgets::Grid::cellGotFocus, this, &ProjectListScreen::onCellGotFocus);
    // search() works on curRow_ and curCol_, so a click has to move them as well as a focus
    // change.
    connect(pfgKouji, &widgets::Grid::cellClick, this, [this](int row, int col) {
        curRow_ = row;
        curCol_ = col;
    });
    connect(pfgKouji, &widgets::Grid::cellLostFocus, this, &ProjectListScreen::onCellLostFocus);
}

ProjectListScreen::~ProjectListScreen() = default;

// --- the description ---

void ProjectListScreen::setColumns(const std::vector<ListColumn>& columns)
{
    // Kept before the loop because isNumberCol reads columns_.
    columns_ = columns;
    pfgKouji->setCols(static_cast<int>(columns.size()));
    for (int c = 0; c < pfgKouji->cols(); ++c) {
        const ListColumn& column = columns_[static_cast<size_t>(c)];
        pfgKouji->setColWidth(c, column.width);
        pfgKouji->setColStyle(c, column.style);
        pfgKouji->setColMaxLength(c, column.maxLength, column.unit);
        if (!column.format.isEmpty())
            pfgKouji->setColFormatString(c, column.format);
        if (column.number)
            pfgKouji->setColMagValue(c, 1.0);
        pfgKouji->setColNumber(c, isNumberCol(c));
        // Off is the resting state: onCellGotFocus switches on the column's own mode and
        // onCellLostFocus takes it back.
        pfgKouji->setColIMEMode(c, widgets::ImeMode::Off);
        pfgKouji->setCellText(widgets::Grid::HeaderRow, c, column.header);
    }
}

// May run before or after setColumns, since both work out the number flag of the columns again.
void ProjectListScreen::setNumberColumns(const QList<int>& cols)
{
    numberCols_ = cols;
    for (int c = 0; c < pfgKouji->cols(); ++c)
        pfgKouji->setColNumber(c, isNumberCol(c));
}

void ProjectListScreen::setEnterOrder(const QList<int>& order) { order_ = order; }

void ProjectListScreen::setPick(int codeCol, ListPick pick) { picks_.insert(codeCol, std::move(pick)); }

void ProjectListScreen::addYearBox(int frameLeft, int frameTop, int frameWidth, int frameHeight, int boxLeft,
                                   int boxTop, int boxWidth)
{
    cfrYear = new widgets::ImFrame3D(this);
    cfrYear->setObjectName(QStringLiteral("cfrYear"));
    cfrYear->setCaption(QStringLiteral("  指定年度."));
    widgets::placeTwips(cfrYear, frameLeft, frameTop, frameWidth, frameHeight);
    cnbYear = new widgets::ImNumber(this);
    cnbYear->setObjectName(QStringLiteral("cnbYear"));
    cnbYear->setName(cfrYear->caption());
    // The range lets a negative year be typed; yearBoxKey is what refuses it.
    cnbYear->setRange(-9999, 9999);
    cnbYear->setFormat(QStringLiteral("####"));
    widgets::placeTwips(cnbYear, boxLeft, boxTop, boxWidth, 375);
    // The box is a sibling of the frame, not its child, so it has to lie above it to be seen.
    cnbYear->raise();
    cnbYear->setValue(0);
    connect(cnbYear, &widgets::ImBox::gotFocus, this, &ProjectListScreen::yearBoxEntered);
    connect(cnbYear, &widgets::ImBox::keyDown, this, &ProjectListScreen::yearBoxKey);
}

// --- the year box ---

void ProjectListScreen::yearBoxEntered()
{
    // Cleared first, so that cells losing the focus while the rows go are not checked, and a check
    // already queued finds no list and returns.
    loaded_ = false;
    pfgKouji->setCellErrorHold(true);
    enableFunctionKeys(false);
    pfgKouji->setEnabled(false);
    resetRows();
    listCleared();
    // The grid's editor going with its rows must not take the cursor along.
    if (isActiveWindow() && !cnbYear->hasFocus())
        cnbYear->setFocus();
}

void ProjectListScreen::yearBoxKey(widgets::KeyArgs* key)
{
    if (key->keyCode == widgets::Key::Up) {
        key->swallow();
        return;
    }
    if (key->keyCode != widgets::Key::Return && key->keyCode != widgets::Key::Tab && key->keyCode != widgets::Key::Down)
        return;
    // Taken before the year is tested, so a refused year, empty or -1 for example, does not let
    // the cursor move on.
    key->swallow();
    if (cnbYear->isEmpty() || cnbYear->value() < 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QStringLiteral("指定年度"));
        cnbYear->setFocus();
        return;
    }
    loadYear();
}

void ProjectListScreen::placeStatusBar()
{
    // Placed by hand from the present window size: in a window 600 high, a bar 22 high starts at
    // 578.
    const int h = stbMessage->sizeHint().height();
    stbMessage->setGeometry(0, height() - h, width(), h);
}

void ProjectListScreen::resetRows()
{
    widgets::Grid::Batch batch(pfgKouji);
    widgets::ClearGrid(pfgKouji);
    widgets::AddStripedRows(pfgKouji, startRows_);
}

void ProjectListScreen::ensureRows(int count)
{
    // Only adds rows: with 100 in the grid, a count of 101 appends one and a count of 40 changes
    // nothing.
    while (pfgKouji->items() < count)
        appendBlankRow();
}

void ProjectListScreen::appendBlankRow()
{
    // The count before adding is the index of the new last row, which also continues the stripes.
    const int r = pfgKouji->items();
    pfgKouji->addItem(r);
    pfgKouji->setRowBackColor(r, widgets::stripeColor(r));
}

void ProjectListScreen::finishLoad(int firstBlankRow, int focusCol)
{
    // Enabled before goTo, because a disabled widget cannot take the focus.
    pfgKouji->setEnabled(true);
    loaded_ = true;
    // A full grid has no blank row: with 100 rows filled, firstBlankRow is 100 and the cursor goes
    // to row 99.
    goTo(std::min(firstBlankRow, pfgKouji->items() - 1), focusCol);
    // Set after goTo, since entering a cell releases the hold in onCellGotFocus.
    pfgKouji->setCellErrorHold(true);
}

// --- cells ---

void ProjectListScreen::onCellGotFocus(int row, int col)
{
    curRow_ = row;
    curCol_ = col;
    pfgKouji->setCellErrorHold(false);
    // Drops the exit column left by an earlier Enter here; setExitAfter gives a new one once the
    // cell has passed.
    pfgKouji->setColExitCol(col, -1);
    if (col >= 0 && col < static_cast<int>(columns_.size()))
        pfgKouji->setColIMEMode(col, columns_[static_cast<size_t>(col)].ime);
    // The baseline for onCellLostFocus, which skips a cell whose text is still the same.
    textAtEntry_ = pfgKouji->cellText(row, col);
    if (col == amountCol_)
        amountAtEntry_ = AmountOfText(textAtEntry_);
    cmdF(9)->setEnabled(picks_.contains(col));
    stbMessage->clearMessage();
    cellEntered(row, col);
}

void ProjectListScreen::onCellLostFocus(int row, int col)
{
    // Stands before the early returns, so the input mode is reset even when no check follows.
    pfgKouji->setColIMEMode(col, widgets::ImeMode::Off);
    if (inRule_ || !loaded_ || row < 0 || col < 0 || row >= pfgKouji->items())
        return;
    // An unchanged cell passed when it was entered, unless it holds a text
    // no number cell keeps (the cursor sent back to it after a refusal).
    if (pfgKouji->cellText(row, col) == textAtEntry_ && !(isNumberCol(col) && !widgets::typedNumber(textAtEntry_)))
        return;
    // The cursor is already on its way; the check runs once it has arrived.
    const double atEntry = amountAtEntry_;
    // The old amount travels with the call because the cell being entered may overwrite
    // amountAtEntry_ first. Going from an amount changed from 1000 to 2000 to another row's amount
    // of 500 leaves 500 in the member, while the check still needs 1000.
    QMetaObject::invokeMethod(
        this, [this, row, col, atEntry] { checkLeftCell(row, col, atEntry); }, Qt::QueuedConnection);
}

void ProjectListScreen::checkLeftCell(int row, int col, double atEntry)
{
    // A save running (its progress window lets messages run) checks every row itself.
    if (!loaded_ || saving_ || closing_ || row >= pfgKouji->items())
        return;
    // Left for the year box or another window: the save checks it again.
    QWidget* f = QApplication::focusWidget();
    // The focus may be in a child of the grid, such as its editor, so descendants count as the
    // grid.
    if (!f || !(f == pfgKouji || pfgKouji->isAncestorOf(f)))
        return;
    if (trimmed_.contains(col)) {
        const QString t = db::NzText(pfgKouji->cellText(row, col));
        if (t != pfgKouji->cellText(row, col))
            pfgKouji->setCellText(row, col, t);
    }
    // Unlike in onKeyDown the cursor has already moved on, so a refusal must bring it back to the
    // cell.
    if (!takesNumber(row, col)) {
        goTo(row, col);
        refuseNumber(row, col);
        return;
    }
    // amountRule compares with amountAtEntry_, which by now may belong to the cell under the
    // cursor. The old amount is lent for the rule and the current one restored before goTo, whose
    // entry may set it anew.
    const double current = amountAtEntry_;
    amountAtEntry_ = atEntry;
    const bool ok = runRule(row, col);
    amountAtEntry_ = current;
    if (!ok)
        goTo(row, col);
}

bool ProjectListScreen::runRule(int row, int col)
{
    // A rule may show a message or move the focus; while the flag is set, onCellLostFocus does not
    // queue a second check for that.
    inRule_ = true;
    const bool ok = enterRule(row, col);
    inRule_ = false;
    return ok;
}

void ProjectListScreen::onKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    const int r = pfgKouji->row(), c = pfgKouji->col();
    if (r < 0 || c < 0 || r >= pfgKouji->items() || c >= pfgKouji->cols())
        return;
    if (trimmed_.contains(c)) {
        const QString t = db::NzText(pfgKouji->text());
        if (t != pfgKouji->cellText(r, c))
            pfgKouji->setCellText(r, c, t);
    }
    if (!takesNumber(r, c)) {
        refuseNumber(r, c);
        return;
    }
    if (!runRule(r, c))
        return;
    // The accepted text becomes the baseline, so leaving by this Enter does not run the rule a
    // second time.
    textAtEntry_ = pfgKouji->cellText(r, c);
    setExitAfter(r, c);
}

void ProjectListScreen::setExitAfter(int row, int col)
{
    const int at = order_.indexOf(col);
    if (at < 0)
        return;
    const int n = static_cast<int>(order_.size());
    // Walks the order once around from the current column, wrapping into the next row. With the
    // order 0, 2, 5, Enter in 5 gives i = 3, so column 0 one row down; Enter in 2 with 5 disabled
    // ends there too. The walk stops without setting an exit when it would pass the last row.
    for (int step = 1; step <= n; ++step) {
        const int i = at + step;
        const int rowStep = i >= n ? 1 : 0;
        const int next = order_[i % n];
        const int r = row + rowStep;
        if (r >= pfgKouji->items())
            return;
        // A disabled cell of the order is passed over.
        if (pfgKouji->cellEnabled(r, next) && pfgKouji->colEnabled(next)) {
            pfgKouji->setColExitRow(col, rowStep);
            pfgKouji->setColExitCol(col, next);
            return;
        }
    }
}

// --- number cells ---

bool ProjectListScreen::isNumberCol(int col) const
{
    if (col < 0 || col >= static_cast<int>(columns_.size()))
        return false;
    const ListColumn& c = columns_[static_cast<size_t>(col)];
    // A format alone makes a column numeric, but a label column is not one whatever its format, as
    // nothing is typed there.
    return c.style != widgets::ColStyle::Label && (c.number || !c.format.isEmpty() || numberCols_.contains(col));
}

bool ProjectListScreen::takesNumber(int row, int col)
{
    return !isNumberCol(col) || shell::TakeNumberCell(pfgKouji, row, col);
}

void ProjectListScreen::refuseNumber(int row, int col)
{
    refuse(shell::NumberRefusal(pfgKouji, row, col), columns_[static_cast<size_t>(col)].header.trimmed());
}

bool ProjectListScreen::storeList()
{
    // A text that is not a number is refused wherever it stands, before the
    // screen's own check reads it as one.
    if (loaded_)
        for (int c = 0; c < pfgKouji->cols(); ++c) {
            // Goes column by column, so the first refusal is the leftmost bad column, not the
            // topmost row: with bad cells at row 0 column 5 and row 3 column 2, the latter is
            // shown. Cells left for another window reach this test unchecked, as checkLeftCell
            // passes them by.
            if (!isNumberCol(c))
                continue;
            for (int r = 0; r < pfgKouji->items(); ++r)
                if (!takesNumber(r, c)) {
                    showRefusal({r, c, shell::NumberRefusal(pfgKouji, r, c),
                                 columns_[static_cast<size_t>(c)].header.trimmed()});
                    return false;
                }
        }
    return store();
}

// --- shared rules ---

void ProjectListScreen::refuse(const QString& messageId, const QString& param)
{
    shell::RefuseCell(pfgKouji, messageId, param);
}

bool ProjectListScreen::lookupRule(int row, int codeCol, int nameCol, const shell::MasterTable& master,
                                   const QString& param, EmptyCode empty, bool clearNameWhenMissing)
{
    const QString code = db::NzText(pfgKouji->cellText(row, codeCol));
    if (code.isEmpty()) {
        switch (empty) {
        case EmptyCode::ClearsName: pfgKouji->setCellText(row, nameCol, QString()); return true;
        case EmptyCode::KeepsName: return true;
        case EmptyCode::Refused: refuse(QStringLiteral("MSG0010"), param); return false;
        }
    }
    // The key must have the type of the master's code: text for text codes, otherwise a number.
    const QVariant key = master.textCodes() ? QVariant(code) : QVariant(AmountOfText(code));
    std::optional<QString> name;
    // A failed read refuses the cell without MSG0060 and leaves the name alone, since it does not
    // show that the code is missing.
    if (!shell::RunWithErrorBox([&] { name = shell::MasterName(master, key); }))
        return false;
    if (name) {
        pfgKouji->setCellText(row, nameCol, *name);
        return true;
    }
    if (clearNameWhenMissing)
        pfgKouji->setCellText(row, nameCol, QString());
    refuse(QStringLiteral("MSG0060"), param);
    return false;
}

void ProjectListScreen::amountRule(int row, int amountCol, int taxCol, int budgetCol)
{
    const QString typed = pfgKouji->cellText(row, amountCol);
    const double amount = AmountOfText(typed);
    if (typed.contains(u','))
        pfgKouji->setCellText(row, amountCol, PlainNumber(amount));
    // The budget is left as it stands here; only the tax is reset.
    if (amount <= 0) {
        pfgKouji->setCellText(row, taxCol, QStringLiteral("0"));
        return;
    }
    // Entering 1000 and typing "1,000" is no change, so a tax corrected by hand survives. A really
    // changed amount overwrites it.
    if (amount != amountAtEntry_)
        pfgKouji->setCellText(row, taxCol, PlainNumber(ContractTax(amount, newRate_)));
    // Unlike the tax, a budget other than 0 is kept even when the amount changes.
    if (AmountOfText(pfgKouji->cellText(row, budgetCol)) == 0)
        pfgKouji->setCellText(row, budgetCol, PlainNumber(DefaultBudget(amount, shell::shared().BudgetRate)));
}

void ProjectListScreen::nameRule(int row, int col, int bytes, int copyToCol)
{
    // A name left as it was loaded stays whole: the save writes it back as stored.
    const QString name = pfgKouji->storedValue(row, col) ? pfgKouji->cellText(row, col)
                                                         : FitName(pfgKouji->cellText(row, col), bytes);
    if (name != pfgKouji->cellText(row, col))
        pfgKouji->setCellText(row, col, name);
    // The copy takes the name after cutting, so a full name filled this way is no longer than the
    // short one.
    if (copyToCol >= 0 && pfgKouji->cellText(row, copyToCol).isEmpty())
        pfgKouji->setCellText(row, copyToCol, name);
}

// --- steps ---

void ProjectListScreen::search()
{
    // Uses the last cell entered or clicked; a column without a pick does nothing.
    const auto it = picks_.constFind(curCol_);
    if (it == picks_.constEnd())
        return;
    shell::CodeList rows;
    const auto list = it->master->list;
    if (!shell::RunWithErrorBox([&] { rows = list(); }))
        return;
    pfgKouji->setCellErrorHold(true);
    shell::ShowPicker(shell::GridPickerTarget(pfgKouji, curRow_, curCol_, it->nameCol), rows, it->caption);
}

void ProjectListScreen::cancel()
{
    // Nothing is stored: the focus reaching the year box runs yearBoxEntered, which empties the
    // list. A screen that never called addYearBox has no box and must override this.
    cnbYear->setValue(0);
    cnbYear->setFocus();
}

void ProjectListScreen::exitScreen()
{
    mayClose_ = true;
    if (!storeList()) {
        mayClose_ = false;
        return;
    }
    // Set before close(), so that closeEvent does not store the list a second time.
    closing_ = true;
    close();
}

void ProjectListScreen::closeEvent(QCloseEvent* event)
{
    // The close box and the main window's exit store the list first; a list
    // that cannot be stored keeps the window.
    if (!closing_) {
        // True while the store is tried and taken back on failure, as in exitScreen, so that
        // mayClose() tells whether the last attempt kept the window.
        mayClose_ = true;
        if (!storeList()) {
            mayClose_ = false;
            event->ignore();
            return;
        }
    }
    closing_ = true;
    event->accept();
}

void ProjectListScreen::closeUnsaved()
{
    // With the flag set, closeEvent accepts at once and skips the store.
    closing_ = true;
    close();
}

void ProjectListScreen::showRefusal(const CellFault& refusal)
{
    shell::ShowMessage(refusal.messageId, shell::MsgOk, refusal.param);
    // A refusal found inside the save comes after its progress window.
    activateWindow();
    // Entering the cell releases the error hold, so the hold is set again afterwards.
    goTo(refusal.row, refusal.col);
    pfgKouji->setCellErrorHold(true);
}

bool ProjectListScreen::runSave(const std::function<void()>& work)
{
    bool ok = false;
    saving_ = true;
    {
        // The inner block ends the progress window before the failure path activates this window
        // and returns the focus to the grid.
        shell::ProgressWindow progress(shell::Progress::Updating);
        ok = shell::RunWithErrorBox(progress, work);
    }
    saving_ = false;
    if (!ok) {
        activateWindow();
        pfgKouji->setFocus();
    }
    return ok;
}

void ProjectListScreen::goTo(int row, int col)
{
    pfgKouji->setFocus();
    pfgKouji->selectCell(row, col);
    pfgKouji->visibleCell(row, col);
}

}  // namespace projects
