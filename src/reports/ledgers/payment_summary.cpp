// KJP0180: the payment summaries by vendor and by work type.
#include "reports/ledgers/payment_summary.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_groups.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/report_run.h"

namespace reports {

namespace {

// Must equal the number of values sumsOf gives and the number of amount columns that end both
// headings.
constexpr size_t kWidth = 3;  // 支払金額, 消費税, 総支払額

QStringList amounts(QStringList cells, const Sums& s)
{
    for (double v : s)
        cells << amountText(v);
    return cells;
}

// The label lands in the column after the blanks and the amounts follow it, so blanks + 1 + 3 must
// equal the table's columns: 5 blanks for the vendor table's nine, 6 for the work type table's
// ten.
QStringList labelRow(int blanks, const char16_t* label, const Sums& s)
{
    QStringList cells;
    for (int i = 0; i < blanks; ++i)
        cells << QString();
    cells << QString::fromUtf16(label);
    return amounts(cells, s);
}

QString vendorCode(int v) { return codeText(v); }
QString projectCode(double p) { return projectCodeText(p); }
QString accountCode(int a) { return codeText(a); }

// The order is that of the amount columns, the total last: an amount of 1000 with a tax of 100
// gives 1000, 100, 1100.
Sums sumsOf(const PaymentGroup& g) { return {g.amount, g.tax, g.tax + g.amount}; }

}  // namespace

SummaryQuery paymentGroupsQuery(const LedgerPeriod& period, SummaryOrder order)
{
    SummaryQuery q;
    // Parameters are bound by position. The year goes in first because its mark stands before the
    // month condition in the SQL, and monthCondition is handed the same list for its own.
    q.params = {period.year};
    const QString month = monthCondition("s", MonthMode::Monthly, period.month, q.params);
    // The leading columns must match the keys the line builders pass to ControlBreak, vendor or
    // work type and project; rows of one key lying apart would break its total into pieces.
    const QString orderBy = order == SummaryOrder::ByVendor ? QStringLiteral("g.V, g.P, g.Z")
                                                            : QStringLiteral("g.B, g.P, g.V, g.Z");
    // The inner query sums per project, vendor and account, a null vendor or account counting as
    // 0. Names are looked up outside it, so a code without a master row loses its name but not its
    // amounts. The first arg fills %1; the second then fills %2, %3 and %4 in one pass, with the
    // month condition, the order and the join's prefix.
    q.sql = QStringLiteral("SELECT g.B, g.P, g.V, g.Z, g.A, g.T, "
                           "(SELECT KOJINM FROM KOJI_MST WHERE KOJICD = g.P) AS KOJINM, "
                           "(SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = g.V) AS GYOSNM, "
                           "(SELECT ZAIMNM FROM ZAIM_MST WHERE ZAIMCD = g.Z) AS ZAIMNM FROM ("
                           "SELECT k.BUCD AS B, k.KOJICD AS P, ifnull(s.GYOSCD, 0) AS V, ifnull(s.ZAIMCD, 0) AS Z, "
                           "SUM(s.KINGAKU) AS A, SUM(s.Tax) AS T "
                           "FROM KOJI_MST k %4JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD "
                           "WHERE k.NENDO = ? AND k.BUCD <> %1 AND %2 GROUP BY P, V, Z) g ORDER BY %3")
                .arg(shell::codes::OverheadWorkType)
                .arg(month, orderBy, monthParts(MonthMode::Monthly));
    return q;
}

std::vector<PaymentGroup> readPaymentGroups(const LedgerPeriod& period, SummaryOrder order)
{
    const SummaryQuery q = paymentGroupsQuery(period, order);
    std::vector<PaymentGroup> groups;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
    // The values are given by position, so they must keep the order of PaymentGroup's members.
    for (; !rs.Eof(); rs.MoveNext())
        groups.push_back({rs.value(u"B").toInt(), rs.value(u"P").toDouble(), rs.value(u"V").toInt(),
                          rs.value(u"Z").toInt(), db::NzText(rs.value(u"KOJINM")), db::NzText(rs.value(u"GYOSNM")),
                          db::NzText(rs.value(u"ZAIMNM")), rs.value(u"A").toDouble(), rs.value(u"T").toDouble()});
    return groups;
}

// Turns the groups, which must come sorted by vendor, into table rows. Two groups of one vendor
// with 1000 + 100 and 2000 + 200 make a 【計】 row of 3000, 300 and 3300.
std::vector<LedgerLine> vendorSummaryLines(const std::vector<PaymentGroup>& groups)
{
    ControlBreak walk(kWidth, {[](const Sums& s) { return labelRow(5, u"  【計】", s); }},
                      [](const Sums& s) { return labelRow(5, u"  【総計】", s); });
    for (const PaymentGroup& g : groups) {
        const Sums s = sumsOf(g);
        // The callback refers to this pass's g and s, so it is valid only during the call to add.
        walk.add({double(g.vendor)}, s, anyNonZero(s), [&] {
            return amounts({vendorCode(g.vendor), g.vendorName, projectCode(g.project), g.projectName,
                            accountCode(g.account), g.accountName},
                           s);
        });
    }
    // Has to run before the lines are taken, since the last vendor's total and the grand total
    // have no following row to bring them out.
    walk.finish();
    // When no row was drawn the result is empty, without a lone grand total, and printSummary
    // takes that as nothing to print.
    return walk.drew() ? std::move(walk.lines()) : std::vector<LedgerLine>{};
}

std::vector<LedgerLine> workTypeSummaryLines(const std::vector<PaymentGroup>& groups)
{
    ControlBreak walk(kWidth,
                      {[](const Sums& s) { return labelRow(6, u"  【中計】", s); },
                       [](const Sums& s) { return labelRow(6, u"   【計】", s); }},
                      [](const Sums& s) { return labelRow(6, u"  【総計】", s); });
    for (const PaymentGroup& g : groups) {
        const Sums s = sumsOf(g);
        // Keys run from the outer to the inner, work type then project, as the query sorts them.
        // The work type is widened to double because the project code already is one.
        walk.add({double(g.workType), g.project}, s, anyNonZero(s), [&] {
            return amounts({codeText(g.workType), projectCode(g.project), g.projectName, vendorCode(g.vendor),
                            g.vendorName, accountCode(g.account), g.accountName},
                           s);
        });
    }
    walk.finish();
    return walk.drew() ? std::move(walk.lines()) : std::vector<LedgerLine>{};
}

QStringList vendorSummaryHead()
{
    return ledgerHead({QStringLiteral("業C"), QStringLiteral("業者名"), QStringLiteral("工事C"),
                       QStringLiteral("工事名"), QStringLiteral("科C"), QStringLiteral("科目名"),
                       QStringLiteral("支払金額"), QStringLiteral("消費税"), QStringLiteral("総支払額")});
}

QString vendorSummaryFormat()
{
    // One entry per heading and per cell of vendorSummaryLines, so a column is added or removed in
    // all three together. Codes and amounts carry ">", names "<".
    return QStringLiteral(">+600|<+1800|>+1150|<+2200|>+500|<+1200|>+1400|>+1400|>+1400;");
}

QStringList workTypeSummaryHead()
{
    return ledgerHead({QStringLiteral("工種"), QStringLiteral("工事C"), QStringLiteral("工事名"), QStringLiteral("業C"),
                       QStringLiteral("業者名"), QStringLiteral("科C"), QStringLiteral("科目名"),
                       QStringLiteral("支払金額"), QStringLiteral("消費税"), QStringLiteral("総支払額")});
}

QString workTypeSummaryFormat()
{
    // The vendor table's columns in another order plus 400 for 工種, which makes 12050 in all
    // against 11650.
    return QStringLiteral(">+400|>+1150|<+2200|>+600|<+1800|>+500|<+1200|>+1400|>+1400|>+1400;");
}

namespace {

int writeSummary(print::PageDocument& vp, const LedgerPeriod& period, const QString& end, const QString& format,
                 const QStringList& head, const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    // `end` starts with 月 because it follows the month's number in the title.
    LedgerDocument doc(vp, yearMonthTitle(period.year, period.month, end), format, head, printedAt);
    doc.begin();
    drawLedgerLines(doc, lines);
    doc.end();
    return vp.PageCount();
}

bool printSummary(ReportRun& run, SummaryOrder order)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    shell::BusyCursor busy;  // reading the sums takes a moment of its own
    // Read before run.draw, unlike the project ledgers, so the document is begun only once there
    // are lines for it.
    const std::vector<PaymentGroup> groups = readPaymentGroups(periodOf(run), order);
    const bool byVendor = order == SummaryOrder::ByVendor;
    const std::vector<LedgerLine> lines = byVendor ? vendorSummaryLines(groups) : workTypeSummaryLines(groups);
    if (lines.empty())
        return false;
    // Ended by hand because run.draw is still inside the scope of `busy`, and the wait cursor
    // would otherwise last through it.
    busy.restore();
    run.draw(byVendor ? QStringLiteral("業者別支払集計明細") : QStringLiteral("工事別支払集計明細"),
             [&](print::PageDocument& vp) {
                 byVendor ? writeVendorSummary(vp, periodOf(run), lines, printedAt)
                          : writeWorkTypeSummary(vp, periodOf(run), lines, printedAt);
                 return true;
             });
    return true;
}

}  // namespace

