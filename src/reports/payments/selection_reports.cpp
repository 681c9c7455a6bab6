// The selection-grid report screens' layout and the run of their report.
#include "reports/payments/selection_reports.h"

namespace reports::payments {

// Describes a selection screen as data for the report frame and ties its report to a run.
// selectionScreen fills one spec for both kinds, with the kind choosing boxes, grid, picker and
// key rules, and adds a document callback. When that callback runs, it turns the frame's
// conditions into a SelectionRun through selectionRun, settles the preview caption and passes the
// body the page document to draw into.
SelectionRun selectionRun(const ReportConditions& conditions)
{
    SelectionRun run;
    run.year = conditions.year;
    run.month = monthOf(conditions.month);
    run.batch = conditions.batch;
    run.codes = conditions.codes;
    run.method = conditions.choice("method");
    return run;
}

// runCaption may be an empty function; the document callback tests it before the call and
// otherwise keeps previewCaption.
SelectionReport a4Report(const QString& previewCaption, print::OrientationCodes orientation, SelectionBody body,
                         std::function<QString(const SelectionRun& run)> runCaption)
{
    SelectionReport report;
    report.description.previewCaption = previewCaption;
    report.description.paper = print::Paper(print::PaperKind::A4, orientation);
    report.description.tableBorder = print::BorderBelow;
    report.body = std::move(body);
    report.previewCaption = std::move(runCaption);
    return report;
}

ReportScreenSpec selectionScreen(const char* code, const char16_t* caption, SelectionKind kind,
                                 const SelectionReport& report, SelectionSwitches switches,
                                 const SelectionPlaces& places)
{
    const bool project = kind == SelectionKind::Project;
    ReportScreenSpec spec{
        .code = code,
        .caption = caption,
        .width = 7000,
        .height = 7000,
        .paper = report.description.paper,
        .options = {{.key = "selection",
                     .options = {{"optSelect(0)", u"一括出力", places.allCodes},
                                 {"optSelect(1)", u"個別出力（最大１０件まで選択可能）", places.someCodes}},
                     .role = OptionRole::Selection}},
        .buttons = {{Button::Preview, places.preview},
                    {Button::Print, places.print},
                    {Button::Search, places.search},
                    {Button::Close, places.close}},
        // The vendor search is the button or Alt+S only.
        .searchKey = project ? widgets::KeyMapping::WhenEnabled : widgets::KeyMapping::PassOn,
        .flags = {.gridCheckedFirst = switches.gridCheckedFirst,
                  .keepsSelectionMode = switches.keepsMode,
                  .searchOffInBoxes = switches.searchOffInBoxes},
    };
    // These texts go into the message shown when a box is empty; without the switch the message
    // gets an empty name.
    const char16_t* yearMissing = switches.namesMissingBox ? u"年度" : u"";
    const char16_t* monthMissing = switches.namesMissingBox ? u"指定年月" : u"";
    // The year box is added before the month box, and only here. A vendor screen thus has the
    // month as its first box, which is why Up is swallowed there instead of going to a previous
    // one.
    if (project)
        spec.boxes.push_back({"cfrNendo",
                              u"出力対象年度.",
                              places.yearFrame,
                              {{"cnbNendo",
                                BoxKind::Year,
                                {900, 360, 1155, 345},
                                BoxStart::SavedYear,
                                EnterRule::CheckStays,
                                UpRule::Previous,
                                true,
                                yearMissing}}});
    spec.boxes.push_back({"cfrYM",
                          u"出力対象年月.",
                          project ? places.monthFrame : places.yearFrame,
                          {{"cdtYM",
                            BoxKind::Month,
                            {900, 360, 1155, 345},
                            BoxStart::SavedMonth,
                            EnterRule::CheckStays,
                            project ? UpRule::Previous : UpRule::Swallowed,
                            true,
                            monthMissing}}});
    // The lengths fit the formats: a project code such as 1234567.00 takes all 10 characters, a
    // vendor code at most 4 digits.
    spec.grid = CodeGridSpec{
        .name = project ? "pfgKoji" : "pfgGyos",
        .place = {570, 2100, 5850, 3330},
        .table = project ? CodeTable::Projects : CodeTable::Vendors,
        .codeCaption = project ? u"工事№" : u"業者№",
        .rowHeaderWidth = project ? 20 : 30,
        .codeColumn = project ? GridColumn{u"工事№", 100, u"######0.00", 10, true}
                              : GridColumn{u"業者№", 60, u"###0", 4, true},
        .nameColumn = project ? GridColumn{u"工事名", 270} : GridColumn{u"業者名", 300},
        .picker = project ? PickerList::ProjectsOfYear : PickerList::VendorSearch,
        .pickerCaption = u"工事検索",
        .trim = project,
        .negativeLookedUp = project,
        .upLeavesFirstRow = project,
        .batchDisablesSearch = project,
    };
    // The grid's name is read back from the spec, so the grid has to be set before the tab order.
    spec.tabOrder = {"cdtYM", "optSelect(0)", "optSelect(1)", spec.grid->name, "CmdF7", "CmdF9", "CmdF12", "CmdPrev"};
    if (project)
        spec.tabOrder.insert(spec.tabOrder.begin(), "cnbNendo");
    // The callback holds its own copy of the report and so does not depend on the caller's
    // reference. The description is copied again for each run, so that a caption made for one
    // selection does not carry over to the next.
    spec.documents.push_back({.report = [report](ReportRun& run) {
        const SelectionRun selection = selectionRun(run.conditions());
        shell::ReportDescription description = report.description;
        if (report.previewCaption)
            description.previewCaption = report.previewCaption(selection);
        return run.document(description,
                            [&](shell::ReportPages& pages) { return report.body(selection, pages.document()); });
    }});
    return spec;
}

}  // namespace reports::payments
