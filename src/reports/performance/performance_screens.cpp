// The performance screens: the project selection screen in this family's
// places, with the 計算方式 frame where the sheet has a choice of budget.
#include "reports/performance/performance_screens.h"

#include "reports/performance/sheets.h"
#include "shell/menu.h"

namespace reports::performance {

namespace {

// Builds the four screen specs of the performance reports from one recipe. performanceScreen
// starts from the general project selection screen, sets this family's control places and grid
// key, and adds the choice of budget where it is asked for. Each public function keeps its
// finished spec in a function-local static, so the first call builds it and later calls return the
// same object. The spec carries the report made by sheetReport, which is how a screen reaches the
// drawing code of its sheet.
const payments::SelectionPlaces kPlaces{
    .yearFrame = {600, 240, 2220, 795},
    .monthFrame = {2865, 240, 2220, 795},
    .allCodes = {575, 1215, 4515, 330},
    .someCodes = {575, 1620, 4515, 330},
    .print = {3390, 5655, 1095, 735},
    .search = {4530, 5655, 1095, 735},
    .close = {5670, 5655, 1095, 735},
};

ReportScreenSpec performanceScreen(const char* code, const char16_t* caption, const SheetKind& sheet, bool method)
{
    ReportScreenSpec s = payments::selectionScreen(code, caption, payments::SelectionKind::Project, sheetReport(sheet),
                                                   {.gridCheckedFirst = true}, kPlaces);
    // Tab after an accepted code goes on to the next row's code as Enter
    // does; the selection screens keep Tab as the grid's own key.
    s.grid->tabMovesOn = true;
    // The frame starts at 5280, right of the mode buttons, which end at 575 + 4515 = 5090. Its two
    // buttons are named again in the tab order, so a new name has to go into both places.
    if (method) {
        s.options.push_back({.key = "method",
                             .options = {{"opt1(0)", u"当初対比", {120, 240, 1095, 255}},
                                         {"opt1(1)", u"修正対比", {120, 480, 1215, 255}}},
                             .frame = FrameKind::Group,
                             .frameName = "Frame1",
                             .frameCaption = u"計算方式",
                             .framePlace = {5280, 1200, 1455, 855},
                             .mincho = false});
        s.tabOrder = {"cnbNendo", "cdtYM", "optSelect(0)", "optSelect(1)", "opt1(0)", "opt1(1)",
                      "pfgKoji",  "CmdF7", "CmdF12",       "CmdF9",        "CmdPrev"};
    } else {
        // The same order without the opt1 buttons, which do not exist here.
        s.tabOrder = {"cnbNendo", "cdtYM",  "optSelect(0)", "optSelect(1)", "pfgKoji",
                      "CmdF7",    "CmdF12", "CmdF9",        "CmdPrev"};
    }
    return s;
}

}  // namespace

const ReportScreenSpec& paymentPerformanceScreen()
{
    static const ReportScreenSpec spec = performanceScreen("KJP0080", u"支払実績算定表  【 A4用紙 】", paymentSheet(),
                                                           true);
    return spec;
}

const ReportScreenSpec& leadingManagementScreen()
{
    // leadingSheet takes its budget AsStored and has one header text for both methods, so there is
    // nothing to choose.
    static const ReportScreenSpec spec = performanceScreen("KJP0081", u"業績先行管理用  【 A4用紙 】", leadingSheet(),
                                                           false);
    return spec;
}

const ReportScreenSpec& vendorPerformanceScreen()
{
    static const ReportScreenSpec spec = performanceScreen("KJP0082", u"工事別業者支払実績算定表  【 A4用紙 】",
                                                           vendorSheet(), true);
    return spec;
}

const ReportScreenSpec& workTypePerformanceScreen()
{
    static const ReportScreenSpec spec = performanceScreen("KJP0082a", u"工種別業者支払実績算定表  【 A4用紙 】",
                                                           workTypeSheet(), true);
    return spec;
}

}  // namespace reports::performance

// The names registered here are the codes given to performanceScreen above; keep each pair alike.
TAKUCHO_REPORT_SCREEN(KJP0080, reports::performance::paymentPerformanceScreen);
TAKUCHO_REPORT_SCREEN(KJP0081, reports::performance::leadingManagementScreen);
TAKUCHO_REPORT_SCREEN(KJP0082, reports::performance::vendorPerformanceScreen);
TAKUCHO_REPORT_SCREEN(KJP0082a, reports::performance::workTypePerformanceScreen);
