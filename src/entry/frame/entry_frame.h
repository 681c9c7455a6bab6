// The frame of the slip and voucher entry screens: a header of one or two
// boxes, the line grid with its grey totals row, and the function-key bar.
// The frame owns the screen's state (DataLoaded, SaveSucceeded,
// SuppressKeyUp, SearchKind, CurrentRow, CurrentCol), header entry, 終了 and
// the close box with their save first, 中止, the row commands, the totals,
// the grid's focus, click, error and key-up events, where Enter goes, the
// cells' rules and lookups, a slip line's tax, pay day and sum, the number
// cells (a typed text that is not wholly a number is refused however the
// cell is left and by the save), F9's lists, the check's fault shown at its
// cell and the slip delete. A screen is its layout (a column table), its
// header boxes and its store functions:
//
//     using namespace entry::Trait;
//     const entry::EntryLayout kLayout{
//         .caption = u"入金入力"_qs,
//         .columns = {
//             {.caption = u"工事№"_qs, .width = 70, .searchKind = 1, .rule = Rule::OnEnter, .next = 2,
//              .nameCol = 1,
//              .lookup = {.master = &shell::master::Koji, .param = u"工事№"_qs, .name = shell::NameLength::Full},
//              .picker = {shell::master::Koji.list, u"工事検索"_qs}},
//             {.caption = u"工事名"_qs, .width = 180, .traits = Label},
//             {.caption = u"入金額"_qs, .width = 90, .format = u"0;[赤]-0"_qs, .traits = Zero | Total,
//              .rule = Rule::OnEnter, .next = 0, .nextRow = true},
//         },
//         .totalsLabelCol = 1, .totalsLabel = u"【 計 】"_qs,
//     };
//
//     class DepositsByMonth : public entry::EntryFrame {
//     public:
//         DepositsByMonth() : EntryFrame(kLayout)
//         {
//             month_ = new widgets::ImDate(this);
//             setHeader({month_});
//             setEnterCheck(month_, [this] { return loadMonth(); });   // fills, then beginEditing()
//         }
//     protected:
//         bool cellRule(int row, int col, bool told) override;   // the amounts (lookups are the frame's)
//         std::optional<CellFault> checkLines() override;       // the store's check, shown at its cell
//         void storeLines() override;    // the store: one ScopedTransaction, throws
//         void resetHeader() override;   // 中止: header values, focus to a header box
//     };
//
// Saves (登録, 終了, the close box, the main window's exit, a click back into
// the header after an edit) all run the one course of save(): the rule of
// the cell being left, the number cells, then in one transaction the line
// check and storeLines() behind the progress window, the window taking no
// input meanwhile; a save whose file another computer's compaction replaced
// runs once more by itself (shell::RunOnCurrentFile). Every database call a
// key, a click or a close reaches runs under the "エラー" box: the screen,
// its edits and the cursor stay, and the user may try again. A save refused
// because another screen or computer changed the loaded rows meanwhile
// (shell::ChangedElsewhere: the store compares the fingerprint the screen
// keeps with setLoadedPrint, or its own rows) is told in its own box, the
// typed rows kept; a screen saving by row asks there, as the box of
// shell/others_changes.h does, whether to save over the rows changed on
// both, take the other computer's rows in or go back (takesOthersChanges).
#pragma once

#include "entry/entry_values.h"
#include "platform/widgets/function_keys.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/master_tables.h"
#include "shell/others_changes.h"
#include "shell/pickerlists.h"
#include "shell/stored_sets.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace shell {
class PickerTarget;
}

