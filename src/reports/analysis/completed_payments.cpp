// The completed-works payment totals and their expense breakdown: the
// projects in one query, their lines summed by project and account in a
// second, both spread over the columns here.
#include "reports/analysis/completed_payments.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/ledger_screens.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/period.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace reports::analysis {

namespace {

// Both documents carry ten amounts per row. The payment totals use 0 for the contract, 1 to 6 for
// the major accounts, 7 for their total, 8 for the tax and 9 for the grand total; the breakdown
// uses 0 to 8 for the slots and 9 for 経費小計.
constexpr int kAmounts = 10;
constexpr int kSlots = 9;
constexpr int kExpenseMajor = 7;
// The major accounts with a column of their own, in column order; 7 is 経費小計.
constexpr std::array<int, 6> kMajorColumns{1, 2, 3, 5, 6, kExpenseMajor};

// The result is either -1 or an index that fits an array of kCodes entries, so callers test for a
// negative code before they index. 12 gives 12; Null, text that is no number, 12.5 and 100 give
// -1.
int accountCode(const QVariant& v)
{
    if (v.isNull())
        return -1;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || d != std::trunc(d) || d < 0 || d >= AccountChart::kCodes)
        return -1;
    return int(d);
}

int wholeOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The label and two empty cells stand where a project row has work type, code and name, so the
// sums fall under the same ten columns.
QStringList sumsRow(const char16_t* label, const Sums& s)
{
    QStringList cells{QString::fromUtf16(label), QString(), QString()};
    for (double v : s)
        cells << amountText(v);
    return cells;
}

ControlBreak workTypeWalk()
{
    return ControlBreak(kAmounts, {[](const Sums& s) { return sumsRow(u"【計】", s); }},
                        [](const Sums& s) { return sumsRow(u"【総計】", s); });
}

const char16_t* const kNote = u"※経費小計は全ての経費の小計です。（本ページ小計ではありません）";

}  // namespace

int accountCodeOf(const QVariant& code) { return accountCode(code); }

AccountChart readAccountChart()
{
    AccountChart chart;
    db::Database database;
    db::Recordset rs;
    // The master's own order decides which account names a column and
    // which nine fill a group.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ZAIMCD, DAICD, DAINM, GCODE, ZAIMNM FROM ZAIM_MST ORDER BY rowid"),
                         db::ReadOnly);
    // Rows with an unusable code are kept as -1, so a loop over the accounts has to skip them
    // before it indexes by code.
    for (; !rs.Eof(); rs.MoveNext())
        chart.accounts.push_back({accountCode(rs.value(u"ZAIMCD")), wholeOf(rs.value(u"DAICD")),
                                  db::NzText(rs.value(u"DAINM")), wholeOf(rs.value(u"GCODE")),
                                  db::NzText(rs.value(u"ZAIMNM"))});
    return chart;
}

namespace {

// Both statements take their projects from this one condition; if they differed, costs could be
// lacking for listed projects.
QString listedProjects()
{
    return QStringLiteral("k.NENDO = ? AND k.BUCD <> %1 AND %2")
        .arg(QString::number(shell::codes::OverheadWorkType), shell::StoredDateInSql(u"k.KANSEIYM", u"?", u"?"));
}

// The placeholders are positional: the year, then both bounds twice for the date condition on
// KANSEIYM. The order must follow the text of listedProjects().
QVariantList listedParams(const LedgerPeriod& period)
{
    const QString from = period.month.toString(Qt::ISODate), end = period.end();
    return {period.year, from, end, from, end};
}

}  // namespace

// The control break relies on the sort by work type: projects of one work type have to follow one
// another.
LedgerQuery completedProjectsQuery(const LedgerPeriod& period)
{
    return {QStringLiteral("SELECT k.KOJICD, k.BUCD, k.KOJINM, k.KINGAKU FROM KOJI_MST k WHERE ") + listedProjects()
                + QStringLiteral(" ORDER BY k.BUCD, k.KOJICD"),
            listedParams(period)};
}

LedgerQuery completedCostsQuery(const LedgerPeriod& period)
{
    // Every earlier month counts, also those before the fiscal year.
    QVariantList params = listedParams(period);
    // The bound is added twice for the date condition on s.YMD, and after the listed parameters
    // because that condition stands last in the statement.
    params << period.end() << period.end();
    return {QStringLiteral("SELECT s.KOJICD, s.ZAIMCD, SUM(s.KINGAKU) AS KINGAKU, SUM(s.Tax) AS TAX FROM KOJI_MST k "
                           "JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD WHERE ")
                + listedProjects()
                + QStringLiteral(" AND %1 GROUP BY s.KOJICD, s.ZAIMCD").arg(shell::StoredDateInSql(u"s.YMD", {}, u"?")),
            params};
}

