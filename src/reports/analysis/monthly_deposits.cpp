// The monthly deposit statement: one query for the month's deposits with
// their project's name, a row each and the 【総計】 row.
#include "reports/analysis/monthly_deposits.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/ledger_screens.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"

namespace reports::analysis {

namespace {

// A Null amount or tax counts as 0, so such a deposit still gets its row and adds nothing to that
// total.
double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

// Both variants share one text and differ in the test on KANSEIYM: the completed one passes ?3 as
// the end of the range, the other passes it as the start and also admits a Null completion date.
// The three parts go in through a single arg() call, so a percent sign followed by a digit inside
// an inserted part would not be replaced again. The inner join drops deposits whose project has no
// KOJI_MST row, and rowid keeps deposits of equal date and project in a fixed order.
QString monthlyDepositsSql(bool completed)
{
    // Deposits without a date received come first.
    // ?1 the year, ?2 the month's first day, ?3 its bound.
    return QStringLiteral("SELECT n.KOJICD, k.KOJINM, n.NYUKB, n.KINGAKU, n.Tax, n.NYUYMD FROM NYUK_HYO n "
                          "JOIN KOJI_MST k ON k.KOJICD = n.KOJICD JOIN %3 WHERE k.NENDO = ?1 AND %1 "
                          "AND %2 ORDER BY n.NYUYMD, n.KOJICD, n.rowid")
        .arg(completed
                 ? shell::StoredDateInSql(u"k.KANSEIYM", {}, u"?3")
                 : QStringLiteral("(k.KANSEIYM IS NULL OR %1)").arg(shell::StoredDateInSql(u"k.KANSEIYM", u"?3", {})),
             shell::InDatePartSql(u"n.YMD", u"m", u"?2", u"?3"), shell::DatePartsSql(u"m"));
}

bool writeMonthlyDeposits(print::PageDocument& vp, bool completed, const LedgerPeriod& period,
                          const QDateTime& printedAt)
{
    const QString from = period.month.toString(Qt::ISODate);
    const QString end = period.end();
    db::Database database;
    db::Recordset rs;
    // The values bind by position and must stay in the order year, first day, bound. Returning on
    // an empty result before the document object exists means nothing is drawn for a month without
    // deposits.
    shell::OpenDataQuery(database, rs, monthlyDepositsSql(completed), db::ReadOnly, {period.year, from, end});
    if (rs.Eof())
        return false;

    const QString title = yearMonthTitle(period.year, period.month,
                                         completed ? QStringLiteral("月 入金明細表(完成工事)")
                                                   : QStringLiteral("月 入金明細表(未完成工事)"));
    // Seven columns: the widths, the captions and the cells of each detail row must agree in
    // number and order. The last one is captioned 備考 but carries the date received.
    LedgerDocument doc(vp, title, QStringLiteral(">+1100|<+2400|^+1400|>+1400|>+1400|>+1400|^+1400;"),
                       ledgerHead({QStringLiteral("工事C"), QStringLiteral("工事名"), QStringLiteral("入金区分"),
                                   QStringLiteral("入金金額"), QStringLiteral("消費税"), QStringLiteral("総入金額"),
                                   QStringLiteral("備考")}),
                       printedAt);
    doc.begin();
    double amount = 0, tax = 0, total = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double a = amountOf(rs.value(u"KINGAKU")), t = amountOf(rs.value(u"Tax"));
        const QVariant received = rs.value(u"NYUYMD");
        const QVariant method = rs.value(u"NYUKB");
        // The total is worked out here, not read: 1,000,000 with a tax of 100,000 prints
        // 1,100,000. A Null payment method is looked up as 0, and a Null date leaves the last cell
        // empty.
        doc.detailRow({projectCodeText(rs.value(u"KOJICD")), db::NzText(rs.value(u"KOJINM")),
                       shell::PayMethodText(method.isNull() ? 0 : method.toInt()), amountText(a), amountText(t),
                       amountText(a + t),
                       received.isNull() ? QString() : text::Format(received, QStringLiteral("yyyy/mm/dd"))});
        amount += a;
        tax += t;
        total += a + t;
    }
    doc.closingRow({QString(), QString(), QStringLiteral("【総計】"), amountText(amount), amountText(tax),
                    amountText(total)});
    doc.end();
    return true;
}

namespace {

// The print time is taken once, before drawing starts. The callback refers to locals of this
// function, so it may only run while the draw call is still in progress.
bool printDeposits(ReportRun& run, bool completed)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    return run.draw(completed ? QStringLiteral("入金明細(完成工事)") : QStringLiteral("入金明細(未完成工事)"),
                    [&](print::PageDocument& vp) {
                        return writeMonthlyDeposits(vp, completed, periodOf(run), printedAt);
                    });
}

}  // namespace

bool printCompletedDeposits(ReportRun& run) { return printDeposits(run, true); }

bool printUncompletedDeposits(ReportRun& run) { return printDeposits(run, false); }

const ReportScreenSpec& kjp0130()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The completed statement comes first in the list of procedures.
    static const ReportScreenSpec spec = analysisScreen("KJP0130",
                                                        {&printCompletedDeposits, &printUncompletedDeposits});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0130, reports::analysis::kjp0130);
