// 支払手形集計: one query over the range, a day row after each date that
// had more than one bill.
#include "reports/monthly/bills_payable.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/document/report_values.h"
#include "shell/database.h"

namespace reports::monthly {

namespace {

// Only two cells for the three-column layout: a total has nothing for 備考.
QStringList sumRow(const QString& label, qint64 sum) { return {label, amountText(sum)}; }

}  // namespace

// The two placeholders take the first and last day in that order. A Null TEGATA fails the <> 0
// test and is left out like a 0. KESSAIBI must stay the first sort key, because runBillsPayable
// closes a day as soon as the date changes.
QString billsPayableSql()
{
    // Headers of vendors no longer on file are not listed (inner join).
    return QStringLiteral("SELECT s.KESSAIBI, s.TEGATA, s.YMD, g.GYOSNAME FROM SIHA_HYO AS s"
                          " INNER JOIN GYOS_MST AS g ON s.GYOSCD = g.GYOSCD"
                          " WHERE s.TEGATA <> 0 AND s.KESSAIBI >= ? AND s.KESSAIBI <= ?"
                          " ORDER BY s.KESSAIBI, s.YMD, s.GYOSCD, s.HARAIBI");
}

const ListLayout& billsPayableLayout()
{
    static const ListLayout layout{
        print::Paper(print::PaperKind::A4, print::Portrait), true, 35, QStringLiteral("<+1400|>+1600|<+5000;"),
        QStringLiteral("\r手形決済日\r|手形支払額|備考;"),
    };
    return layout;
}

ListRun runBillsPayable(const QDate& from, const QDate& to, const DocumentSource& document, const Clock& clock)
{
    ListRun run;
    // An invalid date returns the empty run before the clock or the database is touched.
    if (!from.isValid() || !to.isValid())
        return run;
    const QDateTime runTime = clock();
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, billsPayableSql(), db::ReadOnly, {from, to});
    if (rs.Eof())
        return run;

    // The title stands on a line of its own, the run time below it.
    const QString title = QStringLiteral("支払手形集計  ") + from.toString(QStringLiteral("yyyy/MM/dd")) + u'～'
                          + to.toString(QStringLiteral("yyyy/MM/dd")) + u'\r';
    ListPrinter out(document(), billsPayableLayout(), title, runTime);
    const QString kDayTotal = QStringLiteral("【日計】");
    // Starting from the first row's date keeps the first pass of the loop from seeing a change of
    // day.
    QDate current = storedDate(rs.value(u"KESSAIBI"));
    int dayCount = 0;
    qint64 daySum = 0, grand = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QDate settled = storedDate(rs.value(u"KESSAIBI"));
        out.pageTest();
        if (settled != current) {
            // A single bill is its own day total, so the row is skipped, but the sum and count are
            // reset either way. Bills of 100 and 200 on one date and 50 on the next give 【日計】 300,
            // none for the 50, and 【合計】 350.
            if (dayCount > 1)
                out.totalRow(sumRow(kDayTotal, daySum), true);
            daySum = 0;
            current = settled;
            dayCount = 0;
        }
        const double bill = db::NzValue(rs.value(u"TEGATA")).toDouble();
        const QDate month = storedDate(rs.value(u"YMD"));
        // The vendor's full name as stored, blanks and all.
        const QString name = rs.value(u"GYOSNAME").isNull() ? QString() : rs.value(u"GYOSNAME").toString();
        // Without a valid month the remark starts with the two blanks alone, followed by the name.
        out.bodyRow({settled.toString(QStringLiteral("yyyy/MM/dd")), amountText(bill),
                     (month.isValid() ? month.toString(QStringLiteral("yyyy/MM")) : QString()) + QStringLiteral("  ")
                         + name},
                    false);
        daySum = addYen(daySum, bill);
        grand = addYen(grand, bill);
        ++dayCount;
        ++run.records;
    }
    rs.Close();
    database.Close();
    // No later date follows the last day, so its total is written here, under the same rule as in
    // the loop.
    if (dayCount > 1)
        out.totalRow(sumRow(kDayTotal, daySum), false);
    out.totalRow(sumRow(QStringLiteral("【合計】"), grand), false);
    out.endTotals();
    // The document is finished before its pages are counted.
    run.sent = out.finish();
    run.pages = out.document().PageCount();
    return run;
}

}  // namespace reports::monthly
