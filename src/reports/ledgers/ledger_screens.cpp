// The ledger screens' layout and the project-row ledgers' run.
#include "reports/ledgers/ledger_screens.h"

#include <QDateTime>

namespace reports {

namespace {

constexpr int kBoxStep = 420;

}  // namespace

ReportScreenSpec ledgerScreen(const char* code, const char16_t* caption, const std::vector<LedgerBox>& boxes,
                              ScreenOptions flags, const print::Paper& paper, const char16_t* monthCaption,
                              const LedgerPlaces& places)
{
    // Four boxes give 420, which puts the buttons at 4680 and makes the window 6240 high; three or
    // fewer give 0. The cast to int keeps the unsigned size from wrapping below three.
    const int extra = std::max(0, int(boxes.size()) - 3) * kBoxStep;
    const int buttonTop = 4260 + extra;
    ReportScreenSpec spec{
        .code = code,
        .caption = caption,
        .width = 5820,
        .height = 5820 + extra,
        .paper = paper,
        .boxes = {{"cfrNendo",
                   u"出力対象年度.",
                   places.yearFrame,
                   {{"cnbNendo", BoxKind::Year, {900, 360, 1155, 345}, BoxStart::SavedYear}}},
                  {"cfrYM",
                   monthCaption,
                   places.monthFrame,
                   {{"cdtYM", BoxKind::Month, {900, 360, 1155, 345}, BoxStart::SavedMonth}}}},
        .checks = CheckFrame{.place = {places.checks.left, places.checks.top, places.checks.width,
                                       places.checks.height + extra}},
        .buttons = {{Button::Preview, {480, buttonTop, 1200, 735}},
                    {Button::Print, {2160, buttonTop, 1095, 735}},
                    {Button::Close, {3450, buttonTop, 1095, 735}}},
        .flags = flags,
    };
    // Each box becomes one document in the table's order, tied to its check box by index, so the
    // order of `boxes` is also the order of the documents.
    for (const LedgerBox& b : boxes)
        spec.documents.push_back(
            {.report = b.ledger, .box = b.index, .caption = b.caption, .progress = b.progress, .byGroup = b.byGroup});
    return spec;
}

LedgerPeriod periodOf(const ReportRun& run) { return {run.conditions().year, run.conditions().month}; }

const AccountGroups& accountGroupsOf(ReportRun& run)
{
    // The text is the key under which the run keeps the groups, so the ledgers of one run share a
    // single read. Other data kept this way needs a key of its own.
    return run.reads().once<AccountGroups>(QStringLiteral("account groups"), &AccountGroups::read);
}

bool printProjectLedger(const ProjectLedger& ledger, ReportRun& run)
{
    // Read inside the document, so a failing read ends in the run's error box.
    return run.draw(QString::fromUtf16(ledger.name), [&](print::PageDocument& vp) {
        const LedgerPeriod period = periodOf(run);
        const std::vector<ProjectRow> rows = readProjectRows(period, ledger.selection, ledger.order);
        // Tested before anything is written, so a period without projects leaves the document
        // untouched and is reported as not drawn.
        if (rows.empty())
            return false;
        writeProjectLedger(vp, ledger, period, rows, QDateTime::currentDateTime());
        return true;
    });
}

}  // namespace reports