namespace entry {

// What the frame does with a column, as flags.
namespace Trait {
inline constexpr int ZeroOnInsert = 1;  // 行挿入 writes "0" into the new row
inline constexpr int ZeroOnAppend = 2;  // 行追加 writes "0" into the new row
inline constexpr int Zero = ZeroOnInsert | ZeroOnAppend;
inline constexpr int Total = 4;    // summed into the totals row
inline constexpr int Label = 8;    // shown only (a looked-up name), never typed into
inline constexpr int Number = 16;  // right-aligned number without a display format
inline constexpr int NoCopy = 32;  // 複写 leaves it as it is (a line's identity)
// Read as a number though nothing else says so (a code without a lookup, a
// pay day). Columns with a display format, Number or a lookup are numbers
// already. A typed text that is not wholly a number is refused however the
// cell is left, its message naming the column.
inline constexpr int Numeric = 64;
// A code typed as text (注文№): as wide as its input length of digits.
inline constexpr int CodeText = 128;
}  // namespace Trait

// When a column's rule (EntryFrame::cellRule) runs.
enum class Rule {
    None,
    // On Enter only: a cell left by Tab, an arrow or the mouse keeps what was
    // typed, and the line check at the save refuses what cannot be stored.
    OnEnter,
    // On Enter with its messages, and silently whenever a changed cell is
    // left otherwise: Tab, an arrow, a click, 複写, a row command, the save.
    OnLeave,
};

// What an empty code cell does under its lookup.
enum class EmptyCode {
    AsZero,      // looked up as the code 0
    Refused,     // MSG0010 and the parameter
    ClearsName,  // its name emptied; it passes
};

// A code column's name: the name of the code's master row goes into the
// column's name column; a code not on file is refused (MSG0060 and the
// parameter) and its name emptied. A number code is read as the number its
// text begins with and the cell rewritten so; a text code is kept as typed
// and looked up without its half-width blanks.
struct EntryLookup {
    const shell::MasterTable* master = nullptr;  // none: no lookup
    QString param{};                             // "財務№"
    shell::NameLength name = shell::NameLength::Short;
    bool zeroIsNone = false;  // a number code not above 0 has no name and passes
    EmptyCode empty = EmptyCode::AsZero;
    bool keepsNameWhenMissing = false;  // a code not on file leaves the name shown as it is
    explicit operator bool() const { return master != nullptr; }
};

// F9's list for a code: the code picker filled by list and titled, or a
// search dialog of its own; the pick goes into the code and its name.
struct EntryPicker {
    std::function<shell::CodeList()> list{};
    QString title{};
    std::function<void(shell::PickerTarget*)> dialog{};
    bool passKeyUp = false;  // the grid's next key release is not swallowed
    explicit operator bool() const { return bool(list) || bool(dialog); }
};

// What 検索 does while a cell of a column has the cursor.
enum class SearchButton {
    ByList,  // on with the column's list (searchKind above 0), else off
    On,      // on, with no list: F9 does nothing
    Kept,    // keeps the state it had; F9 does nothing
};

struct EntryColumn {
    static constexpr int NoLimit = -1;  // bytes: typed without a limit, whatever the field holds

