/*
 * Runs a slip screen from its layout table: header boxes, a grid of lines, function keys and an
 * optional side grid. A header check loads the lines and beginEditing() opens them; Enter in a
 * cell or leaving it runs the cell's rule; a save settles the pending cell, then checks and writes
 * in one transaction. Going back into the header empties the grid. The derived screen supplies the
 * loading, rules and database work. The steps share dataLoaded_ (lines are open), edited_ (they
 * changed), entered_ (the cell the cursor came into and its text then) and suppressKeyUp_ (swallow
 * the next key release).
 */
#include "entry/frame/entry_frame.h"

#include "entry/entry_values.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/program_fault.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/stored_sets.h"
#include "shell/tax.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>

namespace entry {

int TaxRates::rateAt(int voucherDate) const { return shell::ApplicableRate(oldRate, newRate, revision, voucherDate); }

double TaxRates::onNet(double amount, int voucherDate) const
{
    return shell::TaxOnNet(amount, oldRate, newRate, revision, voucherDate);
}

EntryFrame::EntryFrame(EntryLayout layout, QWidget* parent)
    : FunctionKeyForm(widgets::KeyRegime::Entry, parent), layout_(std::move(layout)), grid_(new widgets::Grid(this)),
      numberRefusal_(new widgets::LeftRefusal(this, [this] {
          // Taken out before it is called: the step moves the focus, and a refusal set up
          // meanwhile must not overwrite the function that is still running.
          if (leftNumber_)
              std::exchange(leftNumber_, {})();
      }))
{
    setWindowTitle(layout_.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeTwips(layout_.widthTwips, layout_.heightTwips);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    placeFunctionKeyBar(layout_.barTopTwips);

    buildGrid();
    setUpFunctionKeys();

    // 終了 leaves a screen with nothing loaded, whatever a header box holds:
    // an impossible month never keeps the user in.
    setLeavesDatesUnchecked(1, [this] { return !dataLoaded_; });
    // 終了, the close box and the main window's exit save a loaded slip first.
    setStoreStep([this] {
        // Set here because saveLines(), which otherwise sets it, is not called when nothing is
        // loaded, and closing then counts as a success.
        saveSucceeded_ = true;
        return !dataLoaded_ || saveLines(AfterSave::Stay);
    });
}

EntryFrame::~EntryFrame() = default;

void EntryFrame::buildGrid()
{
    grid_->setObjectName(QStringLiteral("pfgSeik"));
    widgets::placeTwips(grid_, layout_.gridTwips);
    grid_->setCols(static_cast<int>(layout_.columns.size()));
    grid_->setExitMode(widgets::ExitMode::RowStepAndColumn);
    grid_->setColWidth(widgets::Grid::RowHeaderCol, 0);
    for (int c = 0; c < grid_->cols(); ++c) {
        const EntryColumn& column = layout_.columns[static_cast<size_t>(c)];
        grid_->setCellText(widgets::Grid::HeaderRow, c, column.caption);
        grid_->setColWidth(c, column.width);
        // What the stored column holds is the schema's to say.
        const int bytes = column.bytes != 0        ? column.bytes
                          : column.field.isEmpty() ? 0
                                                   : shell::TextLimit(layout_.table, column.field);
        // A CodeText column with a limit but no sample text is measured by zeros: a limit of 6
        // gives 000000.
        grid_->setColWidest(c, (column.traits & Trait::CodeText) && column.widest.isEmpty() && bytes > 0
                                   ? QString(bytes, u'0')
                                   : column.widest);
        if (bytes > 0)
            grid_->setColMaxLength(c, bytes, widgets::LengthUnit::Bytes);
        if (!column.format.isEmpty())
            grid_->setColFormatString(c, column.format);
        if (column.traits & Trait::Number)
            grid_->setColMagValue(c, 1);
        if (column.traits & Trait::Label)
            grid_->setColStyle(c, widgets::ColStyle::Label);
        // The same test decides which cells numberFault() and the leave check examine, so the
        // grid's idea of a number column agrees with theirs.
        grid_->setColNumber(c, isNumberCell(grid_, c));
    }
    grid_->setTotalsRowVisible(layout_.totalsRow);
    if (layout_.totalsLabelCol >= 0)
        grid_->setCellText(widgets::Grid::TotalsRow, layout_.totalsLabelCol, layout_.totalsLabel);
    // Stays closed until beginEditing(), so no line can be typed before the header has loaded
    // something.
    grid_->setEnabled(false);

    shell::ConnectGridError(grid_, shell::GridErrorParam::Source);
    connect(grid_, &widgets::Grid::cellGotFocus, this, &EntryFrame::onCellGotFocus);
    connect(grid_, &widgets::Grid::cellClick, this, &EntryFrame::onCellGotFocus);
    connect(grid_, &widgets::Grid::cellLostFocus, this, &EntryFrame::onCellLostFocus);
    connect(grid_, &widgets::Grid::keyDown, this, &EntryFrame::onGridKeyDown);
    connect(grid_, &widgets::Grid::keyUp, this, [this](widgets::KeyArgs* key) {
        // Swallows one release, that of a key whose press was dealt with already, such as the
        // Enter that loaded the lines. The flag goes with it, so the following release passes.
        if (suppressKeyUp_) {
            key->swallow();
            suppressKeyUp_ = false;
        }
    });
    connect(grid_, &widgets::Grid::cellTextChanged, this, [this](int row, int col) {
        markEdited();
        applyCellLocks(row, col);
    });
    // Where the cursor was before it went into the header: a refused save
    // started from there gives it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Buttons are left out as well: a click on a key of the bar may take the focus, and
        // editFocus_ must still name the place where the user was typing.
        if (now && isAncestorOf(now) && !isHeader(now) && !qobject_cast<QAbstractButton*>(now))
            editFocus_ = now;
    });
}

