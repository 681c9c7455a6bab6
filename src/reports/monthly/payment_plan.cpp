// 払日別支払計画表: two grouped reads (lines by vendor and pay day, the
// month's headers), summed into a table by pay day, then one page.
#include "reports/monthly/payment_plan.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <QHash>

#include <climits>
#include <cmath>
#include <set>

namespace reports::monthly {

namespace {

// Builds a table of one month's payments by pay day and prints it. readPaymentPlan makes two
// passes: the grouped lines fill amount and tax and note the pay days of each vendor, then the
// headers fill bills and deductions, using those notes where a header has no day of its own, so
// the lines must be read first. runPaymentPlan draws from the finished plan. The constant marks a
// pay day without a row; being negative, it can't be mistaken for one of the rows 1 to 99.
constexpr int kBadPayDay = -1;

// A stored pay day as a row of the table: 0 is the month end; anything
// that is not a whole number from 0 to 99 has no row.
int payDayRow(const QVariant& stored)
{
    bool ok = false;
    const double d = db::NzValue(stored).toDouble(&ok);
    // 20 passes; 5.5 fails the trunc test, 100 lies past the month end's 99, and text that is no
    // number fails on ok.
    if (!ok || d != std::trunc(d) || d < 0 || d > shell::codes::MonthEndPayDay)
        return kBadPayDay;
    // A stored 0 becomes 99 here, which is why index 0 of the table stays unused.
    return shell::codes::PayDayKey(int(d));
}

QString payDayText(const QVariant& stored) { return stored.isNull() ? QStringLiteral("なし") : db::NzText(stored); }

}  // namespace

// Null and 0 form separate groups in SQL and count as two in lineGroups; payDayRow then brings
// both to the month end row.
QString paymentPlanLinesSql()
{
    return QStringLiteral("SELECT GYOSCD, HARAIBI, Sum(KINGAKU) AS KINGAKU, Sum(Tax) AS TAX FROM %1 JOIN SEIK_HYO"
                          " WHERE %2 GROUP BY GYOSCD, HARAIBI ORDER BY GYOSCD, HARAIBI")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?1", u"?2"));
}

// The left join keeps a header whose vendor has no master record. The alias tells the vendor's
// HARAIBI from the header's own, since the fallback needs both.
QString paymentPlanHeadersSql()
{
    return QStringLiteral(
               "SELECT h.GYOSCD, h.HARAIBI, h.TEGATA, h.ANZEN, h.KAIHI2, h.TATEKAE, g.HARAIBI AS VENDORHARAIBI"
               " FROM %1 JOIN SIHA_HYO AS h LEFT JOIN GYOS_MST AS g ON g.GYOSCD = h.GYOSCD"
               " WHERE %2 ORDER BY h.GYOSCD, h.HARAIBI")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"h.YMD", u"m", u"?1", u"?2"));
}

