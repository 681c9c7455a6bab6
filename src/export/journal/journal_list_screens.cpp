// The three journal list screens' descriptions and their menu registration.
#include "export/journal/journal_list_screens.h"

#include "export/journal/journal_lists.h"
#include "reports/document/report_values.h"
#include "shell/menu.h"

namespace exports::journal {

namespace {

using reports::BoxKind;
using reports::BoxStart;
using reports::Button;
using reports::EnterRule;
using reports::Month;
using reports::ReportRun;
using reports::ReportScreenSpec;
using reports::UpRule;

// Serves the year and the month frame alike, both 2220 by 795: the box ends at 2055 across and 705
// down, inside either.
constexpr widgets::Place kBoxInFrame{900, 360, 1155, 345};

// Builds the description the three screens share. Size, buttons and run flags are fixed here, so a
// change to them reaches all three; the boxes depend on withYear, and the rest comes from the
// caller.
ReportScreenSpec listScreen(const char* code, const char16_t* caption, const print::Paper& paper, bool withYear,
                            reports::ReportProcedure report)
{
    ReportScreenSpec spec{
        .code = code,
        .caption = caption,
        .width = 5000,
        .height = 3870,
        .paper = paper,
        .buttons = {{Button::Preview, {1050, 2600, 1200, 735}},
                    {Button::Print, {2295, 2600, 1095, 735}},
                    {Button::Close, {3450, 2600, 1095, 735}}},
        .flags = {.remembersPeriod = true, .closesAfterRun = true},
        .documents = {{.report = std::move(report)}},
    };
    if (withYear) {
        // Up goes round: from the year to the month and back.
        spec.boxes = {{"cfrNendo",
                       u"対象年度.",
                       {1390, 300, 2220, 795},
                       {{"cnbNendo", BoxKind::Year, kBoxInFrame, BoxStart::SavedYear, EnterRule::CheckStays,
                         UpRule::PreviousOrLast}}},
                      {"cfrYM",
                       u"対象年月.",
                       {1390, 1200, 2220, 795},
                       {{"cdtYM", BoxKind::Month, kBoxInFrame, BoxStart::SavedMonth, EnterRule::CheckStays,
                         UpRule::PreviousOrLast}}}};
    } else {
        // The lone month frame is centred where the two frames would stand: they span 300 to 1995,
        // and 750 to 1545 has the same middle. With no second box to go to, Up is swallowed.
        spec.boxes = {
            {"cfrYM",
             u"対象年月.",
             {1390, 750, 2220, 795},
             {{"cdtYM", BoxKind::Month, kBoxInFrame, BoxStart::SavedMonth, EnterRule::CheckStays, UpRule::Swallowed}}}};
    }
    return spec;
}

// Packs a month as the yyyymmdd number journalDate takes, with the day fixed at 1: February 2024
// gives 20240201. An invalid date would give 1, but the callers get here after lines were found,
// and an invalid month finds none.
int numberOf(const QDate& firstDay) { return firstDay.year() * 10000 + firstDay.month() * 100 + 1; }

using LinesWriter = std::function<shell::ReportWritten(print::PageDocument& vp, const std::vector<JournalLine>& lines,
                                                       const Month& m)>;

// The month's journal lines in `order`, drawn by `write`; none: MSG0070.
bool journalLinesDocument(ReportRun& run, const char16_t* caption, JournalOrder order, const LinesWriter& write)
{
    const Month m = reports::monthOf(run.conditions().month);
    return run.write(run.describe(QString::fromUtf16(caption)), [&](print::PageDocument& vp) {
        AccountNames names;
        // The read copies each debit name into its line, so the table can end with this callback
        // and `write` needs no names.
        const std::vector<JournalLine> lines = readJournalLines(m.from, order, names);
        return lines.empty() ? shell::ReportWritten{} : write(vp, lines, m);
    });
}

// Works from totals instead of journal lines, so it does not go through journalLinesDocument and
// hands the names to the writer. It has two empty results to tell apart: a year without projects
// returns a default ReportWritten, while projects without amounts in the month end silently.
bool summaryList(ReportRun& run)
{
    const int year = run.conditions().year;
    const Month m = reports::monthOf(run.conditions().month);
    // Carries the writer's result out of the callback. The return for a year without projects
    // leaves it false, so that case does not reach endSilently.
    bool allZero = false;
    const bool drew = run.write(run.describe(QStringLiteral("財務ﾃﾞｰﾀ表示")), [&](print::PageDocument& vp) {
        AccountNames names;
        const SummaryTotals totals = readSummaryTotals(year, m.from, names);
        if (totals.projects == 0)
            return shell::ReportWritten{};
        const shell::ReportWritten written = writeSummaryList(vp, totals, names, journalListTitle(year, m.key), m.key,
                                                              QDateTime::currentDateTime());
        allZero = !written.drew;
        return written;
    });
    // The year has projects, but the month's totals are all 0: the list ends
    // empty and says nothing.
    if (allZero)
        run.endSilently();
    return drew;
}

// The year goes into the title alone; the lines are selected by the month. A year box that does
// not match the month changes the heading and not the rows.
bool detailList(ReportRun& run)
{
    const int year = run.conditions().year;
    return journalLinesDocument(run, u"財務ﾃﾞｰﾀﾘｽﾄ", JournalOrder::Detail,
                                [year](print::PageDocument& vp, const std::vector<JournalLine>& lines, const Month& m) {
                                    return writeDetailList(vp, lines, journalListTitle(year, m.key),
                                                           journalDate(numberOf(m.from)), QDateTime::currentDateTime());
                                });
}

// Asks for the voucher order, in which a vendor's lines stand together, by project and account
// within the vendor. It reads no year, as its screen is built without the year box.
bool transferVouchers(ReportRun& run)
{
    return journalLinesDocument(run, u"振替伝票", JournalOrder::Voucher,
                                [](print::PageDocument& vp, const std::vector<JournalLine>& lines, const Month& m) {
                                    return writeTransferVouchers(vp, lines, journalDate(numberOf(m.from)));
                                });
}

}  // namespace

// The description is built on the first call and lives until the program ends, so the returned
// reference stays valid for a screen that keeps it. The two functions below work the same way.
const ReportScreenSpec& summaryListScreen()
{
    static const ReportScreenSpec spec = listScreen("KJD0009", u"財務データ表示  【 A4用紙 】",
                                                    print::Paper(print::PaperKind::A4), true, &summaryList);
    return spec;
}

const ReportScreenSpec& detailListScreen()
{
    // Differs from the summary screen in its code, the landscape paper and the report procedure;
    // the window caption is the same.
    static const ReportScreenSpec spec = listScreen("KJD0008", u"財務データ表示  【 A4用紙 】",
                                                    print::Paper(print::PaperKind::A4, print::Landscape), true,
                                                    &detailList);
    return spec;
}

// The vouchers are laid out on A4 portrait; the paper named is A5, the
// sheet they fill from its top.
const ReportScreenSpec& transferVoucherScreen()
{
    static const ReportScreenSpec spec = listScreen("KJD0007", u"財務データ印刷(伝票形式）",
                                                    print::Paper(print::PaperKind::A5), false, &transferVouchers);
    return spec;
}

}  // namespace exports::journal

// These lines stand outside the namespace, so the functions are named in full. Each code repeats
// the one its function gives to listScreen; change the two together.
TAKUCHO_REPORT_SCREEN(KJD0009, exports::journal::summaryListScreen);
TAKUCHO_REPORT_SCREEN(KJD0008, exports::journal::detailListScreen);
TAKUCHO_REPORT_SCREEN(KJD0007, exports::journal::transferVoucherScreen);
