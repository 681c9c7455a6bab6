// The project report screens' layout and the run of their list.
#include "reports/projects/project_report_screens.h"

#include "shell/menu.h"

namespace reports::projects {

// Describes the screen as data for the report frame. The document lambda keeps a reference to the
// report, so the report must outlive the returned spec; a temporary would leave it dangling.
ReportScreenSpec projectReportScreen(const ProjectReport& report)
{
    ReportScreenSpec spec{
        .code = report.code,
        .caption = report.caption,
        .width = 7000,
        .height = 5700,
        .paper = report.paper,
        .labels = {{"lblMessage", u"出力対象工事を指定してください。  （最大１０件まで）", {360, 240, 6000, 375}}},
        .grid = CodeGridSpec{
            .name = "pfgKoji",
            .place = {360, 720, 6200, 3360},
            .table = CodeTable::Projects,
            .codeCaption = u"工事№",
            .rowHeaderWidth = 20,
            .codeColumn = {u"工事№", 100, u"######0.00", 10},
            .nameColumn = {u"工事名", 270},
            .picker = PickerList::AllProjects,
            .pickerCaption = u"工事検索",
            .tabMovesOn = true,
        },
        .buttons = {{Button::Preview, {360, 4320, 1440, 735}},
                    {Button::Print, {1920, 4320, 1440, 735}},
                    {Button::Search, {3480, 4320, 1440, 735}},
                    {Button::Close, {5040, 4320, 1440, 735}}},
        // The codes are checked before the paper question.
        .flags = {.gridCheckedFirst = true},
    };
    spec.documents.push_back({.report = [&report](ReportRun& run) {
        // Has to live until run.document returns: the page head in description refers to it, and
        // writeProjectReport refills it for each project so that the head prints the current code
        // and name.
        ProjectSection section;
        const shell::ReportDescription description = describe(report, section, QDateTime::currentDateTime());
        // The codes are copied unfiltered into the vector that writeProjectReport takes; it skips
        // those of 0 or less itself.
        const QList<double>& chosen = run.conditions().codes;
        const std::vector<double> codes(chosen.begin(), chosen.end());
        // The inner lambda passes on false when no chosen project had rows.
        return run.document(description, [&](shell::ReportPages& pages) {
            return writeProjectReport(report, pages, section, codes);
        });
    }});
    return spec;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The two functions below work the same way.
const ReportScreenSpec& estimateBudgetScreen()
{
    static const ReportScreenSpec spec = projectReportScreen(estimateBudgetList());
    return spec;
}

const ReportScreenSpec& orderDetailScreen()
{
    static const ReportScreenSpec spec = projectReportScreen(orderDetailList());
    return spec;
}

const ReportScreenSpec& depositScreen()
{
    static const ReportScreenSpec spec = projectReportScreen(depositList());
    return spec;
}

}  // namespace reports::projects

// Each name equals the code of the report behind its accessor: KJP0110 leads to orderDetailList,
// whose code is "KJP0110".
TAKUCHO_REPORT_SCREEN(KJP0100, reports::projects::estimateBudgetScreen);
TAKUCHO_REPORT_SCREEN(KJP0110, reports::projects::orderDetailScreen);
TAKUCHO_REPORT_SCREEN(KJP0240, reports::projects::depositScreen);
