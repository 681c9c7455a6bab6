// The single-input report screens' layout and the run of their list.
#include "reports/monthly/month_screens.h"

namespace reports::monthly {

// Builds the description shared by the monthly report screens: window, paper, three buttons, the
// input boxes and one document to print. The input kind decides between a single month box and a
// start and end date, and the tab order follows it. The result is returned by value, so a caller
// such as methodSummaryScreen() can change it before use. At a run the stored lambda passes the
// screen's conditions to the report function and translates its ListRun into a ReportWritten.
ReportScreenSpec monthScreen(const char* code, const char16_t* caption, const char16_t* previewCaption,
                             const print::Paper& paper, ReportFunction report, ConditionInput input,
                             const MonthFrame& month)
{
    ReportScreenSpec spec{
        .code = code,
        .caption = caption,
        .width = 5000,
        .height = 4000,
        .paper = paper,
        .buttons = {{Button::Preview, {1095, 2700, 1200, 735}},
                    {Button::Print, {2385, 2700, 1095, 735}},
                    {Button::Close, {3540, 2700, 1095, 735}}},
        .tabOrder = {"cdtYM", "CmdF7", "CmdF12", "CmdPrev"},
        // 印刷 asks after the month check; a No leaves the preview's paper alone.
        .flags = {.paperCodeBeforeQuestion = false},
    };
    // The month argument, with the frame's place and the Up rule, matters only in this branch.
    if (input == ConditionInput::Month) {
        spec.boxes = {{"cfrYM",
                       u"出力対象年月.",
                       month.place,
                       {{"cdtYM",
                         BoxKind::Month,
                         {900, 360, 1155, 345},
                         BoxStart::SavedMonth,
                         EnterRule::CheckMovesOn,
                         month.up}}}};
    } else {
        // Both ends are required: an empty start would reach the query as
        // a range without a beginning.
        spec.boxes = {{"frm1",
                       u"開始年月日",
                       {1440, 240, 2220, 795},
                       {{"cdtYMStart",
                         BoxKind::From,
                         {480, 360, 1395, 345},
                         BoxStart::Today,
                         EnterRule::None,
                         UpRule::PassedOn}}},
                      {"frm2",
                       u"終了年月日",
                       {1440, 1200, 2220, 795},
                       {{"cdtYMEnd",
                         BoxKind::To,
                         {480, 360, 1395, 345},
                         BoxStart::HalfYearOn,
                         EnterRule::None,
                         UpRule::PassedOn}}}};
        // The default order names cdtYM, which a date range screen does not have.
        spec.tabOrder = {"cdtYMStart", "cdtYMEnd", "CmdF7", "CmdF12", "CmdPrev"};
    }
    // Paper, caption and report are captured by value because the lambda runs long after this
    // function has returned. The caption is copied as a pointer only, so its text must last as
    // long as the description; string literals do.
    spec.documents.push_back({.report = [paper, previewCaption, report](ReportRun& run) {
        shell::ReportDescription description;
        description.previewCaption = QString::fromUtf16(previewCaption);
        description.paper = paper;
        const ReportConditions& c = run.conditions();
        return run.write(description, [&](print::PageDocument& vp) {
            const ListRun r = report(
                c, [&]() -> print::PageDocument& { return vp; }, &QDateTime::currentDateTime);
            shell::ReportWritten written;
            // A report that returns 0 records counts as not drawn.
            written.drew = r.records > 0;
            written.sent = r.sent;
            written.rows = r.records;
            written.pages = r.pages;
            written.notes = r.notes;
            return written;
        });
    }});
    return spec;
}

}  // namespace reports::monthly
