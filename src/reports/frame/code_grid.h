// The code grid of the report screens: a few rows of codes, each looked up
// in its master as it is entered (its name beside it, a code not on file or
// one that stands in another row refused, the cursor held in the cell and
// the key release dropped), a picker for the current row, and the check of
// every row before a run. A screen gives its grid as data (CodeGridSpec);
// the rules live here once.
#pragma once

#include "platform/widgets/units.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPushButton;

namespace widgets {
class Grid;
struct KeyArgs;
}  // namespace widgets

namespace reports {

// The master a code is looked up in, and the name shown beside it.
enum class CodeTable {
    Projects,          // shell::master::Koji, its short name
    Vendors,           // shell::master::Gyos, its full name
    VendorShortNames,  // shell::master::Gyos, its short name
    Customers,         // shell::master::Kkya (letter case aside)
    CustomerClasses,   // shell::master::Kbun
};

// How two rows' codes are compared, and which codes count.
enum class CodeCompare {
    ByValue,  // the leading number of the text; 0 is no code
    ByText,   // the text as stored; an empty text is no code
};

// What the search offers for the current row.
enum class PickerList {
    ProjectsOfYear,  // the year box's projects (every project below 1), newest first
    AllProjects,
    ProjectsByCompletion,
    Vendors,
    VendorSearch,  // the vendor search dialog, then the picker
    Customers,
    CustomerClasses,
};

struct GridColumn {
    const char16_t* caption = u"";
    int width = 0;                 // grid units
    const char16_t* format = u"";  // the display format of a number
    int maxLength = 0;             // characters; 0 none
    bool alignRight = false;
};

struct CodeGridSpec {
    const char* name;  // "pfgKoji"
    widgets::Place place;
    CodeTable table;
    const char16_t* codeCaption;  // MSG0060 / MSG0130's parameter, "工事№"
    int rowHeaderWidth;
    GridColumn codeColumn;
    GridColumn nameColumn;
    std::optional<GridColumn> extraColumn;  // a third column typed into (a floor area)
    PickerList picker;
    const char16_t* pickerCaption;  // "工事検索"; the vendor search titles its own
    int rows = 10;
    CodeCompare compare = CodeCompare::ByValue;
    bool trim = true;                 // the typed code written back trimmed
    bool negativeLookedUp = true;     // by value: a code below 0 is looked up, else the row emptied
    bool tabMovesOn = false;          // Tab after a good entry goes where Enter goes
    bool upLeavesFirstRow = false;    // Up in the first row goes back to the last condition box
    bool duplicatesAtRun = true;      // the check before a run refuses a repeated code too
    bool batchDisablesSearch = true;  // choosing all codes turns the search off
    // By text: the code is looked up as the number its text reads as ("07"
    // finds 7) and stays as typed; a text that is no number is not on file.
    bool numberKey = false;
    // The third column is the floor area: a code entered fills it with its
    // completion group's, and a row with a code refuses an area of 0.
    bool floorArea = false;
    bool checkedBeforeRun = true;  // the whole list is checked before a run
};

// The name of a code on file, or none. By text the stored code comes back
// too (it may differ in letter case). Database errors raise db::Error.
struct CodeOnFile {
    QString code;
    QString name;
};
std::optional<CodeOnFile> lookUpCode(CodeTable table, const QString& code);
std::optional<CodeOnFile> lookUpCode(CodeTable table, double code);

class CodeGrid : public QObject {
    Q_OBJECT
public:
    // `search`: the screen's 検索 button; `pickerYear` gives the year box's
    // value for a list of the year's projects; `upTarget` where Up in the
    // first row goes.
    CodeGrid(const CodeGridSpec& spec, QWidget* screen, QPushButton* search, std::function<int()> pickerYear,
             std::function<QWidget*()> upTarget);
    ~CodeGrid() override;

    const CodeGridSpec& spec() const { return spec_; }
    widgets::Grid* grid() const { return grid_; }

    // The codes of the rows in order, those that are no code left out.
    QList<double> values() const;
    QStringList texts() const;
    // The third column's values of the rows that values() gives, in order.
    QList<double> extraValues() const;
    // Every code on file and, where the screen asks it, none repeated: shows
    // its message and puts the cursor on the row that failed.
    bool checkAll();
    // Empty rows again, their numbers in the row heads; a pick still open
    // for the old rows goes nowhere.
    void reset();
    // The picker for the row that last had the focus, once a code cell has had it.
    void search();
    void closeOwnPicker();
    void setEnabled(bool on);

private:
    class PickTarget;
    void fillRows();
    void cellFocus(int row, int col);
    void keyDown(widgets::KeyArgs* key);
    bool isNoCode(const QString& text) const;
    bool sameCode(int row, const QString& text) const;
    bool entry();
    bool areaEntry();
    void fillFloorArea(int row, double code);
    void putCursor(int row, int col = 0);

    const CodeGridSpec& spec_;
    widgets::Grid* grid_;
    QPointer<QPushButton> search_;
    std::function<int()> pickerYear_;
    std::function<QWidget*()> upTarget_;
    int curRow_ = 0;
    int curCol_ = 0;
    bool searchReady_ = false;
    int generation_ = 0;  // the rows as filled; a pick for older rows is dropped
};

}  // namespace reports