int writeVendorSummary(print::PageDocument& vp, const LedgerPeriod& period, const std::vector<LedgerLine>& lines,
                       const QDateTime& printedAt)
{
    // Title, widths and headings belong together and fit only lines built by vendorSummaryLines;
    // the work type lines have one column more.
    return writeSummary(vp, period, QStringLiteral("月 業者別支払集計明細"), vendorSummaryFormat(), vendorSummaryHead(),
                        lines, printedAt);
}

int writeWorkTypeSummary(print::PageDocument& vp, const LedgerPeriod& period, const std::vector<LedgerLine>& lines,
                         const QDateTime& printedAt)
{
    return writeSummary(vp, period, QStringLiteral("月 工事別支払集計明細"), workTypeSummaryFormat(),
                        workTypeSummaryHead(), lines, printedAt);
}

bool printVendorPaymentSummary(ReportRun& run) { return printSummary(run, SummaryOrder::ByVendor); }

bool printWorkTypePaymentSummary(ReportRun& run) { return printSummary(run, SummaryOrder::ByWorkType); }

const ReportScreenSpec& kjp0180()
{
    // Built on the first call and kept, so the reference returned stays valid. Two boxes add no
    // height, which leaves the buttons at 4260.
    static const ReportScreenSpec spec = ledgerScreen("KJP0180", u"業工別支払集計表  【 B4用紙 】",
                                                      {
                                                          {0, u"業者別支払集計明細", &printVendorPaymentSummary},
                                                          {1, u"工事別支払集計明細", &printWorkTypePaymentSummary},
                                                      });
    return spec;
}

}  // namespace reports

TAKUCHO_REPORT_SCREEN(KJP0180, reports::kjp0180);