void EntryFrame::setUpFunctionKeys()
{
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    setLeavesScreen(1);
    if (layout_.rowCommands) {
        setFunctionKey(2, QStringLiteral("  行挿入        ( &I )"), [this] { insertRow(); });
        setFunctionKey(3, QStringLiteral("  行削除       ( &D )"), [this] { deleteRow(); });
        setFunctionKey(4, QStringLiteral("  行追加       ( &A )"), [this] { appendRow(); });
    } else {
        for (int n : {2, 3, 4})
            setFunctionKey(n, QString(), {});
    }
    setFunctionKey(5, QStringLiteral("   複写         ( &C )"), [this] { copyAbove(); });
    if (layout_.slipDelete)
        setFunctionKey(6, QStringLiteral("伝票削除"), [this] { deleteSlip(); });
    else
        setFunctionKey(6, QString(), {});
    if (layout_.wholeTable)
        setFunctionKey(7, QString(), {});
    else
        setFunctionKey(7, QStringLiteral("   登録         ( &U )"), [this] { save(); });
    setFunctionKey(8, QString(), {});
    // A list is read from the database: its failure is told, the screen stays.
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"),
                   [this] { shell::RunWithErrorBox([this] { search(); }); });
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    // 中止 stores nothing: no box refuses it, by its key or by a click.
    setLeavesScreen(10);
    setLeavesDatesUnchecked(10, [] { return true; });
    setFunctionKey(11, QString(), {});
    setFunctionKey(12, QString(), {});
    if (layout_.passUnusedKeys)
        for (int n : {8, 11, 12})
            setKeyMapping(n, widgets::KeyMapping::PassOn);
    enableFunctionKeys(false);
}

// Null for a column outside the layout, including the -1 that stands for no exit column, so
// callers test the result before using it.
const EntryColumn* EntryFrame::columnAt(int col) const
{
    return col >= 0 && col < static_cast<int>(layout_.columns.size()) ? &layout_.columns[static_cast<size_t>(col)]
                                                                      : nullptr;
}

bool EntryFrame::isHeader(const QWidget* w) const
{
    return std::any_of(header_.begin(), header_.end(), [w](const auto& box) { return box == w; });
}

// The order of the boxes matters: cancel() falls back to the first one when none has the cursor. A
// box named in codes gets F9 while it is entered.
void EntryFrame::setHeader(const QList<widgets::ImBox*>& boxes, const QList<HeaderCode>& codes)
{
    for (widgets::ImBox* box : boxes) {
        header_.append(box);
        connect(box, &widgets::ImBox::gotFocus, this, [this, box] { onHeaderGotFocus(box); });
    }
    codes_ = codes;
}

// Gives one column of a second grid the treatment of a main grid cell: Enter tests the number and
// runs the rule with messages, and leaving runs it quietly when the text has changed. Both grids
// share suppressKeyUp_ and numberRefusal_, so a refusal in either holds for the whole screen.
void EntryFrame::attachSideGrid(SideGrid side)
{
    side_ = std::move(side);
    widgets::Grid* g = side_.grid;
    g->setExitMode(widgets::ExitMode::RowStepAndColumn);
    g->setColNumber(side_.col, true);
    shell::ConnectGridError(g, shell::GridErrorParam::Source);
    g->setCellName([this](int row, int col) { return numberName(side_.grid, row, col); });
    connect(g, &widgets::Grid::cellGotFocus, this, [this](int row, int) {
        // The text on entry, against which the leave and commitPendingCell() decide whether the
        // rule has to run.
        sideEntered_ = side_.grid->cellText(row, side_.col);
        suppressKeyUp_ = false;
        // This grid has no list of its own. F9 goes off, and a search kind of 0 makes search()
        // return at once.
        cmdF(9)->setEnabled(false);
        searchKind_ = 0;
        searchInGrid_ = false;
    });
    connect(g, &widgets::Grid::cellLostFocus, this, [this](int row, int col) {
        if (col != side_.col || row < 0 || row >= side_.grid->items())
            return;
        // During a save this test is left to numberFault(), which covers both grids. The last
        // argument is empty because refuseLeftNumber() uses the earlier text for the main grid
        // alone.
        if (dataLoaded_ && !isStoring() && !shell::TakeNumberCell(side_.grid, row, col)) {
            refuseLeftNumber(side_.grid, row, col, QString());
            return;
        }
        if (side_.grid->cellText(row, col) != sideEntered_)
            side_.rule(row, false);
    });
    connect(g, &widgets::Grid::keyDown, this, [this](widgets::KeyArgs* key) {
        widgets::Grid* g = side_.grid;
        if (key->keyCode != widgets::Key::Return || g->col() != side_.col)
            return;
        const int row = g->row();
        if (!shell::TakeNumberCell(g, row, side_.col)) {
            // A refusal still waiting from a cell left earlier is stopped first, so that its
            // message does not follow this one.
            numberRefusal_->stop();
            shell::RefuseCell(g, shell::NumberRefusal(g, row, side_.col), numberName(g, row, side_.col));
            suppressKeyUp_ = true;
            return;
        }
        if (!side_.rule(row, true)) {
            suppressKeyUp_ = true;
            return;
        }
        // The rule may have rewritten the cell. With that text as the new starting point, the
        // leave this Enter brings about does not run the rule a second time.
        sideEntered_ = g->cellText(row, side_.col);
        g->setColExitRow(side_.col, 1);
        g->setColExitCol(side_.col, side_.col);
    });
    connect(g, &widgets::Grid::keyUp, this, [this](widgets::KeyArgs* key) {
        if (suppressKeyUp_) {
            key->swallow();
            suppressKeyUp_ = false;
        }
    });
    connect(g, &widgets::Grid::cellTextChanged, this, [this] { markEdited(); });
}

void EntryFrame::setEnterCheck(QWidget* input, std::function<bool()> check)
{
    // passed stays false when the rates or the check raise an error, so an error box always counts
    // as a refusal. Rates that could not be read at the start are tried again first; if that fails
    // too, the check is not run, as it could calculate with rates never read.
    FunctionKeyForm::setEnterCheck(input, [this, check = std::move(check)] {
        bool passed = false;
        shell::RunWithErrorBox([&] {
            if (usesRates_ && !ratesRead_)
                readTaxRates();
            passed = check();
        });
        return passed;
    });
}