    QString caption{};
    int width = 50;                   // grid units
    int bytes = 0;                    // typing limit in code-page-932 bytes; 0: the field's, or none
    QString format{};                 // display of plain numbers; right-aligns the column
    int ime = widgets::ImeMode::Off;  // input method while a cell of it has the cursor
    int searchKind = 0;               // F9's list from it (SearchKind); 0: F9 off
    int traits = 0;                   // Trait flags
    int copiesAlso = -1;              // 複写 in it also copies this column (a name)
    Rule rule = Rule::None;
    int next = -1;         // where Enter goes once the rule passed; -1 stays
    bool nextRow = false;  // ... on the next row
    QString field{};       // the layout table's TEXT column it is stored in
    int nameCol = -1;      // the column its code's name is shown in
    EntryLookup lookup{};  // the name looked up (no master: none)
    EntryPicker picker{};  // F9's list (with searchKind above 0)
    SearchButton search = SearchButton::ByList;
    QString widest{};  // the widest value it shows whole: the column is never narrower
};

// How the check's fault is shown (each screen as its own form has it).
enum class FaultShown {
    InCell,    // the cursor to the cell, the message through the grid's error event, the cell held
    ThenCell,  // the message, then the cursor to the cell
};

// Where a fault that the store's check names by its field is shown: the
// column the field is typed in.
struct FaultColumn {
    QString field{};  // the stored column, "KINGAKU"
    int col = 0;
};

// The columns of a slip line's amount, its tax, their sum and its pay day;
// -1 where the layout has none. The frame's rule keeps them: a tax typed is
// taken as whole yen (the floor of what it reads as) and a pay day as the
// number it reads as; either tax taken or computed (taxOnAmount) gives the
// line its sum and the totals row follows.
struct SlipCells {
    int amount = -1;
    int tax = -1;
    int total = -1;
    int payDay = -1;
};

// Cells of a row disabled while another cell of the row holds a value the
// rule names (a date that does not apply to a work type).
struct CellLock {
    int sourceCol = 0;
    std::function<bool(const QString& source)> locks;
    std::vector<int> cols;
};

struct EntryLayout {
    QString caption{};
    std::vector<EntryColumn> columns{};
    int totalsLabelCol = -1;
    QString totalsLabel{};
    QString table{};              // where the columns' fields are stored
    bool slipDelete = false;      // F6 伝票削除 (the slip screens)
    bool passUnusedKeys = false;  // F8, F11, F12 reach the focused control
    int startRows = 300;          // blank rows of header entry
    bool rowCommands = true;      // F2 行挿入, F3 行削除, F4 行追加 (off: captionless and idle)
    bool totalsRow = true;        // the fixed grey totals row
    // A whole table in the grid, without header boxes: the screen loads its
    // rows on opening (openTable), 中止 closes without saving, no 登録.
    bool wholeTable = false;
    bool rowNumbers = false;  // the row headers show 0001, 0002, ... after every row change
    std::vector<CellLock> cellLocks{};
    SlipCells slipCells{};
    // The fields the store's check names in its faults (its FaultFields),
    // each with its column in faultColumns.
    std::span<const char* const> faultFields{};
    std::vector<FaultColumn> faultColumns{};
    FaultShown faultShown = FaultShown::ThenCell;
    int widthTwips = 12000;
    int heightTwips = 7800;
    widgets::Place gridTwips{120, 900, 11700, 5600};
    int barTopTwips = 6800;
};

// The company's consumption-tax rates as a screen computes with them.
struct TaxRates {
    int oldRate = 0;
    int newRate = 0;
    QDate revision;
    int rateAt(int voucherDate) const;                   // yyyymmdd
    double onNet(double amount, int voucherDate) const;  // floor(amount × rate / 100)
};

// A header code box: its name frame and F9's list.
struct HeaderCode {
    widgets::ImBox* box = nullptr;
    widgets::ImFrame3D* name = nullptr;
    EntryPicker picker{};
};

// A second grid of a screen (KJI0001's deductions): one typed column whose
// rule runs on Enter and however a changed cell is left; Enter goes down.
struct SideGrid {
    widgets::Grid* grid = nullptr;
    int col = 0;
    std::function<bool(int row, bool told)> rule{};
    // What a text that is not a number is refused as: the row's name.
    std::function<QString(int row)> name{};
};

class EntryFrame : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit EntryFrame(EntryLayout layout, QWidget* parent = nullptr);
    ~EntryFrame() override;

    const EntryLayout& layout() const { return layout_; }
    widgets::Grid* grid() const { return grid_; }

    bool dataLoaded() const { return dataLoaded_; }
    bool saveSucceeded() const { return saveSucceeded_; }
    int searchKind() const { return searchKind_; }
    int currentRow() const { return currentRow_; }
    int currentCol() const { return currentCol_; }
    // Something the save writes changed since the load.
    bool edited() const { return edited_; }

