// The selection-grid report screens of the monthly payment reports: a year
// (project screens) and a month, 一括出力 or 個別出力 with up to ten codes in
// a grid, a search, プレビュー, 印刷 (F7) and 終了 (F12). A screen is its
// description: code, caption, whether it selects projects or vendors, and
// the report it runs; a report is a shell::ReportDescription plus a body
// that draws the whole run into the page document:
//
//     const SelectionScreenSpec& statementScreen()
//     {
//         static const SelectionScreenSpec spec{
//             .code = "KJP0040", .caption = u"支払明細書  【 A4用紙 】",
//             .kind = SelectionKind::Vendor,
//             .report = a4Report("支払明細書", print::Portrait, &writeStatements),
//         };
//         return spec;
//     }
//     class KJP0040 : public SelectionScreen { ... SelectionScreen(statementScreen(), parent) };
//     TAKUCHO_REGISTER_SCREEN(KJP0040);
//
// The body gets the run's year, month, mode and codes; it returns false when
// it drew nothing (the run then shows MSG0070). The screen checks the year,
// the month and the grid's codes, asks the paper question, runs the report
// through shell::RunReport and resets itself afterwards.
#pragma once

#include "platform/widgets/function_keys.h"
#include "reports/monthly/list_printer.h"
#include "shell/report_run.h"

#include <QList>

#include <functional>
#include <optional>

class QPushButton;
class QRadioButton;

namespace print {
class PageDocument;
}
namespace widgets {
class Grid;
class ImDate;
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace reports::payments {

enum class SelectionKind {
    Project,   // pfgKoji: KOJI_MST by KOJICD, the year box, the project picker
    Vendor,    // pfgGyos: GYOS_MST by GYOSCD, the vendor search dialog
};

// What a run takes from the screen.
struct SelectionRun {
    int year = 0;                // cnbNendo (project screens)
    monthly::Month month;        // cdtYM
    bool batch = true;           // 一括出力; else 個別出力
    // 個別出力: the code column's values of rows 0 to 9 in grid order, the
    // rows whose value is 0 (empty or not a number) left out.
    QList<double> codes;
};

// Draws the run into the document (started by the run); false: nothing drawn.
using SelectionBody = std::function<bool(const SelectionRun& run, print::PageDocument& vp)>;

struct SelectionReport {
    shell::ReportDescription description;   // preview caption, paper, orientation, border
    SelectionBody body;
    // The preview window's caption when it depends on the run; none: the
    // description's.
    std::function<QString(const SelectionRun& run)> previewCaption;
};

// The report of an A4 screen: its preview caption, the paper question's
// "Ａ４用紙", portrait or landscape, TableBorder 1 at the start.
SelectionReport a4Report(const QString& previewCaption, int orientation, SelectionBody body,
                         std::function<QString(const SelectionRun& run)> runCaption = {});

struct SelectionScreenSpec {
    const char* code;          // "KJP0050"
    const char16_t* caption;   // "支払調書「表紙」  【 A4用紙 】"
    SelectionKind kind;
    SelectionReport report;
    // The grid is checked before the paper question (in 個別出力 only), the
    // year and month messages carry "年度" / "指定年月", the mode is kept
    // after a run, and the search is off while the year or month box has
    // the focus.
    bool checksBeforeQuestion = false;
};

// The name of a code on file (KOJINM of a project, GYOSNAME of a vendor),
// or none when the code is not on file. Database errors raise db::Error.
std::optional<QString> lookUpSelectionCode(SelectionKind kind, double code);

class SelectionScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit SelectionScreen(const SelectionScreenSpec& spec, QWidget* parent = nullptr);
    ~SelectionScreen() override;

    const SelectionScreenSpec& spec() const { return spec_; }
    bool isProjectScreen() const { return spec_.kind == SelectionKind::Project; }
    bool individualMode() const;

    // プレビュー (true) and 印刷 (false).
    void RunReport(bool preview);
    // Every code on file and none repeated; shows its messages and puts the
    // cursor on the offending cell.
    bool CheckGridCodes();
    // 検索 (CmdF9, and F9 on the project screens).
    void search();
    // The run the screen would start now.
    SelectionRun currentRun() const;

    widgets::ImFrame3D* cfrNendo = nullptr;   // project screens only
    widgets::ImNumber* cnbNendo = nullptr;
    widgets::ImFrame3D* cfrYM = nullptr;
    widgets::ImDate* cdtYM = nullptr;
    QRadioButton* optSelect0 = nullptr;       // 一括出力
    QRadioButton* optSelect1 = nullptr;       // 個別出力
    widgets::Grid* grid = nullptr;            // pfgKoji or pfgGyos
    QPushButton* CmdPrev = nullptr;
    QPushButton* CmdF7 = nullptr;
    QPushButton* CmdF9 = nullptr;
    QPushButton* CmdF12 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class PickTarget;
    void chooseMode(int index);
    void cellFocus(int row, int col);
    void gridKeyDown(widgets::KeyArgs* key);
    void codeEntry();
    bool yearMissing(const QString& param);
    bool monthMissing(const QString& param);
    void reset();
    void closeOwnPicker();
    void fillRows();
    QWidget* homeInput() const;

    const SelectionScreenSpec& spec_;
    int curRow_ = 0;
    int curCol_ = 0;
    bool searchReady_ = false;
    bool holdCell_ = true;
    int generation_ = 0;   // the grid's rows as filled; a pick for older rows is dropped
};

}  // namespace reports::payments
