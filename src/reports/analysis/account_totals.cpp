// The major-account totals: one grouped query a section, its financial
// accounts folded into their major account here.
#include "reports/analysis/account_totals.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/ledger_screens.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/period.h"

namespace reports::analysis {

namespace {

// Draws the major-account totals list, section by section, with a total line after each section
// that has rows and a grand total at the end. Data runs from the query through a fold into one sum
// per major account to the printed rows. The fold relies on the query's sort order, so the two
// must change together. The drawing takes its sums from a reader function, so it can run on other
// data than the database. The monthly and the cumulative document share all of this and differ in
// the month condition, the title and the rows a page. The array here fixes the order of the
// sections on paper.
constexpr std::array<AccountSection, 3> kSections{AccountSection::Completed, AccountSection::Uncompleted,
                                                  AccountSection::Overhead};

QString sectionLabel(AccountSection section)
{
    switch (section) {
    case AccountSection::Completed: return QStringLiteral("完成工事");
    case AccountSection::Uncompleted: return QStringLiteral("未完成工事");
    case AccountSection::Overhead: return QStringLiteral("一般管理費");
    }
    return QString();
}

// Gives the same six cells as majorAccountRow, so totals stand under their columns: the label
// takes the section's place, and code and name stay blank.
QStringList totalRow(const char16_t* label, double amount, double tax)
{
    return {QString::fromUtf16(label), QString(),       QString(),
            amountText(amount),        amountText(tax), amountText(amount + tax)};
}

// SQL's SUM gives Null when all the summed values are Null; such a group counts as 0.
double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

// The placeholders are filled by position, so values are appended in the order their conditions
// stand in the WHERE clause: the year, then the section's dates, then those of the month
// condition. Moving a condition means moving its values too.
LedgerQuery majorAccountQuery(AccountSection section, MonthMode mode, const LedgerPeriod& period)
{
    QVariantList params{period.year};
    const QString end = period.end();
    const int overhead = shell::codes::OverheadWorkType;
    QString condition;
    switch (section) {
    case AccountSection::Completed:
        condition = QStringLiteral("k.BUCD <> %1 AND %2")
                        .arg(QString::number(overhead), shell::StoredDateInSql(u"k.KANSEIYM", {}, u"?"));
        params << end << end;
        break;
    case AccountSection::Uncompleted:
        // Takes the other side of the same end date. The Null test is needed because in SQL a
        // comparison with Null is not true, and a project without a completion date belongs here.
        condition = QStringLiteral("k.BUCD <> %1 AND (k.KANSEIYM IS NULL OR %2)")
                        .arg(QString::number(overhead), shell::StoredDateInSql(u"k.KANSEIYM", u"?", {}));
        params << end << end;
        break;
    // Overhead goes by work type alone, so it adds no date value.
    case AccountSection::Overhead: condition = QStringLiteral("k.BUCD = %1").arg(overhead); break;
    }
    // Handed params last, since its text follows the section's condition.
    condition += QStringLiteral(" AND ") + monthCondition("s", mode, period.month, params);
    // By financial account within its major account, so the lowest-coded
    // account with lines names the row.
    const QString sql = QStringLiteral(
                            "SELECT ifnull(z.DAICD, 0) AS D, z.DAINM, SUM(s.KINGAKU) AS AMOUNT, SUM(s.Tax) AS TAX "
                            "FROM KOJI_MST k %2JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD "
                            "LEFT JOIN ZAIM_MST z ON z.ZAIMCD = s.ZAIMCD "
                            "WHERE k.NENDO = ? AND %1 GROUP BY s.ZAIMCD ORDER BY D, s.ZAIMCD")
                            .arg(condition, monthParts(mode));
    return {sql, params};
}

// Rows of (major 1, 500), (major 1, 300) and (major 2, 100) become two sums, 800 and 100. A line
// whose account is not in ZAIM_MST survives the LEFT JOIN and counts under major account 0.
std::vector<MajorAccountSum> readMajorAccountSums(AccountSection section, MonthMode mode, const LedgerPeriod& period)
{
    const LedgerQuery q = majorAccountQuery(section, mode, period);
    std::vector<MajorAccountSum> sums;
    // Declared before the recordset, so it is destroyed after it.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
    for (; !rs.Eof(); rs.MoveNext()) {
        const int major = rs.value(u"D").toInt();
        // Looking at the last sum is enough because the rows come sorted by D; in another order
        // one major account would appear twice. The name comes from the row that opens the sum.
        if (sums.empty() || sums.back().major != major)
            sums.push_back({major, db::NzText(rs.value(u"DAINM")), 0, 0});
        sums.back().amount += amountOf(rs.value(u"AMOUNT"));
        sums.back().tax += amountOf(rs.value(u"TAX"));
    }
    return sums;
}

QStringList majorAccountRow(AccountSection section, const MajorAccountSum& sum)
{
    return {sectionLabel(section),
            text::Format(sum.major, QStringLiteral("#0")),
            sum.name,
            amountText(sum.amount),
            amountText(sum.tax),
            amountText(sum.amount + sum.tax)};
}

// Returns a reference to a static object, which stays valid after the call.
const ListLayout& accountTotalsLayout(MonthMode mode)
{
    // Six columns, which the header and both row builders must match in number and order.
    static const QString format = QStringLiteral("^+1200|^+1000|<+2400|>+1400|>+1400|>+1400;");
    // Every head between line ends, so that all of them read on the middle
    // line of the three that the first one takes.
    static const QString header = QStringLiteral(
        "\r完成区分\r|\r大科目C\r|\r大科目名\r|\r支払金額\r|\r消費税\r|\r総支払額\r;");
    static const ListLayout monthlyLayout{
        print::Paper(print::PaperKind::A4), true, 40, format, header, print::BorderAll};
    static const ListLayout cumulativeLayout{
        print::Paper(print::PaperKind::A4), true, 45, format, header, print::BorderAll};
    return mode == MonthMode::Monthly ? monthlyLayout : cumulativeLayout;
}

// The text starts with 月 because it follows directly on the month that yearMonthTitle puts in
// front.
QString accountTotalsTitle(MonthMode mode, const LedgerPeriod& period)
{
    return yearMonthTitle(period.year, period.month,
                          mode == MonthMode::Monthly ? QStringLiteral("月 財務大科目集計（月別）")
                                                     : QStringLiteral("月 財務大科目集計（累計）"));
}

// The lambda opens a database for each section read. Capturing by reference holds because it is
// called before this function returns.
bool writeAccountTotals(print::PageDocument& vp, MonthMode mode, const LedgerPeriod& period, const QDateTime& printedAt)
{
    return drawAccountTotals(vp, mode, period, printedAt,
                             [&](AccountSection section) { return readMajorAccountSums(section, mode, period); });
}

bool drawAccountTotals(print::PageDocument& vp, MonthMode mode, const LedgerPeriod& period, const QDateTime& printedAt,
                       const SectionReader& read)
{
    // Begun before the sections are read, as the document it stands for.
    ListPrinter out(vp, accountTotalsLayout(mode), accountTotalsTitle(mode, period), printedAt);
    double amount = 0, tax = 0;
    bool drew = false;
    for (const AccountSection section : kSections) {
        double sectionAmount = 0, sectionTax = 0;
        // A flag, not a test of the sums: accounts of 500 and -500 are both drawn though their
        // section total is 0.
        bool sectionDrew = false;
        for (const MajorAccountSum& sum : read(section)) {
            // Both must be 0: an amount of 0 with a tax of 50 is still drawn.
            if (sum.amount == 0 && sum.tax == 0)
                continue;  // lines that cancel out
            out.bodyRow(majorAccountRow(section, sum));
            sectionAmount += sum.amount;
            sectionTax += sum.tax;
            sectionDrew = true;
        }
        if (!sectionDrew)
            continue;
        out.totalRow(totalRow(u"【計】", sectionAmount, sectionTax), false);
        amount += sectionAmount;
        tax += sectionTax;
        drew = true;
    }
    // Leaves before the grand total, so an empty list gets no total line.
    if (!drew)
        return false;
    out.totalRow(totalRow(u"【総計】", amount, tax), false);
    out.endTotals();
    return true;
}

namespace {

// The time is taken once, before drawing starts, and passed down as the document's stamp.
bool printAccountTotals(ReportRun& run, MonthMode mode)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    return run.draw(mode == MonthMode::Monthly ? QStringLiteral("財務大科目集計（月別）")
                                               : QStringLiteral("財務大科目集計（累計）"),
                    [&](print::PageDocument& vp) { return writeAccountTotals(vp, mode, periodOf(run), printedAt); });
}

}  // namespace

bool printMonthlyAccountTotals(ReportRun& run) { return printAccountTotals(run, MonthMode::Monthly); }

bool printCumulativeAccountTotals(ReportRun& run) { return printAccountTotals(run, MonthMode::Cumulative); }

// The procedures pair by position with the check boxes of the KJP0260 row in the screen table:
// monthly first, cumulative second.
const ReportScreenSpec& kjp0260()
{
    static const ReportScreenSpec spec = analysisScreen("KJP0260",
                                                        {&printMonthlyAccountTotals, &printCumulativeAccountTotals});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0260, reports::analysis::kjp0260);
