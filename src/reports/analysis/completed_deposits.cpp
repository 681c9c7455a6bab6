// The completed-works deposit statement: the projects with their deposits
// summed in one query, the groups and their 【計】 rows drawn here.
#include "reports/analysis/completed_deposits.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_report.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/ledger_screens.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"

#include <array>

namespace reports::analysis {

namespace {

using Amounts = std::array<double, 9>;

// SUM over no deposits yields Null, so a project without deposits counts as zero here.
double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The amounts stand in the order of the last nine heads. A contract of 1000 with 100 tax and
// deposits of 400 with 40 tax gives 1000, 100, 1100, 400, 40, 440, 600, 60, 660. Deposits above
// the contract make the outstanding amount negative.
Amounts amountsOf(const CompletedDeposit& d)
{
    const double contract = d.contract + d.contractTax, received = d.deposits + d.depositTax;
    return {d.contract,
            d.contractTax,
            contract,
            d.deposits,
            d.depositTax,
            received,
            d.contract - d.deposits,
            d.contractTax - d.depositTax,
            contract - received};
}

QStringList amountCells(QStringList cells, const Amounts& a)
{
    for (double v : a)
        cells << amountText(v);
    return cells;
}

// Three empty cells put the label under 完成月, directly before the amounts.
QStringList sumRow(const char16_t* label, const Amounts& a)
{
    return amountCells({QString(), QString(), QString(), QString::fromUtf16(label)}, a);
}

// Serves both a project into its group and a closed group into the grand total, so 【総計】 is the sum
// of the 【計】 rows.
void addInto(Amounts& to, const Amounts& from)
{
    for (size_t i = 0; i < to.size(); ++i)
        to[i] += from[i];
}

}  // namespace

// The deposits come from two subqueries instead of a join, so a project stays one row however many
// deposits it has, and still appears with Null sums when it has none. The numbered parameters let
// one bound date serve three date conditions. The ORDER BY carries the grouping: the writer closes
// a group when the key changes, so the rows of one group must arrive together.
QString completedDepositsSql(DepositGrouping grouping)
{
    // Deposits of every month up to the chosen one, also before the year,
    // each project's from the project, date and amount index.
    return QStringLiteral("SELECT k.BUCD, k.KKYACD, k.KOJICD, k.KOJINM, k.KANSEIYM, k.KINGAKU, k.Tax, "
                          "(SELECT SUM(n.KINGAKU) FROM NYUK_HYO n WHERE n.KOJICD = k.KOJICD AND %2) AS DEPOSITS, "
                          "(SELECT SUM(n.Tax) FROM NYUK_HYO n WHERE n.KOJICD = k.KOJICD AND %2) AS DEPOSITTAX "
                          "FROM KOJI_MST k WHERE k.NENDO = ?2 AND %3 "
                          "ORDER BY %1, k.KOJICD")
        .arg(grouping == DepositGrouping::ByWorkType ? QStringLiteral("k.BUCD")
                                                     : QStringLiteral("k.KKYACD COLLATE NOCASE"),
             shell::StoredDateInSql(u"n.YMD", {}, u"?1"), shell::StoredDateInSql(u"k.KANSEIYM", {}, u"?1"));
}

std::vector<CompletedDeposit> readCompletedDeposits(DepositGrouping grouping, const LedgerPeriod& period)
{
    std::vector<CompletedDeposit> rows;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, completedDepositsSql(grouping), db::ReadOnly, {period.end(), period.year});
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({rs.value(u"BUCD").isNull() ? 0 : rs.value(u"BUCD").toInt(), db::NzText(rs.value(u"KKYACD")),
                        amountOf(rs.value(u"KOJICD")), db::NzText(rs.value(u"KOJINM")),
                        analysis::monthText(rs.value(u"KANSEIYM")), amountOf(rs.value(u"KINGAKU")),
                        amountOf(rs.value(u"Tax")), amountOf(rs.value(u"DEPOSITS")),
                        amountOf(rs.value(u"DEPOSITTAX"))});
    return rows;
}

