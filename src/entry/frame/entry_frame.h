// The frame of the slip and voucher entry screens: a header of one or two
// boxes, the line grid with its grey totals row, and the function-key bar.
// The frame owns the screen's state (DataLoaded, SaveSucceeded,
// SuppressKeyUp, SearchKind, CurrentRow, CurrentCol), header entry, 終了 and
// the close box with their save first, 中止, the row commands, the totals
// and the grid's focus, click, error and key-up events. A screen is its
// layout (a column table), its header boxes and its store functions:
//
//     using namespace entry::Trait;
//     const entry::EntryLayout kLayout{
//         .caption = u"入金入力"_qs,
//         .columns = {
//             // caption, width, bytes, format, ime, F9 list, traits, copies also
//             {u"工事№"_qs, 70, 0, {}, ImeMode::Off, 1, 0, 1},
//             {u"工事名"_qs, 180, 0, {}, ImeMode::Off, 0, Label},
//             {u"入金額"_qs, 90, 0, u"#,##0"_qs, ImeMode::Off, 0, Zero | Total},
//         },
//         .totalsLabelCol = 1, .totalsLabel = u"【 計 】"_qs,
//     };
//
//     class KJI0070 : public entry::EntryFrame {
//     public:
//         KJI0070() : EntryFrame(kLayout) {
//             cdtYMD = new widgets::ImDate(this);
//             setHeader({cdtYMD});
//             setEnterCheck(cdtYMD, [this] { return loadMonth(); });   // fills, then beginEditing()
//         }
//     protected:
//         bool checkLines() override;        // refuses with its message, cursor on the cell
//         void storeLines() override;        // deposits_store: one ScopedTransaction, throws
//         void resetHeader() override;       // 中止: header values, focus to a header box
//         void search() override;            // F9 by searchKind()
//     };
//
// Saves (登録, 終了, the close box, the main window's exit, a click back into
// the header after an edit) all run the one course of save(): the line
// check, then storeLines() behind the progress window with the "エラー" box
// on a throw, the window taking no input meanwhile.
#pragma once

#include "platform/widgets/function_keys.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace entry {

// What the frame does with a column, as flags.
namespace Trait {
inline constexpr int ZeroOnInsert = 1;   // 行挿入 writes "0" into the new row
inline constexpr int ZeroOnAppend = 2;   // 行追加 writes "0" into the new row
inline constexpr int Zero = ZeroOnInsert | ZeroOnAppend;
inline constexpr int Total = 4;          // summed into the totals row
inline constexpr int Label = 8;          // shown only (a looked-up name), never typed into
inline constexpr int Number = 16;        // right-aligned number without a display format
inline constexpr int NoCopy = 32;        // 複写 leaves it as it is (a line's identity)
}  // namespace Trait

struct EntryColumn {
    QString caption;
    int width = 50;                           // grid units
    int bytes = 0;                            // typing limit in code-page-932 bytes; 0 none
    QString format;                           // display of plain numbers; right-aligns the column
    int ime = widgets::ImeMode::Off;          // input method while a cell of it has the cursor
    int searchKind = 0;                       // F9's list from it (SearchKind); 0: F9 off
    int traits = 0;                           // Trait flags
    int copiesAlso = -1;                      // 複写 in it also copies this column (a name)
};

// Cells of a row disabled while another cell of the row holds a value the
// rule names (a date that does not apply to a work type).
struct CellLock {
    int sourceCol = 0;
    std::function<bool(const QString& source)> locks;
    std::vector<int> cols;
};

struct EntryLayout {
    QString caption;
    std::vector<EntryColumn> columns;
    int totalsLabelCol = -1;
    QString totalsLabel;
    bool slipDelete = false;       // F6 伝票削除 (the slip screens)
    bool passUnusedKeys = false;   // F8, F11, F12 reach the focused control
    int startRows = 300;           // blank rows of header entry
    bool rowCommands = true;       // F2 行挿入, F3 行削除, F4 行追加 (off: captionless and idle)
    bool totalsRow = true;         // the fixed grey totals row
    // A whole table in the grid, without header boxes: the screen loads its
    // rows on opening (openTable), 中止 closes without saving, no 登録.
    bool wholeTable = false;
    bool rowNumbers = false;       // the row headers show 0001, 0002, ... after every row change
    std::vector<CellLock> cellLocks{};
    int widthTwips = 12000;
    int heightTwips = 7800;
    QRect gridTwips{120, 900, 11700, 5600};
    int barTopTwips = 6800;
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
    bool suppressKeyUp() const { return suppressKeyUp_; }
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
    void RecalcTotals();

protected:
    // The header boxes in entry order; code boxes offer their list on F9.
    void setHeader(const QList<widgets::ImBox*>& boxes, const QList<widgets::ImBox*>& codeBoxes = {});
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
    // Marks an edit the grid does not see (deductions, payment method, a
    // date): a user's typing or click in the control counts.
    void trackEdits(QWidget* control);
    void markEdited() { edited_ = dataLoaded_; }
    void setSuppressKeyUp(bool on) { suppressKeyUp_ = on; }
    void setSearchKind(int kind) { searchKind_ = kind; }
    // A slip delete (F6 of the slip screens) after the screen's question:
    // the work behind the progress window with the "エラー" box on a throw,
    // then 中止. False when it failed: the slip stays on the screen.
    bool runSlipDelete(const std::function<void()>& erase);

    // --- what the screen supplies ---
    // The line check before a save; false has told the user and put the
    // cursor where the fault is.
    virtual bool checkLines() = 0;
    // The save's database work; a throw is told in the "エラー" box.
    virtual void storeLines() = 0;
    // 中止: the header boxes' values, and the focus into the header box the
    // screen goes back to.
    virtual void resetHeader() = 0;
    virtual void search() {}        // F9
    virtual void deleteSlip() {}    // F6, with EntryLayout::slipDelete
    // After the frame's steps for a header box getting the focus.
    virtual void headerEntered(widgets::ImBox*) {}
    // After the frame's steps for a grid cell getting the focus.
    virtual void cellEntered(int, int) {}

private:
    enum class AfterSave { Cancel, Stay };
    bool saveLines(AfterSave after);
    void onHeaderGotFocus(widgets::ImBox* box);
    void enterHeaderEntry(widgets::ImBox* box);
    void onCellGotFocus(int row, int col);
    void restoreEditFocus();
    void restripe();
    void writeZeros(int row, int trait);
    void applyCellLocks(int row, int col);
    void numberRows();
    void focusCell(int row, int col);
    bool isHeader(const QWidget* w) const;

    EntryLayout layout_;
    widgets::Grid* grid_;
    QList<QPointer<widgets::ImBox>> header_;
    QList<QPointer<widgets::ImBox>> codeBoxes_;
    QPointer<QWidget> editFocus_;
    bool dataLoaded_ = false;
    bool saveSucceeded_ = true;
    bool suppressKeyUp_ = false;
    int searchKind_ = 0;
    int currentRow_ = 0;
    int currentCol_ = 0;
    bool edited_ = false;
    bool headerSave_ = false;
};

}  // namespace entry
