#include "entry/frame/entry_frame.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <algorithm>

namespace entry {

EntryFrame::EntryFrame(EntryLayout layout, QWidget* parent)
    : FunctionKeyForm(widgets::KeyRegime::Entry, parent), layout_(std::move(layout)), grid_(new widgets::Grid(this))
{
    setWindowTitle(layout_.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeTwips(layout_.widthTwips, layout_.heightTwips);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    placeFunctionKeyBar(layout_.barTopTwips);

    const QRect g = layout_.gridTwips;
    grid_->setObjectName(QStringLiteral("pfgSeik"));
    grid_->setGeometry(widgets::twipsToPixels(g.x(), this), widgets::twipsToPixels(g.y(), this),
                       widgets::twipsToPixels(g.width(), this), widgets::twipsToPixels(g.height(), this));
    grid_->setCols(static_cast<int>(layout_.columns.size()));
    grid_->setExitMode(2);
    for (int c = 0; c < grid_->cols(); ++c) {
        const EntryColumn& column = layout_.columns[static_cast<size_t>(c)];
        grid_->setCellText(widgets::Grid::HeaderRow, c, column.caption);
        grid_->setColWidth(c, column.width);
        if (column.bytes > 0)
            grid_->setColMaxLength(c, column.bytes, widgets::LengthUnit::Bytes);
        if (!column.format.isEmpty())
            grid_->setColFormatString(c, column.format);
        if (column.traits & Trait::Number)
            grid_->setColMagValue(c, 1);
        if (column.traits & Trait::Label)
            grid_->setColStyle(c, widgets::ColStyle::Label);
    }
    grid_->setTotalsRowVisible(layout_.totalsRow);
    if (layout_.totalsLabelCol >= 0)
        grid_->setCellText(widgets::Grid::TotalsRow, layout_.totalsLabelCol, layout_.totalsLabel);
    grid_->setEnabled(false);

    shell::ConnectGridError(grid_, shell::GridErrorParam::Source);
    connect(grid_, &widgets::Grid::cellGotFocus, this, &EntryFrame::onCellGotFocus);
    connect(grid_, &widgets::Grid::cellClick, this, &EntryFrame::onCellGotFocus);
    connect(grid_, &widgets::Grid::cellLostFocus, this,
            [this](int, int col) { grid_->setColIMEMode(col, widgets::ImeMode::Off); });
    connect(grid_, &widgets::Grid::keyUp, this, [this](widgets::KeyArgs* key) {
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
        if (now && isAncestorOf(now) && !isHeader(now) && !qobject_cast<QAbstractButton*>(now))
            editFocus_ = now;
    });

    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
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
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), [this] { search(); });
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    setFunctionKey(11, QString(), {});
    setFunctionKey(12, QString(), {});
    if (layout_.passUnusedKeys)
        for (int n : {8, 11, 12})
            setKeyMapping(n, widgets::KeyMapping::PassOn);
    enableFunctionKeys(false);

    // 終了, the close box and the main window's exit save a loaded slip first.
    setStoreStep([this] {
        saveSucceeded_ = true;
        return !dataLoaded_ || saveLines(AfterSave::Stay);
    });
}

EntryFrame::~EntryFrame() = default;

bool EntryFrame::isHeader(const QWidget* w) const
{
    return std::any_of(header_.begin(), header_.end(), [w](const auto& box) { return box == w; });
}

void EntryFrame::setHeader(const QList<widgets::ImBox*>& boxes, const QList<widgets::ImBox*>& codeBoxes)
{
    for (widgets::ImBox* box : boxes) {
        header_.append(box);
        connect(box, &widgets::ImBox::gotFocus, this, [this, box] { onHeaderGotFocus(box); });
    }
    for (widgets::ImBox* box : codeBoxes)
        codeBoxes_.append(box);
}

// --- header entry ---

void EntryFrame::onHeaderGotFocus(widgets::ImBox* box)
{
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
            const QWidget* f = QApplication::focusWidget();
            if (!f || f == box || !isAncestorOf(f))
                restoreEditFocus();
            return;
        }
        activateWindow();
        box->setFocus(Qt::OtherFocusReason);
    }
    enterHeaderEntry(box);
}

void EntryFrame::enterHeaderEntry(widgets::ImBox* box)
{
    dataLoaded_ = false;
    suppressKeyUp_ = true;
    edited_ = false;
    {
        widgets::Grid::Batch batch(grid_);
        widgets::ClearGrid(grid_);
        widgets::AddStripedRows(grid_, layout_.startRows);
    }
    RecalcTotals();
    grid_->setEnabled(false);
    // After the grid: refilling it moves its cursor, whose column would
    // otherwise leave F9 on with that column's list.
    enableFunctionKeys(false);
    searchKind_ = 0;
    if (std::any_of(codeBoxes_.begin(), codeBoxes_.end(), [box](const auto& b) { return b == box; })) {
        cmdF(9)->setEnabled(true);
        searchKind_ = 1;
    }
    headerEntered(box);
}

void EntryFrame::restoreEditFocus()
{
    activateWindow();
    if (editFocus_ && editFocus_->isEnabled() && !grid_->isAncestorOf(editFocus_)) {
        editFocus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusCell(currentRow_, currentCol_);
}

void EntryFrame::beginEditing(int row, int col)
{
    RecalcTotals();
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

bool EntryFrame::openTable(const std::function<void()>& fill)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = shell::RunWithErrorBox([&] {
        widgets::Grid::Batch batch(grid_);
        fill();
    });
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        QMetaObject::invokeMethod(this, [this] { unload(); }, Qt::QueuedConnection);
        return false;
    }
    numberRows();
    beginEditing(0);
    return true;
}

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