// Draws in one pass with a control break: detail rows add into the group, a key change closes the
// group into the grand total, and the last group is closed after the loop.
bool writeCompletedDeposits(print::PageDocument& vp, DepositGrouping grouping, const LedgerPeriod& period,
                            const QDateTime& printedAt)
{
    const std::vector<CompletedDeposit> rows = readCompletedDeposits(grouping, period);
    // Leaving before the LedgerDocument exists means that an empty result draws nothing.
    if (rows.empty())
        return false;
    const bool byCustomer = grouping == DepositGrouping::ByCustomer;
    const QString title = (byCustomer ? QStringLiteral("完成工事入金明細表(顧客別)  ")
                                      : QStringLiteral("完成工事入金明細表(工種別)  "))
                          + text::Format(period.year, QStringLiteral("0000")) + QStringLiteral("年度  ")
                          + reports::monthText(period.month) + QStringLiteral("月現在");
    // Thirteen formats here, thirteen heads below and thirteen cells in each row belong together;
    // a column added to one has to be added to the others.
    const QString format = (byCustomer ? QStringLiteral("<+2400") : QStringLiteral("^+400"))
                           + QStringLiteral("|>+1150|<+2400|^+1000|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|"
                                            ">+1400|>+1400;");
    const QStringList head = ledgerHead(
        {byCustomer ? QStringLiteral("顧客") : QStringLiteral("工種"), QStringLiteral("工事C"),
         QStringLiteral("工事名"), QStringLiteral("完成月"), QStringLiteral("工事契約金"), QStringLiteral("契約消費税"),
         QStringLiteral("契約総額"), QStringLiteral("総入金額"), QStringLiteral("入金消費税"),
         QStringLiteral("入金総額"), QStringLiteral("未収金額"), QStringLiteral("未収消費税"),
         QStringLiteral("未収総額")});
    LedgerDocument doc(vp, title, format, head, printedAt);
    doc.begin();
    shell::Lookups names;
    // Codes that differ only in letter case are one customer.
    auto keyOf = [&](const CompletedDeposit& d) {
        return byCustomer ? d.customer.toUpper() : QString::number(d.workType);
    };
    QString key;
    Amounts group{}, grand{};
    // Keeps the first row from closing a group that does not exist yet; without it a first key
    // other than the empty string would draw a zero 【計】 row ahead of the details.
    bool started = false;
    for (const CompletedDeposit& d : rows) {
        if (started && keyOf(d) != key) {
            doc.groupRow(sumRow(u"【計】", group));
            // The group goes into the grand total before it is cleared, otherwise its amounts
            // would be lost to 【総計】.
            addInto(grand, group);
            group = {};
        }
        started = true;
        key = keyOf(d);
        const Amounts a = amountsOf(d);
        const QString first = byCustomer ? names.GetKkyaName(d.customer)
                                         : text::Format(d.workType, QStringLiteral("#0"));
        doc.detailRow(amountCells({first, projectCodeText(d.code), d.name, d.completed}, a));
        addInto(group, a);
    }
    // No later row triggers the break for the last group, so it is closed here. The empty case
    // returned earlier, so there is a group to close.
    doc.closingRow(sumRow(u"【計】", group));
    addInto(grand, group);
    doc.closingRow(sumRow(u"【総計】", grand));
    doc.end();
    return true;
}

namespace {

bool printCompletedDeposits(ReportRun& run, DepositGrouping grouping)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    return run.draw(grouping == DepositGrouping::ByCustomer ? QStringLiteral("完成工事入金明細表(顧客別)")
                                                            : QStringLiteral("完成工事入金明細表(工種別)"),
                    [&](print::PageDocument& vp) {
                        return writeCompletedDeposits(vp, grouping, periodOf(run), printedAt);
                    });
}

}  // namespace

bool printCompletedDepositsByWorkType(ReportRun& run)
{
    return printCompletedDeposits(run, DepositGrouping::ByWorkType);
}

bool printCompletedDepositsByCustomer(ReportRun& run)
{
    return printCompletedDeposits(run, DepositGrouping::ByCustomer);
}

const ReportScreenSpec& kjp0120()
{
    // The order of the two procedures is their run order, work type before customer. The static is
    // built on the first call and keeps the returned reference valid afterwards.
    static const ReportScreenSpec spec = analysisScreen("KJP0120", {&printCompletedDepositsByWorkType,
                                                                    &printCompletedDepositsByCustomer});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0120, reports::analysis::kjp0120);
