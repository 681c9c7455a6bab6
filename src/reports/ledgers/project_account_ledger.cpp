// The project ledger and the project expense-breakdown ledger.
#include "reports/ledgers/project_account_ledger.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/ledger_screens.h"
#include "reports/ledgers/vendor_ledger.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/report_run.h"

namespace reports {

namespace {

// Positions of a project ledger row after the six amount columns.
constexpr size_t kSum = 6, kTax = 7, kTotal = 8, kProjectWidth = 9;
// Positions of a breakdown row: 0 the expenses outside the columns, 1 to 9
// the columns, 10 経費小計.
constexpr size_t kSubtotal = 10, kExpenseWidth = 11;

// The two blank cells stand under the work type and code columns and the label under the name, so
// a total row has the same shape as a projectRow. Both ends of the range are included: 0 to 8
// gives 3 + 9 = 12 cells, 1 to 10 gives 3 + 10 = 13, as the two formats expect.
QStringList totalRow(const QString& label, const Sums& sums, size_t from, size_t to)
{
    QStringList cells{QString(), QString(), label};
    for (size_t i = from; i <= to; ++i)
        cells << amountText(sums[i]);
    return cells;
}

// Takes the same range as totalRow, so the amounts of a project stand above their totals.
QStringList projectRow(const ProjectSums& p, const Sums& sums, size_t from, size_t to)
{
    QStringList cells{codeText(p.workType), projectCodeText(p.code), p.name};
    for (size_t i = from; i <= to; ++i)
        cells << amountText(sums[i]);
    return cells;
}

// The title is the period followed by a suffix built here; a completed cumulative breakdown ends
// in 月 累計工事別経費内訳台帳(完成工事).
QString sectionTitle(const LedgerPeriod& period, MonthMode mode, bool breakdown, bool completed)
{
    QString end = QStringLiteral("月 ");
    if (mode == MonthMode::Cumulative)
        end += QStringLiteral("累計");
    end += breakdown ? QStringLiteral("工事別経費内訳台帳") : QStringLiteral("工事別台帳");
    end += completed ? QStringLiteral("(完成工事)") : QStringLiteral("(未完成工事)");
    return yearMonthTitle(period.year, period.month, end);
}

// Both sections, each walked by work type under its 【中計】, and the total
// of what they drew. A work type gets its 【計】 row unless every column of
// it comes to 0 (ControlBreak): one whose 総合計 alone cancels to 0 keeps
// the row and its share of 【中計】 and the total, so that each total row
// adds up the rows above it.
template <typename SumsOf, typename Drawn>
std::vector<LedgerLine> sectionLines(const std::vector<ProjectSums>& projects, const LedgerPeriod& period,
                                     MonthMode mode, bool breakdown, size_t width, size_t from, SumsOf sumsOf,
                                     Drawn drawn)
{
    // Position of the last cell drawn. With from at 1 the breakdown still adds up position 0 but
    // leaves it out of its rows.
    const size_t to = width - 1;
    std::vector<LedgerLine> lines;
    // Runs over both sections, while each section's own totals live in its ControlBreak. Whether
    // something was drawn is kept apart in drew, because a drawn ledger can also total 0.
    Sums document(width, 0.0);
    bool drew = false;
    // One buffer serves all projects, so sumsOf must overwrite every position of it; both callers
    // clear it first.
    Sums sums(width);
    for (const bool completed : {true, false}) {
        // A new walk for each section starts its 【計】 and 【中計】 from 0 and keeps a work type found
        // in both sections from running on across them.
        ControlBreak walk(width, {[&](const Sums& s) { return totalRow(QStringLiteral("【計】"), s, from, to); }},
                          [&](const Sums& s) { return totalRow(QStringLiteral("【中計】"), s, from, to); });
        for (const ProjectSums& p : projects) {
            // Skipping the other section's projects keeps the order of the rest, so the projects
            // must come sorted by work type for the breaks to fall once per work type.
            if (p.completed != completed)
                continue;
            sumsOf(p, sums);
            walk.add({double(p.workType)}, sums, drawn(sums), [&] { return projectRow(p, sums, from, to); });
        }
        walk.finish();
        // A section that drew nothing gets neither title nor total, and adds nothing to the
        // document's sums.
        if (!walk.drew())
            continue;
        drew = true;
        // The title can be added only now, after the walk has shown that the section has rows; the
        // walk's lines follow it.
        lines.push_back({LedgerLine::Section, {sectionTitle(period, mode, breakdown, completed)}});
        lines.insert(lines.end(), walk.lines().begin(), walk.lines().end());
        addInto(document, walk.grand());
    }
    // Without a drawn section the result stays empty, which the print functions take as nothing to
    // print.
    if (drew)
        lines.push_back({LedgerLine::Total, totalRow(QStringLiteral("【完成・未完成総計】"), document, from, to)});
    return lines;
}

// Names the drawing without period or section; those stand in the section titles.
QString caption(MonthMode mode, bool breakdown)
{
    QString c = mode == MonthMode::Cumulative ? QStringLiteral("累計") : QString();
    return c + (breakdown ? QStringLiteral("工事別経費内訳台帳") : QStringLiteral("工事別台帳"));
}

// The run's sums: read by its first project ledger, every group's its part.
const std::vector<ProjectSums>& runSums(ReportRun& run, MonthMode mode)
{
    // The mode is part of the key, so the sums of the month and the cumulative ones are held
    // apart. The period is not, so an entry fits the one period of its run.
    return run.reads().once<std::vector<ProjectSums>>(QStringLiteral("project sums %1").arg(int(mode)),
                                                      [&] { return readProjectSums(periodOf(run), mode); });
}

}  // namespace

// Gives one row per project and account. A project without a completion date compares as Null,
// which ifnull turns into 0, not completed. The order puts the rows of one project next to each
// other, which readProjectSums relies on.
LedgerQuery projectSumsQuery(const LedgerPeriod& period, MonthMode mode)
{
    LedgerQuery q;
    // The values bind by position: the bound for DONE, the year for NENDO, then whatever
    // monthCondition adds for its place behind them in the WHERE. Moving a ? in the statement
    // means moving its value here.
    q.params = {period.end(), period.year};
    const QString month = monthCondition("s", mode, period.month, q.params);
    // Completed by the month: before its bound.
    q.sql = QStringLiteral("SELECT ifnull(%3 < ?, 0) AS DONE, k.BUCD, k.KOJICD, k.KOJINM, s.ZAIMCD, "
                           "SUM(s.KINGAKU) AS KINGAKU, SUM(s.Tax) AS TAX "
                           "FROM KOJI_MST k %4JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD "
                           "WHERE k.NENDO = ? AND k.BUCD <> %1 AND %2 "
                           "GROUP BY k.KOJICD, s.ZAIMCD ORDER BY DONE DESC, k.BUCD, k.KOJICD, s.ZAIMCD")
                .arg(QString::number(shell::codes::OverheadWorkType), month, shell::StoredDateSql(u"k.KANSEIYM"),
                     monthParts(mode));
    return q;
}

// Folds the rows into projects by comparing each with the last project only. Rows (101, account
// 1), (101, account 3), (102, account 1) give two projects, with two accounts and one.
std::vector<ProjectSums> readProjectSums(const LedgerPeriod& period, MonthMode mode)
{
    const LedgerQuery q = projectSumsQuery(period, mode);
    std::vector<ProjectSums> projects;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
    for (; !rs.Eof(); rs.MoveNext()) {
        const double code = rs.value(u"KOJICD").toDouble();
        // The test for empty must come first, as back() needs an element.
        if (projects.empty() || projects.back().code != code)
            projects.push_back(
                {rs.value(u"DONE").toInt() != 0, rs.value(u"BUCD").toInt(), code, db::NzText(rs.value(u"KOJINM")), {}});
        // A Null sum reads as 0 here.
        projects.back().accounts.push_back({rs.value(u"ZAIMCD"), rs.value(u"KINGAKU").toDouble(),
                                            rs.value(u"TAX").toDouble()});
    }
    return projects;
}

// An account outside the six columns gives its tax but not its amount. With 1000 and tax 100 on a
// column and 500 and tax 50 on no column, 合計 is 1000, 消費税 150 and 総合計 1150.
std::vector<LedgerLine> projectLedgerLines(const AccountGroups& groups, const std::vector<ProjectSums>& projects,
                                           const LedgerPeriod& period, MonthMode mode)
{
    auto sumsOf = [&](const ProjectSums& p, Sums& sums) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const AccountAmount& a : p.accounts) {
            const int column = groups.amountColumn(a.account);
            // A negative column marks an account that belongs to none of the six; it must not be
            // used as an index.
            if (column >= 0)
                sums[size_t(column)] += a.amount;
            // Tax counts whatever the account.
            sums[kTax] += a.tax;
        }
        // Added up from the columns once they are complete, so 合計 agrees with the amounts printed
        // beside it.
        for (int c = 0; c < kAmountColumns; ++c)
            sums[kSum] += sums[size_t(c)];
        sums[kTotal] = sums[kSum] + sums[kTax];
    };
    // Tests the sum and the tax apart: 1000 with a tax of -1000 is drawn although its total is 0,
    // while 500 and -500 on two columns without tax are not.
    auto drawn = [](const Sums& s) { return s[kSum] != 0 || s[kTax] != 0; };
    return sectionLines(projects, period, mode, false, kProjectWidth, 0, sumsOf, drawn);
}