bool EntryFrame::saveLines(AfterSave after)
{
    if (!dataLoaded_) {
        if (after == AfterSave::Cancel)
            cancel();
        saveSucceeded_ = true;
        return true;
    }
    saveSucceeded_ = runStoring([this] {
        if (!checkLines())
            return false;
        bool stored = false;
        {
            shell::ProgressWindow progress(shell::Progress::Updating);
            stored = shell::RunWithErrorBox([this] { storeLines(); });
        }
        if (!stored)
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

bool EntryFrame::runSlipDelete(const std::function<void()>& erase)
{
    const bool erased = runStoring([&] {
        shell::ProgressWindow progress(shell::Progress::Deleting);
        return shell::RunWithErrorBox(erase);
    });
    if (!erased) {
        restoreEditFocus();
        return false;
    }
    cancel();
    return true;
}

void EntryFrame::cancel()
{
    if (layout_.wholeTable) {
        widgets::ClearGrid(grid_);
        unload();
        return;
    }
    // The focus 中止 sends into the header saves nothing.
    edited_ = false;
    activateWindow();
    resetHeader();
    if (!dataLoaded_)
        return;
    // The box had the cursor already (or the window has none to give).
    widgets::ImBox* box = nullptr;
    for (const auto& b : header_)
        if (b && (b->hasScreenFocus() || !box))
            box = b;
    enterHeaderEntry(box);
}

// --- the rows ---

void EntryFrame::restripe()
{
    widgets::Grid::Batch batch(grid_);
    for (int r = 0; r < grid_->items(); ++r)
        grid_->setRowBackColor(r, widgets::StripeColor(r));
}

void EntryFrame::writeZeros(int row, int trait)
{
    for (int c = 0; c < grid_->cols(); ++c)
        if (layout_.columns[static_cast<size_t>(c)].traits & trait)
            grid_->setCellText(row, c, QStringLiteral("0"));
}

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
    const int r = std::max(0, grid_->row());
    grid_->addItem(r);
    writeZeros(r, Trait::ZeroOnInsert);
    restripe();
    numberRows();
    markEdited();
    focusCell(r, 0);
}

void EntryFrame::deleteRow()
{
    int r = std::max(0, grid_->row());
    if (shell::ShowMessage(QStringLiteral("MSG0080"), shell::MsgYesNo, QString::number(r + 1)) == shell::AnswerYes) {
        suppressKeyUp_ = true;
        grid_->removeItem(r);
        if (grid_->items() < 1) {
            grid_->addItem(0);
            r = 0;
        } else if (r >= grid_->items() - 1) {
            r = grid_->items() - 1;
        }
        restripe();
        markEdited();
    }
    numberRows();
    RecalcTotals();
    grid_->setFocus();
    grid_->selectCell(r, 0);
    grid_->refresh();
}

void EntryFrame::growTo(int count)
{
    widgets::Grid::Batch batch(grid_);
    grid_->setTextAtAddItem(QString());
    while (grid_->items() < count) {
        const int r = grid_->items();
        grid_->addItem(r);
        grid_->setRowBackColor(r, widgets::StripeColor(r));
        writeZeros(r, Trait::ZeroOnAppend);
    }
}

void EntryFrame::appendRow()
{
    const int r = grid_->items();
    growTo(r + 1);
    numberRows();
    markEdited();
    focusCell(r, 0);
}

void EntryFrame::copyAbove()
{
    const int r = grid_->row(), c = grid_->col();
    if (r > 0 && c >= 0 && c < grid_->cols() && !(layout_.columns[static_cast<size_t>(c)].traits & Trait::NoCopy)) {
        grid_->setCellText(r, c, grid_->cellText(r - 1, c));
        const int also = layout_.columns[static_cast<size_t>(c)].copiesAlso;
        if (also >= 0)
            grid_->setCellText(r, also, grid_->cellText(r - 1, also));
    }
    grid_->setFocus();
    grid_->selectCell(r, c);
    grid_->visibleRow(r);
}

void EntryFrame::RecalcTotals()
{
    if (!layout_.totalsRow)
        return;
    for (int c = 0; c < grid_->cols(); ++c) {
        if (!(layout_.columns[static_cast<size_t>(c)].traits & Trait::Total))
            continue;
        double sum = 0;
        for (int r = 0; r < grid_->items(); ++r)
            sum += grid_->cellValue(r, c);
        grid_->setCellText(widgets::Grid::TotalsRow, c, QString::number(sum, 'g', 15));
    }
}

// --- the grid's events ---

void EntryFrame::onCellGotFocus(int row, int col)
{
    currentRow_ = row;
    currentCol_ = col;
    suppressKeyUp_ = false;
    grid_->setColExitCol(col, -1);
    if (col >= 0 && col < grid_->cols()) {
        const EntryColumn& column = layout_.columns[static_cast<size_t>(col)];
        grid_->setColIMEMode(col, column.ime);
        cmdF(9)->setEnabled(column.searchKind > 0);
        searchKind_ = column.searchKind;
    }
    cellEntered(row, col);
}

}  // namespace entry