    // The steps as the keys run them.
    bool save();        // F7 登録; then 中止. SaveSucceeded tells the outcome.
    void cancel();      // F10 中止: back to header entry, nothing saved
    void insertRow();   // F2 行挿入
    void deleteRow();   // F3 行削除
    void appendRow();   // F4 行追加
    void copyAbove();   // F5 複写
    void deleteSlip();  // F6 伝票削除: asked, then the screen's eraseSlip()
    void recalcTotals();

protected:
    // The header boxes in entry order; code boxes offer their list on F9.
    void setHeader(const QList<widgets::ImBox*>& boxes, const QList<HeaderCode>& codes = {});
    // The check of a header box (its lookup and load), run under the
    // "エラー" box: a database error keeps the cursor in the box.
    void setEnterCheck(QWidget* input, std::function<bool()> check);
    void attachSideGrid(SideGrid side);
    // After the screen's header lookup has filled the grid: totals, the
    // grid and F2 .. F7 (F6 only with 伝票削除; F2 .. F4 only with the row
    // commands) and F10 enabled, the cursor on the column of the row,
    // DataLoaded and SuppressKeyUp True.
    void beginEditing(int row, int col = 0);
    // Rows added as 行追加 adds them until the grid holds count rows (a load
    // of more lines than the blank rows).
    void growTo(int count);
    // The opening of a whole table: fill() puts the rows into the grid with
    // the hourglass up, then editing begins on the first cell. A load that
    // fails is told and closes the window: a save from a blank grid would
    // empty the table.
    bool openTable(const std::function<void()>& fill);
    // The grid emptied to its blank rows, fill() putting rows back (it gives
    // how many), then editing as after a load, with the lines counted as
    // edited: what the screen merged in is still to be saved. The cursor
    // goes to `row` (the first the others'-changes box named), or below the
    // rows.
    void refillLines(const std::function<int()>& fill, int row = -1);
    // Marks an edit the grid does not see (deductions, payment method, a
    // date): a user's typing or click in the control counts.
    void trackEdits(QWidget* control);
    void markEdited() { edited_ = dataLoaded_; }
    // The column's declared lookup of the row's code: the name into its
    // name column, or the refusal (told: the message and the cursor held).
    // A database error is thrown.
    bool lookUp(int row, int col, bool told);
    // An empty code cell of a line takes the code 0 and its name, as the
    // line shows once stored (a slip line's tax class: 0 課税).
    void showZeroCode(int row, int col);
    // A refusal of the cell under its rule: told, its message and the cursor
    // held; quiet otherwise. Always false.
    bool refuse(bool told, const QString& messageId, const QString& param = QString());
    // A slip line's tax computed from its amount at the voucher date
    // (yyyymmdd), then its sum (SlipCells).
    void taxOnAmount(int row, int voucherDate);
    // A slip line's sum of amount and tax, and the totals row.
    void lineTotal(int row);
    // What the cell under its rule held when the cursor came to it.
    QString enteredText() const { return entered_.text; }

    // The stored rows the loaded lines stand for, as the store's load
    // fingerprinted them (shell/stored_sets.h); the screen sets it with each
    // load. A save (and the slip delete) compares it, inside its
    // transaction, with storedSet() and writes nothing when they differ.
    // Every save that stores leaves the slip, so the next save compares a
    // print of the next load.
    void setLoadedPrint(const shell::RowsPrint& print) { loadedPrint_ = print; }

    // The screen's tax rates: read when it opens (useTaxRates in the
    // constructor) and, when that failed, again by the next header load,
    // so no tax is ever computed from rates that were never read.
    void useTaxRates();
    const TaxRates& taxRates() const { return rates_; }

