// KJP0070's description and its menu registration.
#include "reports/payments/orders_execution_screen.h"

#include "reports/payments/orders_execution.h"
#include "shell/menu.h"

namespace reports::payments {

namespace {

// Wires KJP0070 to its drawing routine. The registered screen spec holds the selection report,
// which points at writeRun as its body; a run then resolves its projects, by year for a batch or
// from the codes entered, and hands them on with the month and the current time.
bool writeRun(const SelectionRun& run, print::PageDocument& vp)
{
    const QList<ProjectHead> projects = run.batch ? yearProjects(run.year) : chosenProjects(run.year, run.codes);
    return writeOrdersExecution(vp, projects, run.month, QDateTime::currentDateTime());
}

}  // namespace

const SelectionReport& ordersExecutionSelection()
{
    static const SelectionReport report{.description = ordersExecutionReport(),
                                        .body = &writeRun,
                                        .previewCaption = {}};
    return report;
}

const ReportScreenSpec& ordersExecutionScreen()
{
    // Built once, on the first call, so the reference returned stays valid for the life of the
    // program and the tab order is set before a caller sees the spec.
    static const ReportScreenSpec spec = [] {
        ReportScreenSpec s = selectionScreen(
            "KJP0070", u"注文額実行明細  【 A4用紙 】", SelectionKind::Project, ordersExecutionSelection(),
            {.gridCheckedFirst = true, .keepsMode = true, .searchOffInBoxes = true, .namesMissingBox = true});
        // 終了 comes before 検索 in the tab order here.
        s.tabOrder = {"cnbNendo", "cdtYM",  "optSelect(0)", "optSelect(1)", "pfgKoji",
                      "CmdF7",    "CmdF12", "CmdF9",        "CmdPrev"};
        return s;
    }();
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REPORT_SCREEN(KJP0070, reports::payments::ordersExecutionScreen);
