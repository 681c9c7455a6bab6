// The grid code master: one code table kept whole in one editable grid.
// The table is loaded ordered by code into at least 100 striped rows; Enter
// checks a cell and moves on; F2/F3/F4/F5 insert, delete, add and copy; F1
// (and the close box) checks every row and, behind the progress window,
// writes in one transaction the codes the grid changed since the load
// (code_rows.h): a code another computer changed meanwhile is refused, and
// every other stored row stays as it is; F10 closes without saving.
//
// A screen is a GridMasterConfig (its column table and a few switches)
// handed to GridMaster, plus overrides of enterCell/cellFocused where its
// columns do more than trim and cut:
//
//     KJM0130::KJM0130() : GridMaster(customerClassConfig()) {}
//
// The row rules sit in plain functions (checkRows, saveTable, loadTable)
// that tests call without a window.
#pragma once

#include "masters/cell_fault.h"
#include "masters/gridmaster/code_rows.h"
#include "platform/widgets/function_keys.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

class QTimer;

namespace masters {

enum class CellKind {
    Number,  // stored as the number of the cell
    Text,    // stored as the text cut to its byte limit
};

// What Enter does to the typed text before the cell's check.
enum class OnEnter {
    Trim,        // blanks at both ends removed
    TrimAndCut,  // and cut to the column's byte limit
    AsTyped,
};

// One column, written by a screen as
//   {header, field, width, typed length, input method, kind,
//    Enter rule, exit row, exit column[, style, enabled]}
struct GridMasterColumn {
    QString header;
    QString field;                              // column of the table; empty: never stored
    int width = 80;                             // grid units (pixels at 96 dpi)
    int maxLength = 0;                          // characters a cell takes while typing
    int imeMode = widgets::ImeMode::NoControl;  // switched to when a cell gets the focus
    CellKind kind = CellKind::Text;
    OnEnter onEnter = OnEnter::Trim;
    int exitRow = 0;   // where a passed Enter goes: rows down ...
    int exitCol = -1;  // ... and the column; -1 keeps the cursor
    int style = widgets::ColStyle::Text;
    bool enabled = true;
    bool nullShowsEmpty = false;  // a Null number loads as "" rather than "0"
};

// Which rows must carry a name.
enum class NameNeeded {
    CodeAboveZero,  // rows whose code reads as a number above 0
    CodeNotEmpty,   // rows whose code cell holds any text at all
};

struct GridMasterConfig {
    QString caption;
    QString table;
    QString codeField;                      // the load order
    std::vector<GridMasterColumn> columns;  // column 0 is the code
    int nameCol = 1;
    QString nameCaption;    // MSG0010's parameter for a code without a name
    qint64 lowestCode = 1;  // lowest code a row may be saved under
    NameNeeded nameNeeded = NameNeeded::CodeAboveZero;
    bool codeCheckOnEnter = true;      // Enter in the code cell refuses an unusable code
    bool rowKeys = true;               // F2 .. F5
    int insertMarkCol = -1;            // check-box column ticked on rows inserted with F2
    bool gridErrorIsRequired = false;  // every error of the grid shows "MSG0010"
    bool imeOffOnLeave = false;        // a cell losing the focus turns the input method off
    int widthTwips = 12000;
    int heightTwips = 8000;
    widgets::Place gridTwips;
    QList<int> buttonLefts;  // the function-key bar; empty: the usual places
    int startRows = 100;
};

// The cells of the grid, row by row.
using GridRows = std::vector<QStringList>;

// The number of a cell: its text read as a decimal number from the front
// ("12ab" 12, "ab" 0, " -3" -3).
double cellNumber(const QString& text);
// A cell value stored into an INTEGER column: the number of the cell, a
// fraction rounded half to even as the engine's conversion does.
qint64 cellInteger(const QString& text);
// A code as it can be stored: the trimmed text all half-width digits.
std::optional<qint64> codeOf(const QString& text);

// A column read as a number: a typed text that is not wholly a number is
// refused however the cell is left, and by the save.
bool isNumberColumn(const GridMasterColumn& column);

// The rows' check, from the top: a number cell holding a text that is not
// wholly a number (shell::kNotANumber), a code without a name, a named row whose
// code is missing, unusable, negative or below the lowest code, and a code
// that stands twice. Every row with a name is saved or refused, never
// dropped; a row without a name and without a usable code is a blank row.
std::optional<CellFault> checkRows(const GridMasterConfig& config, const GridRows& rows);
// The rows checkRows lets through, in grid order.
std::vector<int> recordRows(const GridMasterConfig& config, const GridRows& rows);

// Per row, per column: a text cell's stored value (db::asStored) while the
// user has left it as loaded; invalid for a typed one and for other columns.
using KeptCells = std::vector<QVariantList>;

// How the save finds a code's stored rows: every row whose code field holds
// the code (a Null code is the code 0, as the grid shows it).
CodeTable codeTable(const GridMasterConfig& config);

// Every row of the table, ordered by code, as the cells show them; with
// `stored`, each text column's value as the file holds it; with `codes`,
// what the save compares against (the cells of each code the grid can save
// and the fingerprint of its stored rows), read in the same snapshot.
GridRows loadTable(const GridMasterConfig& config, KeptCells* stored = nullptr, LoadedCodes* codes = nullptr);
// Writes the record rows whose codes changed since the load (`loaded`), in
// one transaction of the default workspace (SaveChangedCodes): a code
// another computer changed meanwhile raises shell::ChangedElsewhere and
// nothing is written; a failure (db::Error) leaves the table as it was.
// Stored rows of the other codes, also those the grid cannot save, stay.
// A text with a kept value goes back as it was stored; a typed one is cut
// to its column's bytes.
void saveTable(const GridMasterConfig& config, const GridRows& rows, const KeptCells& kept,
               const LoadedCodes& loaded);

class GridMaster : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit GridMaster(GridMasterConfig config, QWidget* parent = nullptr);
    ~GridMaster() override;