// --- the tax rates ---

bool EntryFrame::readTaxRates()
{
    // Filled as a local and assigned whole: if the read throws, rates_ keeps its values and
    // ratesRead_ stays as it was.
    TaxRates rates;
    shell::GetTaxRates(rates.oldRate, rates.newRate, rates.revision);
    rates_ = rates;
    ratesRead_ = true;
    return true;
}

void EntryFrame::useTaxRates()
{
    // Set before the read, so that after a failure each header check knows it has to try again.
    usesRates_ = true;
    shell::RunWithErrorBox([this] { readTaxRates(); });
}

// --- header entry ---

void EntryFrame::onHeaderGotFocus(widgets::ImBox* box)
{
    // The save below moves the focus about and can come back here. The flag keeps that from
    // starting a second save or emptying lines that are still being stored.
    if (headerSave_)
        return;
    if (isStoring()) {
        // A click that slipped in while a save runs changes nothing.
        restoreEditFocus();
        return;
    }
    if (dataLoaded_ && edited_) {
        // Back into the header after an edit: save first, as 終了 does, and
        // stay in the box the user chose; a refused save keeps the cursor.
        headerSave_ = true;
        const bool saved = saveLines(AfterSave::Stay);
        headerSave_ = false;
        if (!saved) {
            // A refused save has usually put the cursor on the cell at fault, where it should
            // stay. It is moved only if it is still in this box, nowhere, or outside this window.
            const QWidget* f = QApplication::focusWidget();
            if (!f || f == box || !isAncestorOf(f))
                restoreEditFocus();
            return;
        }
        activateWindow();
        // saveLines() has cleared edited_, so a gotFocus raised by this call starts no second
        // save.
        box->setFocus(Qt::OtherFocusReason);
    }
    enterHeaderEntry(box);
}

// Puts the screen back to nothing loaded, with empty start rows. dataLoaded_ falls before the grid
// is cleared, so the cell events this raises run no rule and refuse no number.
void EntryFrame::enterHeaderEntry(widgets::ImBox* box)
{
    numberRefusal_->stop();
    dataLoaded_ = false;
    suppressKeyUp_ = true;
    edited_ = false;
    entered_ = {};
    {
        widgets::Grid::Batch batch(grid_);
        widgets::ClearGrid(grid_);
        widgets::AddStripedRows(grid_, layout_.startRows);
    }
    recalcTotals();
    grid_->setEnabled(false);
    // After the grid: refilling it moves its cursor, whose column would
    // otherwise leave F9 on with that column's list.
    enableFunctionKeys(false);
    searchKind_ = 0;
    searchInGrid_ = false;
    // A box with a code entry gets F9 back. Kind 1 together with searchInGrid_ off sends search()
    // to the header's codes.
    if (std::any_of(codes_.begin(), codes_.end(), [box](const HeaderCode& c) { return c.box == box; })) {
        cmdF(9)->setEnabled(true);
        searchKind_ = 1;
    }
    headerEntered(box);
}

// A control outside header and grid, such as a side grid, gets the focus back itself. For a place
// inside the main grid, or a control that is gone or disabled, the last current cell is selected
// instead.
void EntryFrame::restoreEditFocus()
{
    activateWindow();
    if (editFocus_ && editFocus_->isEnabled() && !grid_->isAncestorOf(editFocus_)) {
        editFocus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusCell(currentRow_, currentCol_);
}

// Opens filled lines for editing and has to come after the fill: it sums the rows, turns on the
// keys the layout has and clears edited_. The row is held within the grid: with 10 rows, row 12
// becomes 9, and an empty grid gives 0.
void EntryFrame::beginEditing(int row, int col)
{
    recalcTotals();
    grid_->setEnabled(true);
    for (int n : {5, 10})
        cmdF(n)->setEnabled(true);
    cmdF(7)->setEnabled(!layout_.wholeTable);
    for (int n : {2, 3, 4})
        cmdF(n)->setEnabled(layout_.rowCommands);
    cmdF(6)->setEnabled(layout_.slipDelete);
    dataLoaded_ = true;
    suppressKeyUp_ = true;
    edited_ = false;
    focusCell(std::clamp(row, 0, std::max(0, grid_->items() - 1)), col);
}

// Replaces the lines and opens them again. fill returns how many rows it wrote, and a negative row
// puts the cursor just after them.
void EntryFrame::refillLines(const std::function<int()>& fill, int row)
{
    int count = 0;
    {
        widgets::Grid::Batch batch(grid_);
        widgets::ClearGrid(grid_);
        widgets::AddStripedRows(grid_, layout_.startRows);
        count = fill();
    }
    numberRows();
    beginEditing(row >= 0 ? row : count);
    // Comes last because beginEditing() clears it. These lines count as changed, so going into the
    // header saves them first.
    edited_ = true;
}

bool EntryFrame::openTable(const std::function<void()>& fill)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = shell::RunWithErrorBox([&] {
        widgets::Grid::Batch batch(grid_);
        fill();
    });
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        // Queued, so that unload() runs from the event loop after the caller has returned and not
        // while its code is still on the stack.
        QMetaObject::invokeMethod(
            this, [this] { unload(); }, Qt::QueuedConnection);
        return false;
    }
    numberRows();
    beginEditing(0);
    return true;
}

// textEdited and clicked come from the user, not from setText or setChecked, so values a load puts
// into the control do not count as edits. A control of another kind is not followed.
void EntryFrame::trackEdits(QWidget* control)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        connect(line, &QLineEdit::textEdited, this, [this] { markEdited(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this] { markEdited(); });
}

// --- saving and closing ---

bool EntryFrame::save()
{
    saveSucceeded_ = true;
    return saveLines(AfterSave::Cancel);
}

