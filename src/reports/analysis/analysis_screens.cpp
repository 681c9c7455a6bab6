// The analysis screens' table and the layout of each family.
#include "reports/analysis/analysis_screens.h"

#include "reports/ledgers/ledger_screens.h"
#include "shell/shared.h"

#include <QtGlobal>

#include <array>
#include <cstring>

namespace reports::analysis {

namespace {

// Builds the specifications of the analysis screens from one table. analysisScreen finds the row
// by its code and hands it to the builder of its family. Year-and-month screens get their reports
// through check boxes, while the other families take the first report as their document. Within a
// family, screens differ by optional row fields or by a comparison of the code. Controls are tied
// together by name, so a name in a tab order or a flag must match the one given to the box, grid
// or option.
enum class Family { YearMonth, Projects, Vendors, MonthRange };

// The fields up to paper are set in each row; the others have defaults, and a null pointer means
// the screen has no such part. Designated initialisers must follow the order of declaration, so
// moving a field here means moving it in the rows.
struct ScreenRow {
    const char* code;
    Family family;
    const char16_t* caption;
    int height, width;
    print::Paper paper;
    const char16_t* monthCaption = nullptr;     // cfrYM
    // checks, progress and the reports passed to analysisScreen belong together by index.
    std::array<const char16_t*, 2> checks{};    // ChkOption(0), ChkOption(1)
    std::array<const char16_t*, 2> progress{};  // the window caption while each runs
    bool secondByGroup = false;                 // ChkOption(1) once per group 1 to 9
    // Also decides the layout in projectScreen: a project screen with a file gets the sort options
    // and the CSV frame. monthRangeScreen uses it without a test, so its rows must set it.
    const char16_t* csvFile = nullptr;          // the CSV option's default file
    const char16_t* allCodes = nullptr;         // Option1, all codes
    bool vendors = false;                       // the grid's codes are vendors
};

constexpr print::Paper kA4 = print::Paper(print::PaperKind::A4, print::Landscape);
constexpr print::Paper kB4 = print::Paper(print::PaperKind::B4, print::Landscape);

// A static inside a function is built at the first call, so screens may be asked for while other
// static objects are still being set up. rowOf hands out references into this vector, which stay
// valid because it is const and lives to the end of the program.
const std::vector<ScreenRow>& screenRows()
{
    using enum Family;
    static const std::vector<ScreenRow> rows{
        {.code = "KJP0090",
         .family = Projects,
         .caption = u"工事別支払見積科目明細  【 A4用紙 】 ",
         .height = 8160,
         .width = 7000,
         .paper = kA4,
         .csvFile = u"MEISAI.CSV"},
        {.code = "KJP0190",
         .family = Projects,
         .caption = u"工事別支払財務科目明細  【 A4用紙 】",
         .height = 5700,
         .width = 7000,
         .paper = kA4},
        {.code = "KJP0210",
         .family = Projects,
         .caption = u"完成工事実績算定  【 A4用紙 】",
         .height = 5700,
         .width = 7000,
         .paper = kA4},
        {.code = "KJP0120",
         .family = YearMonth,
         .caption = u"完成工事入金明細表  【 B4用紙 】",
         .height = 5820,
         .width = 5820,
         .paper = kB4,
         .monthCaption = u"出力完成年月.",
         .checks = {u"工種別集計", u"顧客別集計"}},
        {.code = "KJP0130",
         .family = YearMonth,
         .caption = u"月別「入金明細」  【 B4用紙 】",
         .height = 5820,
         .width = 5820,
         .paper = kB4,
         .monthCaption = u"出力対象年月.",
         .checks = {u"入金明細表（完成工事）", u"入金明細表（未完成工事）"}},
        {.code = "KJP0200",
         .family = YearMonth,
         .caption = u"完成工事支払集計  【 B4用紙 】",
         .height = 5820,
         .width = 5820,
         .paper = kB4,
         .monthCaption = u"出力対象年月.",
         .checks = {u"完成工事支払累計", u"完成工事経費内訳累計"},
         .progress = {u"完成工事支払累計を計算中です。しばらくお待ちください。",
                      u"完成工事経費内訳累計のグループ%1を計算中です。しばらくお待ちください。"},
         .secondByGroup = true},
        {.code = "KJP0260",
         .family = YearMonth,
         .caption = u"財務大科目集計  【 A4用紙 】",
         .height = 5820,
         .width = 5820,
         .paper = print::Paper(print::PaperKind::A4),
         .monthCaption = u"出力対象年月.",
         .checks = {u"財務大科目集計（月別）", u"財務大科目集計（累計）"}},
        {.code = "KJP0280",
         .family = Vendors,
         .caption = u"指定業者支払集計  【 B4用紙 】",
         .height = 7000,
         .width = 7000,
         .paper = kB4,
         .monthCaption = u"出力対象年月(～まで）",
         .vendors = true},
        {.code = "KJP0300",
         .family = MonthRange,
         .caption = u"仕入帳  【 A4用紙 】",
         .height = 7875,
         .width = 7365,
         .paper = print::Paper(print::PaperKind::A4, print::Landscape, true),
         .csvFile = u"SIIRE.CSV",
         .allCodes = u"全ての仕入先",
         .vendors = true},
        {.code = "KJP0310",
         .family = MonthRange,
         .caption = u"工事別支払明細台帳  【 B4用紙 】",
         .height = 7875,
         .width = 7365,
         .paper = print::Paper(print::PaperKind::B4, print::Landscape, true),
         .csvFile = u"KMEISAI.CSV",
         .allCodes = u"全ての工事"},
    };
    return rows;
}

// Compares the text, not the pointers, as equal literals need not share an address. An unknown
// code is a programming error: qFatal ends the program, so nothing is returned after it.
const ScreenRow& rowOf(const char* code)
{
    for (const ScreenRow& row : screenRows())
        if (std::strcmp(row.code, code) == 0)
            return row;
    qFatal("no analysis screen %s", code);
}

// ﾌﾟﾚﾋﾞｭｰ, 印刷, 検索 and 終了 in one row.
std::vector<ButtonPlace> fourButtons(int left, int top, int width, int step)
{
    // With left 360, width 1440 and step 1560 the buttons start at 360, 1920, 3480 and 5040, with
    // gaps of 120, and the last ends at 6480. A step below the width would make them overlap.
    return {{Button::Preview, {left, top, width, 735}},
            {Button::Print, {left + step, top, width, 735}},
            {Button::Search, {left + 2 * step, top, width, 735}},
            {Button::Close, {left + 3 * step, top, width, 735}}};
}

// The project grid of family B; with the floor-area column on KJP0210.
CodeGridSpec projectGrid(bool floorArea, const widgets::Place& place)
{
    // With the floor area, the code and name columns give up 5 and 20 of their width towards the
    // extra column of 80, and the search lists projects by completion.
    CodeGridSpec grid{
        .name = "pfgKoji",
        .place = place,
        .table = CodeTable::Projects,
        .codeCaption = u"工事№",
        .rowHeaderWidth = 20,
        .codeColumn = {u"工事№", floorArea ? 95 : 100, u"######0.00", 10},
        .nameColumn = {u"工事名", floorArea ? 250 : 270},
        .picker = floorArea ? PickerList::ProjectsByCompletion : PickerList::AllProjects,
        .pickerCaption = u"工事検索",
        .tabMovesOn = true,
    };
    // The column and the flag are set together, so the grid does not get one without the other.
    if (floorArea) {
        grid.extraColumn = GridColumn{u"延面積㎡", 80, u"#####0.0", 8};
        grid.floorArea = true;
    }
    return grid;
}

// The grid of families C and D: codes compared by their text as typed,
// looked up as numbers, and not checked again before a run.
CodeGridSpec textGrid(bool vendors, const widgets::Place& place)
{
    // The vendors flag switches table, captions, columns and search list together, so that a code
    // picked in the search is of the kind the grid looks up. The control keeps the name pfgGyos
    // for projects too, and the tab orders rely on it.
    return {
        .name = "pfgGyos",
        .place = place,
        .table = vendors ? CodeTable::VendorShortNames : CodeTable::Projects,
        .codeCaption = vendors ? u"業者№" : u"工事№",
        .rowHeaderWidth = 30,
        .codeColumn = vendors ? GridColumn{u"業者№", 60, u"", 7} : GridColumn{u"工事№", 120},
        .nameColumn = {vendors ? u"業者名" : u"工事名", 300},
        .picker = vendors ? PickerList::Vendors : PickerList::AllProjects,
        .pickerCaption = vendors ? u"業者検索" : u"工事検索",
        .compare = CodeCompare::ByText,
        .trim = false,
        .tabMovesOn = true,
        .numberKey = true,
        .checkedBeforeRun = false,
    };
}

// A function, not a fixed text, because the export folder is read when the screen loads. The file
// name is joined straight on, with no separator added here.
QString meisaiNote()
{
    return QStringLiteral("同時に\n") + shell::shared().ExportFolder + QStringLiteral("MEISAI.CSV\nに出力します。");
}

// The row's caption, size and paper.
ReportScreenSpec screenOf(const ScreenRow& row)
{
    return {.code = row.code, .caption = row.caption, .width = row.width, .height = row.height, .paper = row.paper};
}

// Builds on ledgerScreen, giving it one check box for each report. The paper and month caption
// come from the row.
ReportScreenSpec yearMonthScreen(const ScreenRow& row, const std::vector<ReportProcedure>& reports)
{
    std::vector<LedgerBox> boxes;
    // Stops at two boxes, the size of the row's arrays, or earlier when fewer reports are passed.
    // Just the second box can run once per group.
    for (int i = 0; i < 2 && i < int(reports.size()); ++i)
        boxes.push_back({i, row.checks[i], reports[i], row.progress[i], i == 1 && row.secondByGroup});
    ReportScreenSpec spec = ledgerScreen(row.code, row.caption, boxes, {}, row.paper, row.monthCaption);
    // This screen's check box frame has its own name. The line counts on ledgerScreen having set
    // checks.
    if (std::strcmp(row.code, "KJP0200") == 0)
        spec.checks->name = "ImFrame3D1";
    return spec;
}

// Serves three layouts, told apart by the CSV file for KJP0090 and by the code for the other two.
// Each places its parts from top to bottom, so a change of one height moves what stands below it.
ReportScreenSpec projectScreen(const ScreenRow& row)
{
    const bool costItems = row.csvFile != nullptr;  // KJP0090
    const bool floorArea = std::strcmp(row.code, "KJP0210") == 0;
    const bool meisai = std::strcmp(row.code, "KJP0190") == 0;
    const widgets::Place message = floorArea ? widgets::Place{150, 240, 6700, 375}
                                             : widgets::Place{360, costItems ? 180 : 150, 6200, 300};
    ReportScreenSpec spec = screenOf(row);
    spec.labels = {{"lblMessage", u"出力対象工事を指定してください。  （最大１０件まで）", message}};
    // The grid ends at 4080 on KJP0210, at 3360 on KJP0190 and at 3900 on KJP0090, which leaves
    // room for the buttons, the note or the option frame that follows.
    spec.grid = projectGrid(floorArea, floorArea ? widgets::Place{150, 720, 6720, 3360}
                                       : meisai  ? widgets::Place{360, 480, 6200, 2880}
                                                 : widgets::Place{360, 540, 6200, 3360});
    // The buttons are 735 high, so on KJP0090 they end at 7575, within the window height of 8160.
    spec.buttons = fourButtons(360, floorArea ? 4320 : meisai ? 4440 : 6840, 1440, 1560);
    // One list serves all three screens, though the opt1 buttons exist on KJP0090 alone.
    spec.tabOrder = {"pfgKoji", "opt1(0)", "opt1(1)", "Option3", "Option4", "txtPath",
                     "cmdPath", "CmdPrev", "CmdF7",   "CmdF9",   "CmdF12"};
    // The codes are checked before the paper question; KJP0210 starts
    // afresh even when the print is declined.
    spec.flags = {.gridCheckedFirst = true, .declineResetsGrid = floorArea};
    // The note fills the space between grid and buttons, from 3450 to 4230. Its text is empty here
    // and comes from meisaiNote at load.
    if (meisai)
        spec.labels.push_back({.name = "lblMsg",
                               .text = u"",
                               .place = {360, 3450, 6200, 780},
                               .note = true,
                               .noteColor = 0xC0FFFF,
                               .atLoad = &meisaiNote});
    // The sort frame runs from 4020 to 4800 and the CSV frame from 4920 to 6420, above the buttons
    // at 6840. The places of the two options count from the corner of their frame.
    if (costItems) {
        spec.options = {{.key = "order",
                         .options = {{"opt1(0)", u"業者順", {480, 360, 1800, 300}},
                                     {"opt1(1)", u"見積CD順", {2640, 360, 1800, 300}}},
                         .frame = FrameKind::Panel,
                         .frameName = "Frame1",
                         .frameCaption = u"出力順序",
                         .framePlace = {360, 4020, 6200, 780}}};
        // The places are given by position, frame first, so their order must stay that of
        // CsvOption's members.
        spec.csv = CsvOption{row.csvFile,           {360, 4920, 6200, 1500},
                             {480, 360, 1600, 300}, {2640, 360, 1800, 300},
                             {480, 720, 5600, 270}, {480, 1020, 5060, 345},
                             {5580, 1020, 450, 345}};
    }
    return spec;
}

// Year and month stand in two frames side by side: the first ends at 2790, the second starts at
// 2940.
ReportScreenSpec vendorScreen(const ScreenRow& row)
{
    ReportScreenSpec spec = screenOf(row);
    spec.boxes = {{"cfrNendo",
                   u"出力対象年度.",
                   {570, 240, 2220, 795},
                   {{"cnbNendo", BoxKind::Year, {900, 360, 1155, 345}, BoxStart::SavedYear, EnterRule::MovesOn}}},
                  {"cfrYM",
                   row.monthCaption,
                   {2940, 240, 2700, 795},
                   {{"cdtYM", BoxKind::Month, {900, 360, 1155, 345}, BoxStart::SavedMonth, EnterRule::MovesOn}}}};
    // Always a vendor grid, by the family and not by the row's vendors flag.
    spec.grid = textGrid(true, {570, 1200, 5880, 3900});
    spec.buttons = fourButtons(360, 5400, 1440, 1560);
    // 検索 is the button alone.
    spec.searchKey = widgets::KeyMapping::PassOn;
    spec.tabOrder = {"cnbNendo", "cdtYM", "pfgGyos", "CmdPrev", "CmdF7", "CmdF9", "CmdF12"};
    // The grid keeps its codes after a run, and cdtYM must be the name of the month box above.
    spec.flags = {.resetsGrid = false, .searchOffAtLoad = true, .homeAfterRun = "cdtYM"};
    return spec;
}

// Shared by the vendor and the project screen of this family: row.vendors chooses the grid,
// row.allCodes the text of the first option.
ReportScreenSpec monthRangeScreen(const ScreenRow& row)
{
    ReportScreenSpec spec = screenOf(row);
    spec.boxes = {
        {"cfrYM",
         u"出力対象年月",
         {300, 240, 3960, 1095},
         {{"cdtYM(0)", BoxKind::Month, {240, 480, 1155, 345}, BoxStart::SavedMonth, EnterRule::MovesOn},
          {"cdtYM(1)", BoxKind::LastMonth, {1800, 480, 1155, 345}, BoxStart::SavedMonth, EnterRule::MovesOn}}}};
    spec.options = {
        {.key = "selection",
         .options = {{"Option1", row.allCodes, {240, 330, 2200, 300}}, {"Option2", u"指定", {240, 690, 2200, 300}}},
         .role = OptionRole::Selection,
         .frame = FrameKind::Panel,
         .frameName = "Frame1",
         .frameCaption = u"出力選択",
         .framePlace = {4440, 240, 2640, 1095}}};
    // The project grid is 900 wider than the vendor grid. Both end at 4770, above the CSV frame at
    // 4890.
    spec.grid = textGrid(row.vendors, {300, 1440, row.vendors ? 5880 : 6780, 3330});
    spec.csv = CsvOption{row.csvFile,           {300, 4890, 6780, 1500}, {480, 360, 1600, 300}, {2640, 360, 1800, 300},
                         {480, 720, 6000, 270}, {480, 1020, 5640, 345},  {6180, 1020, 450, 345}};
    // Centres the row of buttons: it runs from 622 to 6742 in a window 7365 wide, leaving 623 on
    // the right.
    spec.buttons = fourButtons(622, 6600, 1440, 1560);
    spec.searchKey = widgets::KeyMapping::PassOn;
    spec.tabOrder = {"cdtYM(0)", "cdtYM(1)", "Option1", "Option2", "pfgGyos", "Option3", "Option4",
                     "txtPath",  "cmdPath",  "CmdPrev", "CmdF7",   "CmdF9",   "CmdF12"};
    // Options, grid and path stay as they were for the next run.
    spec.flags = {.resetsGrid = false, .searchOffAtLoad = true};
    return spec;
}

}  // namespace

// The code must be one of the table's.
ReportScreenSpec analysisScreen(const char* code, const std::vector<ReportProcedure>& reports)
{
    const ScreenRow& row = rowOf(code);
    // Returns early because these reports already sit in the check boxes; adding one as a document
    // below would list it twice.
    if (row.family == Family::YearMonth)
        return yearMonthScreen(row, reports);
    ReportScreenSpec spec = row.family == Family::Projects  ? projectScreen(row)
                            : row.family == Family::Vendors ? vendorScreen(row)
                                                            : monthRangeScreen(row);
    // Takes the first report and ignores further ones; with none the screen is built without a
    // document.
    if (!reports.empty())
        spec.documents.push_back({.report = reports.front()});
    return spec;
}

}  // namespace reports::analysis