    widgets::Grid* grid() const { return grid_; }
    const GridMasterConfig& config() const { return config_; }
    GridRows rows() const;
    KeptCells keptCells() const;

    // 終了: checks the rows and writes the changed codes; true when they
    // were written (or none had changed). A refusal or an error has shown
    // its message and left the grid as it was.
    bool save();    // also the store step of F1, the close box and the exit
    void cancel();  // F10: closes, nothing saved, nothing asked

    void insertRow();  // F2
    void deleteRow();  // F3
    void appendRow();  // F4
    void copyAbove();  // F5

    bool saved() const { return saved_; }

protected:
    // Enter in a cell, after the trim and cut of its column and the code
    // check; false refuses (the override has shown its message).
    virtual bool enterCell(int row, int col);
    virtual void cellFocused(int row, int col);

    // Refuses the current cell: the message, the cursor held in the cell.
    void refuseCell(const QString& messageId, const QString& param = QString());

private:
    void onKeyDown(widgets::KeyArgs* key);
    void onCellGotFocus(int row, int col);
    void onCellLostFocus(int row, int col);
    bool checkCodeCell(int row);
    // A number cell holding a text that is not a number: the cursor to it
    // and the refusal; false when it holds a number.
    bool refuseNumberAt(int row, int col);
    void loadRows();
    void goTo(int row, int col);

    GridMasterConfig config_;
    LoadedCodes loaded_;           // what the save compares the grid against
    std::vector<int> textLimits_;  // per column: its TEXT(n) bytes, 0 for none
    widgets::Grid* grid_;
    widgets::LeftRefusal* numberRefusal_;  // a number cell left holding no number
    QPoint refusedCell_;                   // x the column, y the row
    bool saved_ = false;
};

}  // namespace masters