// The common way to store, for 登録, for closing and for going back into the header. With nothing
// loaded it succeeds without writing. After a successful save, Cancel empties the screen, while
// Stay keeps the lines and leaves the next step to the caller.
bool EntryFrame::saveLines(AfterSave after)
{
    if (!dataLoaded_) {
        if (after == AfterSave::Cancel)
            cancel();
        saveSucceeded_ = true;
        return true;
    }
    saveSucceeded_ = runStoring([this] {
        // The cell being left first, then every number cell as it now stands.
        std::optional<CellFault> fault;
        // Errors from the pending cell's rule end the save here, before a transaction is opened.
        if (!shell::RunWithErrorBox([&] {
                commitPendingCell();
                fault = numberFault();
            })) {
            restoreEditFocus();
            return false;
        }
        if (fault) {
            showFault(*fault);
            return false;
        }
        // Told only once storeInTransaction has returned: the transaction is
        // rolled back and the progress window gone, so no box waits while
        // the lock is held.
        if (!takesOthersChanges())
            return tellOutcome(storeInTransaction());
        // A refusal of the store's own was told where it placed the cursor;
        // rows taken as stored now are shown afresh.
        bool told = false;
        bool took = false;
        // Takes three steps: the attempt, overwriting what others changed, and taking their rows
        // instead. When an attempt finds foreign changes, its transaction has already ended, and
        // the changes are read again outside it.
        const bool stored = shell::SaveOverOthersChanges(
            [this, &told] {
                const SaveOutcome outcome = storeInTransaction();
                told = !std::holds_alternative<shell::ChangedElsewhere>(outcome);
                if (told)
                    return tellOutcome(outcome) ? shell::SaveTry::Stored() : shell::SaveTry::Failed();
                return shell::ReadAgain(std::get<shell::ChangedElsewhere>(outcome),
                                        [this] { return std::optional(othersChanges()); });
            },
            [this](const shell::OthersChanges&) { overwriteOthersChanges(); },
            [this, &took](const shell::OthersChanges&) {
                takeOthersChanges();
                took = true;
            });
        // What remains is a save given up without a message of its own and without new rows, so
        // nothing has placed the cursor yet.
        if (!stored && !told && !took)
            restoreEditFocus();
        return stored;
    });
    if (!saveSucceeded_)
        return false;
    edited_ = false;
    if (after == AfterSave::Cancel)
        cancel();
    return true;
}

// Turns each result into a value for tellOutcome() and shows no message box itself. Inside, the
// check runs first, then the comparison with the loaded rows, then the writes; a fault returns
// before Commit, so nothing is stored.
EntryFrame::SaveOutcome EntryFrame::storeInTransaction()
{
    // The store's check and its writes in one transaction, one snapshot: a
    // code another computer removes in between is refused at its cell,
    // never stored.
    std::optional<shell::ProgressWindow> progress;
    try {
        std::optional<CellFault> fault;
        shell::RunOnCurrentFile([&] {
            // The body is written so that it can run more than once: the fault is reset, the
            // transaction is new each time, and the progress window is made only if there is none
            // yet.
            fault.reset();
            shell::ScopedTransaction tx;
            fault = checkLines();
            if (fault)
                return;
            if (!progress)
                progress.emplace(shell::Progress::Updating);
            // After the check but before the first write, and in the same transaction as the
            // writes, so that the rows compared are the rows replaced.
            requireLoadedRows();
            storeLines();
            tx.Commit();
        });
        if (fault)
            return *fault;
        return Stored{};
    } catch (const LineRefused& e) {
        return e;
    } catch (const shell::ChangedElsewhere& e) {
        return e;
    } catch (const std::exception& e) {
        return SaveFailed{shell::ErrorText(e)};
    } catch (...) {
        return SaveFailed{QStringLiteral("予期しないエラーが発生しました。")};
    }
}

// Each branch of a failure also leaves the cursor somewhere useful: on the faulty cell, on the
// refused line, or back where the user was typing. Returns true for Stored alone.
bool EntryFrame::tellOutcome(const SaveOutcome& outcome)
{
    if (std::holds_alternative<Stored>(outcome)) {
        linesStored();
        return true;
    }
    if (const auto* fault = std::get_if<CellFault>(&outcome)) {
        showFault(*fault);
    } else if (const auto* refused = std::get_if<LineRefused>(&outcome)) {
        showRefusedLine(*refused);
    } else if (const auto* changed = std::get_if<shell::ChangedElsewhere>(&outcome)) {
        // The store wrote nothing; the typed rows stay.
        shell::TellChangedElsewhere(*changed);
        restoreEditFocus();
    } else {
        shell::ShowErrorBox(std::get<SaveFailed>(outcome).text);
        restoreEditFocus();
    }
    return false;
}

// Compares the print taken now with the one kept from the load; a difference ends the save or the
// deletion before its first write. A screen whose storedSet() gives nothing goes without the
// comparison.
void EntryFrame::requireLoadedRows()
{
    if (const std::optional<shell::StoredSet> now = storedSet())
        shell::RequireUnchanged(now->print, loadedPrint_, now->name);
}

// Index 1 is the side grid, as numberFault() sets it. Any other index, or 1 on a screen without a
// side grid, means the main grid.
widgets::Grid* EntryFrame::faultGrid(int index) const { return index == 1 && side_.grid ? side_.grid : grid_; }

// The store names database fields and the screen knows columns; faultColumns joins the two. A
// fault without a field, such as one from numberFault(), already carries its column. A field that
// is not in the table is reported as a program fault, and fault.col is used.
int EntryFrame::faultColumn(const CellFault& fault) const
{
    if (fault.field.isEmpty())
        return fault.col;
    for (const FaultColumn& c : layout_.faultColumns)
        if (c.field == fault.field)
            return c.col;
    widgets::ReportProgramFault(
        "EntryFrame::faultColumn",
        QStringLiteral("%1: the store names %2, which has no column in faultColumns").arg(objectName(), fault.field));
    return fault.col;
}