PaymentPlan readPaymentPlan(const Month& month)
{
    PaymentPlan plan;
    // Pay days of each vendor's lines, for its headers without one.
    QHash<qint64, std::set<int>> linePayDays;
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, paymentPlanLinesSql(), db::ReadOnly, {month.from, month.end});
        for (; !rs.Eof(); rs.MoveNext()) {
            ++plan.lineGroups;
            const qint64 vendor = db::NzValue(rs.value(u"GYOSCD")).toLongLong();
            const int day = payDayRow(rs.value(u"HARAIBI"));
            // The set holds table rows, not stored values, so 0 and 99 count as one day. A bad day
            // goes in too, ahead of the skip below: a vendor with days 20 and -1 counts as having
            // several.
            linePayDays[vendor].insert(day);
            if (day == kBadPayDay) {
                plan.leftOut << QStringLiteral(
                                    "業者 %1 の明細（払日 %2）は払日が正しくないため計画表に含めていません。")
                                    .arg(vendor)
                                    .arg(payDayText(rs.value(u"HARAIBI")));
                continue;
            }
            PayDaySums& s = plan.days[size_t(day)];
            s.amount = addYen(s.amount, db::NzValue(rs.value(u"KINGAKU")).toDouble());
            s.tax = addYen(s.tax, db::NzValue(rs.value(u"TAX")).toDouble());
        }
    }
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, paymentPlanHeadersSql(), db::ReadOnly, {month.from, month.end});
        for (; !rs.Eof(); rs.MoveNext()) {
            ++plan.headers;
            const qint64 vendor = db::NzValue(rs.value(u"GYOSCD")).toLongLong();
            int day;
            // The test is for Null, not for 0: a stored 0 is a pay day of the header's own and
            // means the month end.
            if (!rs.value(u"HARAIBI").isNull()) {
                day = payDayRow(rs.value(u"HARAIBI"));
            } else {
                // Lines on day 20 alone give the set {20} and send the header to row 20; {10, 20}
                // doesn't settle it, so the master record decides.
                const auto lines = linePayDays.constFind(vendor);
                if (lines != linePayDays.cend() && lines->size() == 1)
                    day = *lines->begin();
                else  // lines on several pay days, or none: the vendor's own
                    day = payDayRow(rs.value(u"VENDORHARAIBI"));
            }
            if (day == kBadPayDay) {
                plan.leftOut << QStringLiteral(
                                    "業者 %1 の支払内訳（払日 %2）は払日が正しくないため計画表に含めていません。")
                                    .arg(vendor)
                                    .arg(payDayText(rs.value(u"HARAIBI").isNull() ? rs.value(u"VENDORHARAIBI")
                                                                                  : rs.value(u"HARAIBI")));
                continue;
            }
            PayDaySums& s = plan.days[size_t(day)];
            s.bills = addYen(s.bills, db::NzValue(rs.value(u"TEGATA")).toDouble());
            s.safety = addYen(s.safety, db::NzValue(rs.value(u"ANZEN")).toDouble());
            s.fee2 = addYen(s.fee2, db::NzValue(rs.value(u"KAIHI2")).toDouble());
            s.advances = addYen(s.advances, db::NzValue(rs.value(u"TATEKAE")).toDouble());
        }
    }
    // Summed from the finished rows, so records left out above are missing from the total as well.
    for (size_t d = 1; d < plan.days.size(); ++d) {
        const PayDaySums& s = plan.days[d];
        plan.total.amount += s.amount;
        plan.total.tax += s.tax;
        plan.total.bills += s.bills;
        plan.total.safety += s.safety;
        plan.total.fee2 += s.fee2;
        plan.total.advances += s.advances;
    }
    return plan;
}

const ListLayout& paymentPlanLayout()
{
    // One page head: the rows of at most 99 pay days run on where the
    // table takes them.
    static const ListLayout layout{
        print::Paper(print::PaperKind::A4, print::Landscape),
        true,
        INT_MAX,
        QStringLiteral(">+600|>+1400|>+1200|>+1400|>+1200|>+1200|>+1200|>+1400|>+1400;"),
        QStringLiteral("\r払日\r|金額|消費税|総支払額|安全会費|会費Ⅱ|立替|現金|手形;"),
    };
    return layout;
}

namespace {

QStringList planRow(const QString& first, const PayDaySums& s)
{
    // The cells follow the column order of paymentPlanLayout. With amount 100000, tax 10000, bills
    // 50000, safety 1000, fee2 500 and no advances, 総支払額 is 110000 and 現金 is 58500.
    return {first,
            amountText(s.amount),
            amountText(s.tax),
            amountText(s.amount + s.tax),
            amountText(s.safety),
            amountText(s.fee2),
            amountText(s.advances),
            amountText(s.cash()),
            amountText(s.bills)};
}

}  // namespace

ListRun runPaymentPlan(const Month& month, const DocumentSource& document, const Clock& clock)
{
    ListRun run;
    const PaymentPlan plan = readPaymentPlan(month);
    // Both counts include the groups and headers left out, so a month with nothing but bad pay
    // days is still drawn, with a total row of zeros, and its notes reach the caller.
    if (plan.lineGroups == 0 && plan.headers == 0)
        return run;
    run.records = plan.lineGroups + plan.headers;
    run.notes = plan.leftOut;

    ListPrinter out(document(), paymentPlanLayout(), month.key + QStringLiteral("月払日別支払計画表"), clock());
    for (int d = 1; d <= shell::codes::MonthEndPayDay; ++d) {
        const PayDaySums& s = plan.days[size_t(d)];
        if (s.amount != 0)
            out.bodyRow(planRow(d == shell::codes::MonthEndPayDay ? QStringLiteral("末") : QString::number(d), s));
    }
    out.bodyRow(planRow(QStringLiteral("計"), plan.total));
    run.sent = out.finish();
    run.pages = out.document().PageCount();
    return run;
}

}  // namespace reports::monthly