// The projects are read first and indexed by code; the summed lines are then attached through that
// index. A project without lines gets no row from the join but stays in the list with empty costs.
std::vector<CompletedProject> readCompletedProjects(const LedgerPeriod& period)
{
    std::vector<CompletedProject> projects;
    // Holds positions, not pointers, because the vector may move its elements as it grows. The
    // double keys match because both sides are KOJICD values converted the same way, with no
    // arithmetic on them.
    QHash<double, size_t> index;
    db::Database database;
    {
        const LedgerQuery q = completedProjectsQuery(period);
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
        for (; !rs.Eof(); rs.MoveNext()) {
            const double code = amountOf(rs.value(u"KOJICD"));
            index.insert(code, projects.size());
            projects.push_back({code,
                                wholeOf(rs.value(u"BUCD")),
                                db::NzText(rs.value(u"KOJINM")),
                                amountOf(rs.value(u"KINGAKU")),
                                {}});
        }
    }
    if (projects.empty())
        return projects;
    const LedgerQuery q = completedCostsQuery(period);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
    for (; !rs.Eof(); rs.MoveNext()) {
        // The cost rows come in no set order, so each finds its project by code; a row whose
        // project is not in the list is dropped.
        const auto it = index.constFind(amountOf(rs.value(u"KOJICD")));
        if (it != index.cend())
            projects[*it].costs.push_back({accountCode(rs.value(u"ZAIMCD")), amountOf(rs.value(u"KINGAKU")),
                                           amountOf(rs.value(u"TAX"))});
    }
    return projects;
}

QString completedFormat()
{
    return QStringLiteral(
        "^+1000|>+1150|<+2400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400;");
}

QStringList paymentTotalsHead(const AccountChart& chart)
{
    // A major account without a master row leaves its caption empty. The search covers the first
    // five of kMajorColumns, as the sixth has the fixed caption 経費小計.
    QStringList names(5);
    for (const AccountChart::Account& a : chart.accounts) {
        if (a.code < 0)
            continue;
        for (int c = 0; c < 5; ++c)
            if (a.major == kMajorColumns[c])
                names[c] = a.majorName;
    }
    return ledgerHead(QStringList{QStringLiteral("工種"), QStringLiteral("工事C"), QStringLiteral("工事名"),
                                  QStringLiteral("工事契約金")}
                      + names
                      + QStringList{QStringLiteral("経費小計"), QStringLiteral("合計"), QStringLiteral("消費税"),
                                    QStringLiteral("総合計")});
}

// Take a contract of 1000, 300 with tax 30 on an account of major 2, and 50 with tax 5 on one of
// major 7. That fills [0] 1000, [2] 300, [6] 50, [7] 350, [8] 35 and [9] 385.
Sums paymentAmounts(const AccountChart& chart, const CompletedProject& project)
{
    // Codes missing from the master keep major 0, which matches no column. A code that occurs
    // twice takes the major of its last row.
    std::array<int, AccountChart::kCodes> major{};
    for (const AccountChart::Account& a : chart.accounts)
        if (a.code >= 0)
            major[a.code] = a.major;
    Sums s(kAmounts, 0.0);
    s[0] = project.contract;
    for (const AccountCost& c : project.costs) {
        // A line whose account has no column adds no amount to 合計, but its tax still goes into the
        // tax column.
        const int m = c.account >= 0 ? major[c.account] : 0;
        for (size_t col = 0; col < kMajorColumns.size(); ++col)
            if (m == kMajorColumns[col])
                s[1 + col] += c.amount;
        s[8] += c.tax;
    }
    s[7] = s[1] + s[2] + s[3] + s[4] + s[5] + s[6];
    s[9] = s[7] + s[8];
    return s;
}

QStringList completedRow(const CompletedProject& project, const Sums& amounts)
{
    QStringList cells{text::Format(project.workType, QStringLiteral("#0")), projectCodeText(project.code),
                      project.name};
    for (double v : amounts)
        cells << amountText(v);
    return cells;
}

std::vector<LedgerLine> paymentTotalsLines(const AccountChart& chart, const std::vector<CompletedProject>& projects)
{
    ControlBreak walk = workTypeWalk();
    for (const CompletedProject& p : projects) {
        const Sums s = paymentAmounts(chart, p);
        // Every listed project has its row, also one without lines.
        walk.add({double(p.workType)}, s, true, [&] { return completedRow(p, s); });
    }
    // finish() has to run before the lines are taken, since nothing else tells the walk that no
    // project follows the last group.
    walk.finish();
    return std::move(walk.lines());
}

namespace {

// The group's column slots, filled from the first upwards, and which codes
// are expense accounts at all.
struct ExpenseSlots {
    std::array<bool, AccountChart::kCodes> expense{};
    std::vector<int> codes;
    QStringList names;
};

// With eleven accounts in the group, the first nine of the master get slots and the last two are
// just marked as expense, so they count in 経費小計 without a column.
ExpenseSlots expenseSlots(const AccountChart& chart, int group)
{
    ExpenseSlots columns;
    for (const AccountChart::Account& a : chart.accounts) {
        if (a.code < 0 || a.major != kExpenseMajor)
            continue;
        // Marked before the group is tested, because 経費小計 covers the expense accounts of all
        // groups.
        columns.expense[a.code] = true;
        if (a.group == group && columns.codes.size() < kSlots) {
            columns.codes.push_back(a.code);
            columns.names << a.name;
        }
    }
    return columns;
}

}  // namespace