void EntryFrame::showFault(const CellFault& fault)
{
    numberRefusal_->stop();
    widgets::Grid* g = faultGrid(fault.grid);
    const int col = faultColumn(fault);
    // In the first case the cell is selected before the refusal is shown at it. In the second the
    // message box comes first and takes the activation, so the window and the cell are brought
    // back afterwards.
    if (layout_.faultShown == FaultShown::InCell) {
        g->setFocus();
        g->selectCell(fault.row, col);
        g->visibleRow(fault.row);
        shell::RefuseCell(g, fault.messageId, fault.param);
    } else {
        shell::ShowMessage(fault.messageId, shell::MsgOk, fault.param);
        activateWindow();
        g->setFocus();
        g->selectCell(fault.row, col);
        g->visibleCell(fault.row, col);
    }
    suppressKeyUp_ = true;
}

// Finds the column by its field name. Without a match the text names the line alone and the cursor
// goes to column 0. Rows count from 0, so row 2 is told as 3 行目.
void EntryFrame::showRefusedLine(const LineRefused& e)
{
    int col = 0;
    QString caption;
    for (int c = 0; c < grid_->cols(); ++c)
        if (layout_.columns[static_cast<size_t>(c)].field == e.field()) {
            col = c;
            caption = layout_.columns[static_cast<size_t>(c)].caption.trimmed();
            break;
        }
    const QString where = caption.isEmpty() ? QStringLiteral("%1 行目").arg(e.row() + 1)
                                            : QStringLiteral("%1 行目の %2").arg(e.row() + 1).arg(caption);
    shell::ShowErrorBox(QStringLiteral("%1 は保存できません。\n%2").arg(where, e.text()));
    activateWindow();
    focusCell(std::clamp(e.row(), 0, std::max(0, grid_->items() - 1)), col);
    suppressKeyUp_ = true;
}

void EntryFrame::deleteSlip()
{
    if (shell::MsgBox(QStringLiteral("本当に削除しますか？"), shell::MsgYesNo, QStringLiteral("確認"))
        != shell::AnswerYes)
        return;
    // With nothing loaded there is no slip to erase, and the header is reset as 中止 would do it.
    if (!dataLoaded_) {
        cancel();
        return;
    }
    const bool erased = runStoring([this] {
        shell::ProgressWindow progress(shell::Progress::Deleting);
        return shell::RunWithErrorBox(progress, [this] {
            shell::ScopedTransaction tx;
            // The same comparison as before a save: a slip changed on another computer since it
            // was loaded is not erased unseen.
            requireLoadedRows();
            eraseSlip();
            tx.Commit();
        });
    });
    if (!erased) {
        restoreEditFocus();
        return;
    }
    cancel();
}

void EntryFrame::cancel()
{
    if (layout_.wholeTable) {
        widgets::ClearGrid(grid_);
        unload();
        return;
    }
    // The focus 中止 sends into the header saves nothing.
    numberRefusal_->stop();
    edited_ = false;
    entered_ = {};
    activateWindow();
    resetHeader();
    // resetHeader() may have moved the focus into a header box, whose gotFocus then emptied the
    // grid and cleared dataLoaded_. The rest is for the case where no such event came.
    if (!dataLoaded_)
        return;
    // The box had the cursor already (or the window has none to give).
    widgets::ImBox* box = nullptr;
    // The first live box is the default, and a box that has the cursor replaces it: with the
    // cursor in the second of two, the second is taken.
    for (const auto& b : header_)
        if (b && (b->hasScreenFocus() || !box))
            box = b;
    enterHeaderEntry(box);
}

// --- the cells' rules ---

bool EntryFrame::refuse(bool told, const QString& messageId, const QString& param)
{
    // Returns false whether or not a message is shown, so a rule can end with return refuse(...).
    // With told off the refusal is silent.
    if (told)
        shell::RefuseCell(grid_, messageId, param);
    return false;
}

// Checks a cell's code against its master and writes the name beside it. In name, no value means
// the code is not on file and is refused; an empty string means the code passes without a name.
bool EntryFrame::lookUp(int row, int col, bool told)
{
    const EntryColumn* column = columnAt(col);
    if (!column || !column->lookup)
        return true;
    const EntryLookup& l = column->lookup;
    const auto showName = [&](const QString& name) {
        if (column->nameCol >= 0)
            grid_->setCellText(row, column->nameCol, name);
    };
    const QString text = grid_->cellText(row, col);
    // AsZero lets an empty cell go on to the lookup below. Otherwise it is refused with MSG0010 or
    // passes with its name cleared, so no name of an earlier code is left standing.
    if (l.empty != EmptyCode::AsZero && db::NzText(text).isEmpty()) {
        if (l.empty == EmptyCode::Refused)
            return refuse(told, QStringLiteral("MSG0010"), l.param);
        showName(QString());
        return true;
    }
    std::optional<QString> name;
    if (l.master->textCodes()) {
        name = shell::MasterName(*l.master, db::NzText(text), l.name);
    } else {
        const double code = AmountValue(text);
        // With zeroIsNone, codes such as 0 and -1 pass with an empty name and the master is not
        // read, while 5 is looked up. Without it, 0 has to be on file too.
        if (!(l.zeroIsNone && !(code > 0)))
            name = shell::MasterName(*l.master, code, l.name);
        else
            name = QString();
    }
    // For an unknown code the old name is cleared before the refusal, unless the column asks to
    // keep it.
    if (name || !l.keepsNameWhenMissing)
        showName(name.value_or(QString()));
    return name ? true : refuse(told, QStringLiteral("MSG0060"), l.param);
}

// A cell that holds any text is left alone. The lookup is quiet, so a code 0 that is not on file
// brings up no message.
void EntryFrame::showZeroCode(int row, int col)
{
    if (!grid_->cellText(row, col).trimmed().isEmpty())
        return;
    grid_->setCellText(row, col, QStringLiteral("0"));
    lookUp(row, col, false);
}

// Works from the cells as they stand, so amount and tax must be written first: 1000 and 100 give
// 1100. The totals row follows in the same step.
void EntryFrame::lineTotal(int row)
{
    const SlipCells& s = layout_.slipCells;
    grid_->setCellText(row, s.total,
                       NumberText(AmountValue(grid_->cellText(row, s.amount))
                                  + AmountValue(grid_->cellText(row, s.tax))));
    recalcTotals();
}