// Spreads the amounts of one breakdown group; tax plays no part. With 300 on position 2 and 200 on
// position 0, column 2 shows 300 and 経費小計 500, the 200 being visible in the subtotal alone.
std::vector<LedgerLine> projectExpenseLines(const AccountGroups& groups, int breakdown,
                                            const std::vector<ProjectSums>& projects, const LedgerPeriod& period,
                                            MonthMode mode)
{
    const std::vector<ExpenseSlot>& columns = groups.expenseColumns(breakdown);
    if (columns.empty())
        return {};
    auto sumsOf = [&](const ProjectSums& p, Sums& sums) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const AccountAmount& a : p.accounts) {
            const int at = groups.expensePosition(breakdown, a.account);
            // Negative means the account is not in this group. Position 0 is in it without a
            // column and goes on to the subtotal.
            if (at < 0)
                continue;
            sums[size_t(at)] += a.amount;
            sums[kSubtotal] += a.amount;
        }
    };
    // Looks at the columns and not at the subtotal: a project with 200 on position 0 alone is not
    // drawn, one with 300 on a column and -300 on position 0 is drawn with a subtotal of 0.
    auto drawn = [](const Sums& s) {
        double onColumns = 0;
        for (size_t i = 1; i <= kExpenseSlots; ++i)
            onColumns += s[i];
        return onColumns != 0;
    };
    return sectionLines(projects, period, mode, true, kExpenseWidth, 1, sumsOf, drawn);
}