std::vector<LedgerLine> expenseBreakdownLines(const AccountChart& chart, int group,
                                              const std::vector<CompletedProject>& projects, QStringList* head)
{
    const ExpenseSlots columns = expenseSlots(chart, group);
    if (columns.codes.empty())
        return {};
    if (head) {
        QStringList names = columns.names;
        while (names.size() < kSlots)
            names << QString();
        *head = ledgerHead(QStringList{QStringLiteral("工種"), QStringLiteral("工事C"), QStringLiteral("工事名")}
                           + names + QStringList{QStringLiteral("経費小計")});
    }

    ControlBreak walk = workTypeWalk();
    for (const CompletedProject& p : projects) {
        Sums s(kAmounts, 0.0);
        // Collects the expense lines without a slot. With 100 on a slotted account and 40 on one
        // of another group, the row has 100 in its slot and 140 in 経費小計.
        double other = 0;
        for (const AccountCost& c : p.costs) {
            if (c.account < 0 || !columns.expense[c.account])
                continue;
            // Only filled slots hold an account: an account without one,
            // code 0 included, counts in 経費小計 alone.
            const auto slot = std::find(columns.codes.begin(), columns.codes.end(), c.account);
            if (slot != columns.codes.end())
                s[size_t(slot - columns.codes.begin())] += c.amount;
            else
                other += c.amount;
        }
        double inSlots = 0;
        for (int i = 0; i < kSlots; ++i)
            inSlots += s[i];
        s[9] = other + inSlots;
        // The row flag looks at the slots alone, so a project whose expenses all lie outside the
        // group, or cancel out to zero in it, gets no row of its own.
        walk.add({double(p.workType)}, s, inSlots != 0, [&] { return completedRow(p, s); });
    }
    walk.finish();
    // Without a drawn row the result is empty, sum rows included, which the writer takes as no
    // document.
    return walk.drew() ? std::move(walk.lines()) : std::vector<LedgerLine>{};
}

void writeCompletedDocument(print::PageDocument& vp, const LedgerPeriod& period, int group, const QStringList& head,
                            const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    const QString end = group ? QStringLiteral("月 完成工事経費内訳累計") : QStringLiteral("月 完成工事支払累計");
    LedgerDocument doc(vp, yearMonthTitle(period.year, period.month, end), completedFormat(), head, printedAt);
    doc.setBreakdown(group, group ? QString() : QString::fromUtf16(kNote));
    doc.begin();
    drawLedgerLines(doc, lines);
    doc.end();
}

bool writeCompletedPaymentTotals(print::PageDocument& vp, const LedgerPeriod& period, const QDateTime& printedAt)
{
    const std::vector<CompletedProject> projects = readCompletedProjects(period);
    if (projects.empty())
        return false;
    const AccountChart chart = readAccountChart();
    writeCompletedDocument(vp, period, 0, paymentTotalsHead(chart), paymentTotalsLines(chart, projects), printedAt);
    return true;
}

bool writeExpenseBreakdown(print::PageDocument& vp, const LedgerPeriod& period, int group, const QDateTime& printedAt)
{
    // The master is read first here, the reverse of the payment totals: this writer runs once per
    // group, and a group without accounts ends before the projects are queried.
    const AccountChart chart = readAccountChart();
    if (expenseSlots(chart, group).codes.empty())
        return false;  // the group has no account
    QStringList head;
    const std::vector<CompletedProject> projects = readCompletedProjects(period);
    const std::vector<LedgerLine> lines = expenseBreakdownLines(chart, group, projects, &head);
    if (lines.empty())
        return false;
    writeCompletedDocument(vp, period, group, head, lines, printedAt);
    return true;
}

bool printCompletedPaymentTotals(ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    return run.draw(QStringLiteral("完成工事支払累計"),
                    [&](print::PageDocument& vp) { return writeCompletedPaymentTotals(vp, periodOf(run), printedAt); });
}

bool printCompletedExpenseBreakdown(ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    return run.draw(QStringLiteral("完成工事経費内訳累計"), [&](print::PageDocument& vp) {
        return writeExpenseBreakdown(vp, periodOf(run), run.group(), printedAt);
    });
}

const ReportScreenSpec& kjp0200()
{
    // The breakdown has to stay in second place, because that is the procedure the screen runs for
    // groups 1 to 9.
    static const ReportScreenSpec spec = analysisScreen("KJP0200", {&printCompletedPaymentTotals,
                                                                    &printCompletedExpenseBreakdown});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0200, reports::analysis::kjp0200);