// Overwrites the tax cell, a tax typed by hand included, and carries the change on to the line
// total and the totals row.
void EntryFrame::taxOnAmount(int row, int voucherDate)
{
    const SlipCells& s = layout_.slipCells;
    grid_->setCellText(row, s.tax, NumberText(rates_.onNet(AmountValue(grid_->cellText(row, s.amount)), voucherDate)));
    lineTotal(row);
}

bool EntryFrame::cellRule(int row, int col, bool told)
{
    const SlipCells& slip = layout_.slipCells;
    // Tax goes down to a whole number: 99.9 becomes 99 and -99.1 becomes -100. The test for col >=
    // 0 keeps a negative column from matching a slip cell with a negative number.
    if (col >= 0 && col == slip.tax) {
        grid_->setCellText(row, col, NumberText(std::floor(AmountValue(grid_->cellText(row, col).trimmed()))));
        lineTotal(row);
        return true;
    }
    if (col >= 0 && col == slip.payDay) {
        grid_->setCellText(row, col, NumberText(AmountValue(grid_->cellText(row, col).trimmed())));
        return true;
    }
    const EntryColumn* column = columnAt(col);
    if (!column || !column->lookup)
        return true;
    // A numeric code is written back as a plain number before the lookup. A text code stays as
    // typed, since its leading zeros are part of it.
    if (!column->lookup.master->textCodes())
        grid_->setCellText(row, col, NumberText(AmountValue(grid_->cellText(row, col).trimmed())));
    return lookUp(row, col, told);
}

EntryFrame::Exit EntryFrame::enterExit(int row, int col) const
{
    const auto exitOf = [](const EntryColumn& c) { return Exit{c.next, c.next >= 0 && c.nextRow ? 1 : 0}; };
    const EntryColumn* column = columnAt(col);
    if (!column)
        return {};
    Exit exit = exitOf(*column);
    // A disabled cell of the row (a date that does not apply) is passed over
    // to where Enter goes from it; the next row's first cell is taken as it is.
    for (size_t passed = 0; passed < layout_.columns.size() && exit.rowStep == 0; ++passed) {
        // If column 2 leads to 3 and 3 is disabled in this row, the exit of 3 is taken instead,
        // say 5. The count of steps is limited to the number of columns, so disabled cells that
        // lead to each other cannot loop forever.
        const EntryColumn* next = columnAt(exit.col);
        if (!next || grid_->cellEnabled(row, exit.col))
            break;
        exit = exitOf(*next);
    }
    return exit;
}

// Enter runs three steps: the number test, the cell's rule with messages, and the exit. A failure
// in any of them keeps the cursor in the cell. The exit is worked out at each press because the
// rule may have enabled or disabled cells on the way.
void EntryFrame::onGridKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    // The cell is the grid's current one: its row, its column and its text
    // come from one place (the typed text is in the cell already).
    const int r = grid_->row(), c = grid_->col();
    const EntryColumn* column = columnAt(c);
    if (!column || r < 0 || r >= grid_->items())
        return;
    if (isNumberCell(grid_, c) && !shell::TakeNumberCell(grid_, r, c)) {
        numberRefusal_->stop();
        shell::RefuseCell(grid_, shell::NumberRefusal(grid_, r, c), numberName(grid_, r, c));
        suppressKeyUp_ = true;
        return;
    }
    bool passed = true;
    if (column->rule != Rule::None) {
        if (!shell::RunWithErrorBox([&] { passed = cellRule(r, c, true); })) {
            // An error is not a refusal by the rule: its box has been shown already, and the cell
            // is simply held.
            grid_->holdCell();
            suppressKeyUp_ = true;
            return;
        }
    }
    if (!passed) {
        // An exit column of -1 leaves Enter nowhere to go, so the cursor stays on the refused
        // cell.
        grid_->setColExitCol(c, -1);
        suppressKeyUp_ = true;
        return;
    }
    suppressKeyUp_ = false;
    // Takes over what the rule left in the cell, so pendingChange() is false when the cursor moves
    // on and the rule is not run again.
    if (entered_.row == r && entered_.col == c)
        entered_.text = grid_->cellText(r, c);
    const Exit exit = enterExit(r, c);
    grid_->setColExitRow(c, exit.rowStep);
    grid_->setColExitCol(c, exit.col);
}

// True while the cell last entered has an OnLeave rule and a text other than the one it was
// entered with. The row is tested against the grid because rows can go while entered_ still points
// at one.
bool EntryFrame::pendingChange() const
{
    const EntryColumn* column = columnAt(entered_.col);
    return column && column->rule == Rule::OnLeave && entered_.row >= 0 && entered_.row < grid_->items()
           && grid_->cellText(entered_.row, entered_.col) != entered_.text;
}

// Settles a cell still being typed in when a save or a row command starts without the cursor
// leaving it. The rule runs without messages, so a refused value stays in the cell. Errors go
// through to the caller, which must be ready to show them.
void EntryFrame::commitPendingCell()
{
    if (!dataLoaded_)
        return;
    if (side_.grid && side_.grid->isAncestorOf(QApplication::focusWidget())) {
        const int d = side_.grid->row();
        // A text that is not a number is the save's to refuse, never read.
        if (d >= 0 && d < side_.grid->items() && shell::TakeNumberCell(side_.grid, d, side_.col)
            && side_.grid->cellText(d, side_.col) != sideEntered_) {
            side_.rule(d, false);
            sideEntered_ = side_.grid->cellText(d, side_.col);
        }
    }
    if (!pendingChange())
        return;
    const int r = entered_.row, c = entered_.col;
    if (isNumberCell(grid_, c) && !shell::TakeNumberCell(grid_, r, c))
        return;
    cellRule(r, c, false);
    if (entered_.row == r && entered_.col == c)
        entered_.text = grid_->cellText(r, c);
}