// The heads follow the positions of Sums. The last amount column is headed by the fixed 経費小計
// instead of a name from the groups, then come sum, tax and total: 3 + 5 + 4 = 12 heads.
QStringList projectAccountHead(const AccountGroups& groups)
{
    QStringList heads{QStringLiteral("工種"), QStringLiteral("工事C"), QStringLiteral("工事名")};
    for (int c = 0; c < kAmountColumns - 1; ++c)
        heads << groups.head(c);
    heads << QStringLiteral("経費小計") << QStringLiteral("合計") << QStringLiteral("消費税")
          << QStringLiteral("総合計");
    return ledgerHead(heads);
}

// One piece per cell, so a change to kProjectWidth has to go along with the heads and the rows.
QString projectAccountFormat()
{
    QStringList pieces{QStringLiteral("^+1000"), QStringLiteral("<+1150"), QStringLiteral("<+2400")};
    for (size_t i = 0; i < kProjectWidth; ++i)
        pieces << QStringLiteral(">+1400");
    return tableRow(pieces);
}

QStringList projectExpenseHead(const AccountGroups& groups, int breakdown)
{
    const std::vector<ExpenseSlot>& columns = groups.expenseColumns(breakdown);
    QStringList heads{QStringLiteral("工種"), QStringLiteral("工事C"), QStringLiteral("工事名")};
    // Slots without an account get a blank head, so the number of heads stays that of the format
    // and the rows however many accounts the group has.
    for (size_t i = 0; i < kExpenseSlots; ++i)
        heads << (i < columns.size() ? columns[i].name : QString());
    heads << QStringLiteral("経費小計");
    return ledgerHead(heads);
}