    // --- what the screen supplies ---
    // The rule of a cell of a column with a Rule. told (Enter): shows its
    // message and returns false to keep the cursor in the cell; otherwise
    // quiet, its result unused. The frame's own: the column's lookup, a
    // number code written back as the number it reads as, a slip line's tax
    // and pay day (SlipCells). A database error is thrown.
    virtual bool cellRule(int row, int col, bool told);
    // Where Enter goes from a cell whose rule passed: the column table's
    // next (a disabled cell of the row passed over to its own next), unless
    // the screen decides by the row.
    struct Exit {
        int col = -1;
        int rowStep = 0;
    };
    virtual Exit enterExit(int row, int col) const;
    // The line check before a save: the first fault, shown at its cell (a
    // fault naming a field at the layout's column for it). It runs inside
    // the save's transaction, with storeLines after it: it shows nothing. A
    // database error is thrown.
    virtual std::optional<CellFault> checkLines() = 0;
    // The grid a fault names (CellFault::grid): the line grid, or the side grid.
    virtual widgets::Grid* faultGrid(int index) const;
    // The save's database work, inside the save's transaction (it shows
    // nothing); a throw is told in the "エラー" box once it is rolled back.
    virtual void storeLines() = 0;
    // After a save was committed and its progress window has gone: what the
    // screen tells of it.
    virtual void linesStored() {}
    // The stored rows the save replaces, read now by the store's own
    // condition (after checkLines, whose rows it may take); none for a
    // screen whose save replaces no set of rows.
    virtual std::optional<shell::StoredSet> storedSet() { return std::nullopt; }
    // A screen whose store saves by row asks, when a save is refused for
    // rows another computer changed, what to do (shell::SaveOverOthersChanges):
    // othersChanges() reads the rows as stored now and names each beside the
    // screen's; overwriteOthersChanges() takes the rows changed on both as
    // read then, and the save runs again; takeOthersChanges() puts this
    // screen's changes back onto the rows as read then where nobody else
    // touched them and refills the grid with refillLines, F7 then saves.
    virtual bool takesOthersChanges() const { return false; }
    virtual shell::OthersChanges othersChanges() { return {}; }
    virtual void overwriteOthersChanges() {}
    virtual void takeOthersChanges() {}
    // 中止: the header boxes' values, and the focus into the header box the
    // screen goes back to.
    virtual void resetHeader() = 0;
    // The slip delete's database work, asked and shown by the frame.
    virtual void eraseSlip() {}
    // After the frame's steps for a header box getting the focus.
    virtual void headerEntered(widgets::ImBox*) {}
    // After the frame's steps for a grid cell getting the focus.
    virtual void cellEntered(int, int) {}
    // Before 行挿入, 行削除, 行追加 and 複写 (the cell being left is settled
    // first), and after they have changed the lines.
    virtual void rowCommandStarting() {}
    virtual void linesChanged() {}

private:
    enum class AfterSave { Cancel, Stay };
    void buildGrid();
    void setUpFunctionKeys();
    bool saveLines(AfterSave after);
    // How the transactional part of a save ended: each way is told by
    // tellOutcome, after the rollback and the progress window.
    struct Stored {};
    struct SaveFailed {
        QString text;  // the "エラー" box's
    };
    using SaveOutcome = std::variant<Stored, CellFault, LineRefused, shell::ChangedElsewhere, SaveFailed>;
    SaveOutcome storeInTransaction();
    bool tellOutcome(const SaveOutcome& outcome);
    int faultColumn(const CellFault& fault) const;
    void showFault(const CellFault& fault);
    void showRefusedLine(const LineRefused& e);
    // Inside the save's transaction: refuses to write over rows that another
    // screen or computer changed since the load (shell::ChangedElsewhere).
    void requireLoadedRows();
    void onHeaderGotFocus(widgets::ImBox* box);
    void enterHeaderEntry(widgets::ImBox* box);
    void onCellGotFocus(int row, int col);
    void onCellLostFocus(int row, int col);
    void onGridKeyDown(widgets::KeyArgs* key);
    bool pendingChange() const;
    void runQuietRule(int row, int col);
    void commitPendingCell();
    bool runRowCommand(const std::function<void()>& command);
    void search();
    void openPicker(const EntryPicker& picker, shell::PickerTarget* target);
    void restoreEditFocus();
    // The number cells: a text that is not wholly a number is refused.
    bool isNumberCell(const widgets::Grid* g, int col) const;
    QString numberName(const widgets::Grid* g, int row, int col) const;
    bool currentNumberRefused();
    std::optional<CellFault> numberFault();
    void refuseLeftNumber(widgets::Grid* g, int row, int col, const QString& before);
    void writeZeros(int row, int trait);
    void applyCellLocks(int row, int col);
    void numberRows();
    void focusCell(int row, int col);
    bool isHeader(const QWidget* w) const;
    bool readTaxRates();
    const EntryColumn* columnAt(int col) const;

    // The cell the cursor came to, and its text then.
    struct EnteredCell {
        int row = -1;
        int col = -1;
        QString text;
    };

    EntryLayout layout_;
    widgets::Grid* grid_;
    QList<QPointer<widgets::ImBox>> header_;
    QList<HeaderCode> codes_;
    SideGrid side_;
    QString sideEntered_;
    QPointer<QWidget> editFocus_;
    EnteredCell entered_;
    // A number cell left by the mouse or a key: told once the focus has moved.
    widgets::LeftRefusal* numberRefusal_;  // a number cell left holding no number
    std::function<void()> leftNumber_;
    TaxRates rates_;
    bool usesRates_ = false;
    bool ratesRead_ = false;
    bool dataLoaded_ = false;
    bool saveSucceeded_ = true;
    bool suppressKeyUp_ = false;
    int searchKind_ = 0;
    bool searchInGrid_ = false;
    int currentRow_ = 0;
    int currentCol_ = 0;
    bool edited_ = false;
    bool headerSave_ = false;
    shell::RowsPrint loadedPrint_;
};

}  // namespace entry