void EntryFrame::runQuietRule(int row, int col)
{
    // Kept for the error path. By the time the timer fires, entered_ has been reset or moved on;
    // putting the earlier text back makes pendingChange() true again, so the rule gets another
    // run.
    const QString before = entered_.row == row && entered_.col == col ? entered_.text : QString();
    try {
        cellRule(row, col, false);
    } catch (const std::exception& e) {
        // The focus is changing hands: once it has, the error is told and
        // the cursor goes back to the cell, whose rule is still to run.
        const QString text = shell::ErrorText(e);
        QTimer::singleShot(0, this, [this, row, col, before, text] {
            shell::ShowErrorBox(text);
            if (!dataLoaded_ || row >= grid_->items())
                return;
            activateWindow();
            focusCell(row, col);
            entered_ = {row, col, before};
        });
    }
}

void EntryFrame::onCellLostFocus(int row, int col)
{
    grid_->setColIMEMode(col, widgets::ImeMode::Off);
    // A text that is not a number never reaches the rule. While a save is running nothing is
    // refused here, since the save tests the number cells itself.
    if (dataLoaded_ && !isStoring() && isNumberCell(grid_, col) && row >= 0 && row < grid_->items()
        && !shell::TakeNumberCell(grid_, row, col)) {
        refuseLeftNumber(grid_, row, col, row == entered_.row && col == entered_.col ? entered_.text : QString());
        return;
    }
    // entered_ may already belong to another cell; a leave reported for this one must then neither
    // run a rule nor clear that entry.
    if (row != entered_.row || col != entered_.col)
        return;
    if (dataLoaded_ && pendingChange())
        runQuietRule(row, col);
    entered_ = {};
}

// --- the number cells ---

bool EntryFrame::isNumberCell(const widgets::Grid* g, int col) const
{
    if (side_.grid && g == side_.grid)
        return col == side_.col;
    const EntryColumn* column = columnAt(col);
    // Besides the two number traits, a display format or a lookup in a master with numeric codes
    // makes a column numeric. A label is left out even with a format.
    return g == grid_ && column && !(column->traits & Trait::Label)
           && ((column->traits & (Trait::Number | Trait::Numeric)) || !column->format.isEmpty()
               || (column->lookup && !column->lookup.master->textCodes()));
}

QString EntryFrame::numberName(const widgets::Grid* g, int row, int col) const
{
    if (side_.grid && g == side_.grid)
        return side_.name ? side_.name(row) : QString();
    const EntryColumn* column = columnAt(col);
    return column ? column->caption.trimmed() : QString();
}

// Goes column by column, so with bad cells at row 0 column 4 and row 7 column 2 the one in column
// 2 is reported. The side grid comes last, its faults marked with grid index 1.
std::optional<CellFault> EntryFrame::numberFault()
{
    for (int c = 0; c < grid_->cols(); ++c) {
        if (!isNumberCell(grid_, c))
            continue;
        for (int r = 0; r < grid_->items(); ++r)
            if (!shell::TakeNumberCell(grid_, r, c))
                return CellFault{r, c, shell::NumberRefusal(grid_, r, c), numberName(grid_, r, c)};
    }
    if (side_.grid)
        for (int r = 0; r < side_.grid->items(); ++r)
            if (!shell::TakeNumberCell(side_.grid, r, side_.col))
                return CellFault{r, side_.col, shell::NumberRefusal(side_.grid, r, side_.col),
                                 numberName(side_.grid, r, side_.col), 1};
    return std::nullopt;
}

// True means the cell was refused and the caller must not go on. With the focus in the side grid
// its current cell is tested, otherwise the main grid's last entered cell.
bool EntryFrame::currentNumberRefused()
{
    if (!dataLoaded_)
        return false;
    widgets::Grid* g = grid_;
    int row = entered_.row, col = entered_.col;
    if (side_.grid && side_.grid->isAncestorOf(QApplication::focusWidget())) {
        g = side_.grid;
        row = g->row();
        col = g->col();
    }
    if (!isNumberCell(g, col) || row < 0 || row >= g->items() || shell::TakeNumberCell(g, row, col))
        return false;
    numberRefusal_->stop();
    activateWindow();
    g->setFocus();
    g->selectCell(row, col);
    shell::RefuseCell(g, shell::NumberRefusal(g, row, col), numberName(g, row, col));
    suppressKeyUp_ = true;
    return true;
}

void EntryFrame::refuseLeftNumber(widgets::Grid* g, int row, int col, const QString& before)
{
    // The cursor is on its way elsewhere: once it has arrived, it goes back
    // to the cell, which keeps its text, and the message names the column.
    leftNumber_ = [this, g = QPointer<widgets::Grid>(g), row, col, before] {
        // The screen may have changed while the refusal waited: the grid can be gone, the lines
        // unloaded, the row removed or the number put right. In each case nothing is left to
        // refuse.
        if (!g || !dataLoaded_ || row >= g->items() || shell::TakeNumberCell(g, row, col))
            return;
        activateWindow();
        g->setFocus();
        g->selectCell(row, col);
        g->visibleCell(row, col);
        // Selecting the cell can enter it anew with the bad text as its starting text. The earlier
        // text is put back so that the change is still pending and the rule runs once the number
        // is right.
        if (g == grid_)
            entered_ = {row, col, before};
        shell::RefuseCell(g, shell::NumberRefusal(g, row, col), numberName(g, row, col));
        suppressKeyUp_ = true;
    };
    numberRefusal_->start(g);
}

// --- the rows ---

bool EntryFrame::runRowCommand(const std::function<void()>& command)
{
    // The cell being left is settled before rows move under it.
    if (currentNumberRefused() || !shell::RunWithErrorBox([this] { commitPendingCell(); }))
        return false;
    // The two hooks enclose the command. linesChanged() also follows a command that changed
    // nothing, as after a No in deleteRow().
    rowCommandStarting();
    command();
    linesChanged();
    return true;
}

// The trait chooses the columns, so an inserted row and an appended one can start with zeros in
// different places.
void EntryFrame::writeZeros(int row, int trait)
{
    for (int c = 0; c < grid_->cols(); ++c)
        if (layout_.columns[static_cast<size_t>(c)].traits & trait)
            grid_->setCellText(row, c, QStringLiteral("0"));
}