// The cumulative ledger differs in two pieces, the alignment of the code column and the width of
// the subtotal, 1500 instead of 1400.
QString projectExpenseFormat(MonthMode mode)
{
    const bool cumulative = mode == MonthMode::Cumulative;
    QStringList pieces{QStringLiteral("^+1000"), cumulative ? QStringLiteral(">+1150") : QStringLiteral("<+1150"),
                       QStringLiteral("<+2400")};
    for (size_t i = 0; i < kExpenseSlots; ++i)
        pieces << QStringLiteral(">+1400");
    pieces << (cumulative ? QStringLiteral(">+1500") : QStringLiteral(">+1400"));
    return tableRow(pieces);
}

namespace {

// The first section's title stands in the lines; the document takes it there.
int writeSections(print::PageDocument& vp, const QString& format, const QStringList& head, int breakdown,
                  const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    LedgerDocument doc(vp, QString(), format, head, printedAt);
    // 0 stands for the project ledger, which has no breakdown; the groups count from 1. The note
    // is set before begin.
    if (breakdown)
        doc.setBreakdown(breakdown, expenseNote());
    doc.begin();
    drawLedgerLines(doc, lines);
    doc.end();
    // Read after doc.end(), when the last page has been drawn.
    return vp.PageCount();
}

}  // namespace

int writeProjectAccountLedger(print::PageDocument& vp, const AccountGroups& groups,
                              const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    return writeSections(vp, projectAccountFormat(), projectAccountHead(groups), 0, lines, printedAt);
}

int writeProjectExpenseLedger(print::PageDocument& vp, MonthMode mode, int breakdown, const AccountGroups& groups,
                              const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    return writeSections(vp, projectExpenseFormat(mode), projectExpenseHead(groups, breakdown), breakdown, lines,
                         printedAt);
}

// False means that no project had anything to draw and run.draw was not called.
bool printProjectAccountLedger(MonthMode mode, ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    shell::BusyCursor busy;  // reading the sums takes a moment of its own
    const AccountGroups& groups = accountGroupsOf(run);
    const std::vector<LedgerLine> lines = projectLedgerLines(groups, runSums(run, mode), periodOf(run), mode);
    if (lines.empty())
        return false;
    // The busy cursor covers the reading and is given back before the drawing starts.
    busy.restore();
    // The callback refers to locals of this function, so it must not be kept beyond the call of
    // draw.
    run.draw(caption(mode, false), [&](print::PageDocument& vp) {
        writeProjectAccountLedger(vp, groups, lines, printedAt);
        return true;
    });
    return true;
}

bool printProjectExpenseLedger(MonthMode mode, ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    shell::BusyCursor busy;  // reading the sums takes a moment of its own
    const AccountGroups& groups = accountGroupsOf(run);
    // Tested before runSums, so a group without accounts does not set off the reading of the sums.
    if (groups.expenseColumns(run.group()).empty())
        return false;
    const std::vector<LedgerLine> lines = projectExpenseLines(groups, run.group(), runSums(run, mode), periodOf(run),
                                                              mode);
    if (lines.empty())
        return false;
    busy.restore();
    run.draw(caption(mode, true), [&](print::PageDocument& vp) {
        writeProjectExpenseLedger(vp, mode, run.group(), groups, lines, printedAt);
        return true;
    });
    return true;
}

}  // namespace reports
