// The frame of the project list screens: a grid of projects, optionally
// under a year box, with its column table, the order Enter walks the
// columns, the code searches of the columns, the rules shared by the lists
// (code lookups with their names, the contract amount's tax and budget,
// names cut to their bytes), the check of an edited cell when it is left by
// any key or the mouse, and the closing step: 終了 and the close box store
// the list (behind the progress window, in one transaction) and keep the
// window open when that fails.
//
// A screen is its columns, its rules (enterRule) and its store functions.
#pragma once

#include "masters/gridmaster/gridmaster.h"
#include "platform/widgets/function_keys.h"
#include "platform/widgets/grid.h"
#include "shell/master_tables.h"
#include "shell/pickerlists.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStatusBar;

namespace widgets {
class ImNumber;
class ImFrame3D;
}  // namespace widgets

namespace projects {

using masters::CellFault;

struct ListColumn {
    QString header;
    int width = 80;
    int style = widgets::ColStyle::Text;
    int maxLength = 0;
    widgets::LengthUnit unit = widgets::LengthUnit::Characters;
    QString format;
    int ime = widgets::ImeMode::Off;  // while a cell of the column has the cursor
    bool number = false;              // right-aligned amounts
};

// What 検索 offers in a column: the master's list, its pick into the name column.
struct ListPick {
    const shell::MasterTable* master;
    int nameCol;
    QString caption;
};

class ProjectListScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    ~ProjectListScreen() override;

    widgets::Grid* grid() const { return pfgKouji; }
    widgets::ImNumber* yearBox() const { return cnbYear; }
    bool listLoaded() const { return loaded_; }  // YearLoaded
    bool mayClose() const { return mayClose_; }

    void exitScreen();      // 終了
    virtual void cancel();  // 中止
    void search();          // 検索

    widgets::Grid* pfgKouji;
    QStatusBar* stbMessage;
    widgets::ImNumber* cnbYear = nullptr;
    widgets::ImFrame3D* cfrYear = nullptr;

protected:
    ProjectListScreen(const QString& caption, QWidget* parent);

    // --- the description ---
    void setColumns(const std::vector<ListColumn>& columns);
    // The entry columns in Enter's order; Enter in the last goes to the
    // first of the next row.
    void setEnterOrder(const QList<int>& order);
    void setPick(int codeCol, ListPick pick);
    // Columns whose typed text Enter trims before the rule.
    void setTrimmedColumns(const QList<int>& cols) { trimmed_ = cols; }
    // Columns read as numbers beside the amounts and the formatted codes
    // (codes without a format, the year): a typed text that is not wholly a
    // number is refused however the cell is left, and by the save.
    void setNumberColumns(const QList<int>& cols);
    // A year box in its frame; the list is cleared each time it gets the
    // focus and loaded by Enter, Tab or Down.
    void addYearBox(int frameLeft, int frameTop, int frameWidth, int frameHeight, int boxLeft, int boxTop,
                    int boxWidth);
    void setStartRows(int rows) { startRows_ = rows; }
    // The status bar along the bottom of the window, once it has its size.
    void placeStatusBar();

    // --- the screen's steps ---
    // Enter in a cell (or an edited cell left): false refuses; the rule has
    // shown its message through refuse().
    virtual bool enterRule(int row, int col) = 0;
    // Loads the year the box holds; true when a list is in the grid.
    virtual bool loadYear() { return false; }
    // Checks and stores the list; true when stored or nothing was to be.
    virtual bool store() = 0;
    virtual void cellEntered(int, int) {}
    // The year box has the focus: the grid is back to its blank rows.
    virtual void listCleared() {}

    // --- shared rules ---
    void refuse(const QString& messageId, const QString& param);
    // A code cell and its name cell: an empty code empties the name (or
    // keeps it) and passes; a code on file shows its name; one not on file
    // is refused with MSG0060 and the parameter, the name emptied or kept.
    enum class EmptyCode { ClearsName, KeepsName, Refused };
    bool lookupRule(int row, int codeCol, int nameCol, const shell::MasterTable& master, const QString& param,
                    EmptyCode empty, bool clearNameWhenMissing);
    // The contract amount: 0 or less sets the tax to 0; a changed amount
    // computes the tax at the new rate and, while it is 0, the budget.
    void amountRule(int row, int amountCol, int taxCol, int budgetCol);
    // A name cut to its bytes; copied into the full name cell while that is empty.
    void nameRule(int row, int col, int bytes, int copyToCol = -1);

    // Loading: the grid emptied and given the start rows, then rows for a list.
    void resetRows();
    void ensureRows(int count);
    void appendBlankRow();
    void finishLoad(int firstBlankRow, int focusCol);
    void setLoaded(bool loaded) { loaded_ = loaded; }

    // The save: the check's refusal shown with its cell, or the work run
    // behind the progress window; false when refused or failed.
    void showRefusal(const CellFault& refusal);
    bool runSave(const std::function<void()>& work);
    void goTo(int row, int col);

    int newRate() const { return newRate_; }
    double amountAtEntry() const { return amountAtEntry_; }
    void setAmountColumn(int col) { amountCol_ = col; }

    void closeEvent(QCloseEvent* event) override;
    // Closes without storing (中止 of a list without a year box).
    void closeUnsaved();

private:
    bool isNumberCol(int col) const;
    // A number cell's text kept (its grouping commas dropped), or false for
    // a text that is not a number, which refuseNumber tells.
    bool takesNumber(int row, int col);
    void refuseNumber(int row, int col);
    bool storeList();
    void onKeyDown(widgets::KeyArgs* key);
    void onCellGotFocus(int row, int col);
    void onCellLostFocus(int row, int col);
    void checkLeftCell(int row, int col, double amountAtEntry);
    bool runRule(int row, int col);
    void setExitAfter(int row, int col);
    void yearBoxEntered();
    void yearBoxKey(widgets::KeyArgs* key);

    std::vector<ListColumn> columns_;
    QList<int> order_;
    QHash<int, ListPick> picks_;
    QList<int> trimmed_;
    QList<int> numberCols_;
    int startRows_ = 100;
    int newRate_ = 0;
    int curRow_ = 0;
    int curCol_ = 0;
    int amountCol_ = -1;
    double amountAtEntry_ = 0;
    QString textAtEntry_;
    bool loaded_ = false;
    bool mayClose_ = true;
    bool closing_ = false;
    bool inRule_ = false;
    bool saving_ = false;
};

}  // namespace projects