// Sets the cells both ways: a text that locks disables them, and changing it to one that does not
// enables them again.
void EntryFrame::applyCellLocks(int row, int col)
{
    for (const CellLock& lock : layout_.cellLocks) {
        if (lock.sourceCol != col || row < 0 || row >= grid_->items())
            continue;
        const bool locked = lock.locks(grid_->cellText(row, col));
        for (int c : lock.cols)
            grid_->setCellEnabled(row, c, !locked);
    }
}

void EntryFrame::numberRows()
{
    if (layout_.rowNumbers)
        widgets::NumberGridRows(grid_);
}

void EntryFrame::focusCell(int row, int col)
{
    grid_->setFocus();
    grid_->selectCell(row, col);
    grid_->visibleRow(row);
    grid_->refresh();
}

void EntryFrame::insertRow()
{
    runRowCommand([this] {
        const int r = widgets::InsertRowAtCursor(grid_);
        writeZeros(r, Trait::ZeroOnInsert);
        numberRows();
        markEdited();
        focusCell(r, 0);
    });
}

void EntryFrame::deleteRow()
{
    runRowCommand([this] {
        // Without a current row the first one is taken. The question counts from 1, so row 4 is
        // asked about as 5.
        int r = std::max(0, grid_->row());
        if (shell::ShowMessage(QStringLiteral("MSG0080"), shell::MsgYesNo, QString::number(r + 1))
            == shell::AnswerYes) {
            suppressKeyUp_ = true;
            r = widgets::RemoveRowAtCursor(grid_);
            markEdited();
        }
        numberRows();
        recalcTotals();
        grid_->setFocus();
        grid_->selectCell(r, 0);
        grid_->refresh();
    });
}

// Adds rows and removes none: from 10 rows, growTo(12) appends two and growTo(8) does nothing.
void EntryFrame::growTo(int count)
{
    widgets::Grid::Batch batch(grid_);
    while (grid_->items() < count)
        writeZeros(widgets::AppendStripedRow(grid_), Trait::ZeroOnAppend);
}

void EntryFrame::appendRow()
{
    runRowCommand([this] {
        const int r = grid_->items();
        growTo(r + 1);
        numberRows();
        markEdited();
        focusCell(r, 0);
    });
}

void EntryFrame::copyAbove()
{
    runRowCommand([this] {
        const int r = grid_->row(), c = grid_->col();
        const EntryColumn* column = columnAt(c);
        // The copy is itself one of the conditions, so their order matters: a NoCopy column is not
        // copied, and the rule follows only a copy that succeeded and changed the text.
        if (column && !(column->traits & Trait::NoCopy) && widgets::CopyCellAbove(grid_, column->copiesAlso)
            && column->rule == Rule::OnLeave && entered_.row == r && entered_.col == c
            && grid_->cellText(r, c) != entered_.text) {
            // A copied cell is left as a typed one is: its rule runs, quietly.
            runQuietRule(r, c);
            // If the rule threw, the timer set in runQuietRule() later puts the earlier text back
            // over this one.
            entered_.text = grid_->cellText(r, c);
        }
        grid_->setFocus();
        grid_->selectCell(r, c);
        grid_->visibleRow(r);
    });
}

void EntryFrame::recalcTotals()
{
    if (!layout_.totalsRow)
        return;
    for (int c = 0; c < grid_->cols(); ++c) {
        if (!(layout_.columns[static_cast<size_t>(c)].traits & Trait::Total))
            continue;
        double sum = 0;
        for (int r = 0; r < grid_->items(); ++r)
            sum += grid_->cellValue(r, c);
        // Fifteen significant digits hide the binary remainder of a sum: 0.1 and 0.2 show as 0.3,
        // not 0.30000000000000004. A sum with 16 digits before the point would appear in exponent
        // form.
        grid_->setCellText(widgets::Grid::TotalsRow, c, QString::number(sum, 'g', 15));
    }
}

// --- F9 ---

void EntryFrame::openPicker(const EntryPicker& picker, shell::PickerTarget* target)
{
    // A dialog takes precedence over a list. The list is asked for at each opening, not kept from
    // an earlier one.
    if (picker.dialog)
        picker.dialog(target);
    else
        shell::ShowPicker(target, picker.list(), picker.title);
}

// What F9 opens was settled when the cursor arrived: kind 0 means nothing, searchInGrid_ means the
// current cell's column, and otherwise the header box that has the cursor.
void EntryFrame::search()
{
    if (searchKind_ == 0)
        return;
    if (searchInGrid_) {
        const EntryColumn* column = columnAt(currentCol_);
        if (!column || !column->picker)
            return;
        suppressKeyUp_ = !column->picker.passKeyUp;
        // A name column left of the code, or none, falls back to the code's own column: nameCol -1
        // with the cursor in column 3 gives 3, and nameCol 4 gives 4.
        openPicker(column->picker,
                   shell::GridPickerTarget(grid_, currentRow_, currentCol_, std::max(column->nameCol, currentCol_)));
        return;
    }
    for (const HeaderCode& code : codes_)
        if (code.box && code.box->hasScreenFocus() && code.picker)
            openPicker(code.picker, shell::BoxPickerTarget(code.box, code.name));
}

// --- the grid's events ---

void EntryFrame::onCellGotFocus(int row, int col)
{
    currentRow_ = row;
    currentCol_ = col;
    suppressKeyUp_ = false;
    searchInGrid_ = true;
    // No exit until Enter has passed the cell's checks; onGridKeyDown() then sets the real one.
    grid_->setColExitCol(col, -1);
    if (const EntryColumn* column = columnAt(col)) {
        grid_->setColIMEMode(col, column->ime);
        // A Kept column leaves F9 as the cell before it had it; the search kind is replaced all
        // the same.
        if (column->search != SearchButton::Kept)
            cmdF(9)->setEnabled(column->search == SearchButton::On || column->searchKind > 0);
        searchKind_ = column->searchKind;
    }
    // A click on the cell that has the cursor already is no new entry.
    if (entered_.row != row || entered_.col != col)
        entered_ = {row, col, grid_->cellText(row, col)};
    cellEntered(row, col);
}

}  // namespace entry
