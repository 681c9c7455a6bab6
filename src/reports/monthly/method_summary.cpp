// 支払内訳集計表: one grouped read of every vendor's month, a second of the
// month's bills.
#include "reports/monthly/method_summary.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <optional>

namespace reports::monthly {

namespace {

struct MethodSums {
    qint64 amount = 0, tax = 0, gross = 0, cash = 0, bills = 0, safety = 0, fee2 = 0, advances = 0;
    void add(const MethodSums& o)
    {
        amount += o.amount;
        tax += o.tax;
        gross += o.gross;
        cash += o.cash;
        bills += o.bills;
        safety += o.safety;
        fee2 += o.fee2;
        advances += o.advances;
    }
};

QStringList sumCells(const MethodSums& s, const QString& method)
{
    return {amountText(s.amount), amountText(s.tax), amountText(s.gross), amountText(s.cash), method,
            amountText(s.bills), amountText(s.safety), amountText(s.fee2), amountText(s.advances)};
}

QStringList totalRow(const QString& label, const MethodSums& s)
{
    return QStringList{QString(), label} + sumCells(s, QString());
}

QString dateText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                                                   : QDate::fromString(db::NzText(v).left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : db::NzText(v);
}

}  // namespace

QString methodSummarySql()
{
    return QStringLiteral(
        "WITH l AS (SELECT GYOSCD, Sum(KINGAKU) AS SKIN, Sum(Tax) AS STAX FROM SEIK_HYO"
        "  WHERE YMD >= ?1 AND YMD <= ?2 GROUP BY GYOSCD),"
        " h AS (SELECT GYOSCD, Sum(TEGATA) AS STEGATA, Sum(ANZEN) AS SANZEN, Sum(KAIHI2) AS SKAIHI2,"
        "  Sum(TATEKAE) AS STATEKAE FROM SIHA_HYO WHERE YMD >= ?1 AND YMD <= ?2 GROUP BY GYOSCD),"
        " m AS (SELECT GYOSCD, HOUHOU FROM (SELECT GYOSCD, HOUHOU, row_number() OVER"
        "  (PARTITION BY GYOSCD ORDER BY CASE WHEN HARAIBI = 0 THEN %1 ELSE ifnull(HARAIBI, 0) END, rowid) AS n"
        "  FROM SIHA_HYO WHERE YMD >= ?1 AND YMD <= ?2) WHERE n = 1)"
        " SELECT g.GYOSCD, g.GYOSNM, l.SKIN, l.STAX, h.STEGATA, h.SANZEN, h.SKAIHI2, h.STATEKAE, m.HOUHOU"
        " FROM GYOS_MST AS g LEFT JOIN l ON l.GYOSCD = g.GYOSCD LEFT JOIN h ON h.GYOSCD = g.GYOSCD"
        " LEFT JOIN m ON m.GYOSCD = g.GYOSCD"
        " WHERE l.GYOSCD IS NOT NULL OR h.GYOSCD IS NOT NULL ORDER BY g.GYOSCD")
        // A stored 0 is the month end, ranked as 99 is; a Null pay day stays lowest.
        .arg(shell::codes::MonthEndPayDay);
}

QString monthBillsSql()
{
    return QStringLiteral(
        "SELECT g.GYOSCD, g.GYOSNAME, s.TEGATA, s.KESSAIBI FROM SIHA_HYO AS s"
        " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = s.GYOSCD"
        " WHERE s.YMD >= ? AND s.YMD <= ? AND s.TEGATA > 0"
        " ORDER BY s.KESSAIBI, g.GYOSCD, s.GYOSCD, s.HARAIBI");
}

const ListLayout& methodSummaryLayout()
{
    static const ListLayout layout{
        print::Paper(print::PaperKind::A4, print::Landscape),
        true,
        35,
        QStringLiteral(">+800|<+2400|>+1400|>+1400|>+1400|>+1400|>+700|>+1400|>+1400|>+1400|>+1400;"),
        QStringLiteral("\r業者C\r|業者名|支払金額|消費税|支払総額|現金|支払|手形支払額|安全会費|会費Ⅱ|立替金;"),
    };
    return layout;
}

const ListLayout& monthBillsLayout()
{
    static const ListLayout layout{
        print::Paper(print::PaperKind::A4, print::Landscape),
        true,
        35,
        QStringLiteral(">+800|<+4050|>+1400|>+1400;"),
        QStringLiteral("\r業者C\r|業者名|手形支払額|手形決済日;"),
    };
    return layout;
}

ListRun runMethodSummary(const Month& month, MethodChoice choice, const DocumentSource& document,
                         const Clock& clock)
{
    ListRun run;
    const QDateTime runTime = clock();
    std::optional<ListPrinter> out;
    MethodSums collected, transferred, grand;
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, methodSummarySql(), db::ReadOnly, {month.from, month.last});
        for (; !rs.Eof(); rs.MoveNext()) {
            const bool transfer = db::NzValue(rs.value(u"HOUHOU")).toInt() == shell::codes::PayTransfer;
            if ((choice == MethodChoice::Collected && transfer) || (choice == MethodChoice::Transferred && !transfer))
                continue;
            MethodSums s;
            s.amount = addYen(0, db::NzValue(rs.value(u"SKIN")).toDouble());
            s.tax = addYen(0, db::NzValue(rs.value(u"STAX")).toDouble());
            s.gross = s.amount + s.tax;
            s.bills = addYen(0, db::NzValue(rs.value(u"STEGATA")).toDouble());
            s.safety = addYen(0, db::NzValue(rs.value(u"SANZEN")).toDouble());
            s.fee2 = addYen(0, db::NzValue(rs.value(u"SKAIHI2")).toDouble());
            s.advances = addYen(0, db::NzValue(rs.value(u"STATEKAE")).toDouble());
            s.cash = s.gross - (s.bills + s.safety + s.fee2 + s.advances);
            (transfer ? transferred : collected).add(s);
            grand.add(s);
            if (!out)
                out.emplace(document(), methodSummaryLayout(), month.key + QStringLiteral("月支払内訳集計表"), runTime);
            out->bodyRow(QStringList{codeText(db::NzValue(rs.value(u"GYOSCD"))), db::NzText(rs.value(u"GYOSNM"))}
                         + sumCells(s, transfer ? QStringLiteral("振込") : QStringLiteral("集金")));
            ++run.records;
        }
    }
    if (!out)
        return run;

    if (choice == MethodChoice::Both) {
        out->totalRow(totalRow(QStringLiteral("【集金】"), collected), false);
        out->totalRow(totalRow(QStringLiteral("【振込】"), transferred), false);
    }
    out->totalRow(totalRow(QStringLiteral("【総計】"), grand), false);
    out->endTotals();

    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, monthBillsSql(), db::ReadOnly, {month.from, month.last});
    if (!rs.Eof()) {
        out->startSection(monthBillsLayout(), month.key + QStringLiteral("月手形支払明細"));
        qint64 bills = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant code = rs.value(u"GYOSCD");
            const double bill = db::NzValue(rs.value(u"TEGATA")).toDouble();
            out->bodyRow({code.isNull() ? QString() : codeText(code), db::NzText(rs.value(u"GYOSNAME")),
                          amountText(bill), dateText(rs.value(u"KESSAIBI"))});
            bills = addYen(bills, bill);
        }
        out->totalRow({QString(), QStringLiteral("【総計】"), amountText(bills)}, false);
        out->endTotals();
    }
    rs.Close();
    database.Close();
    run.sent = out->finish();
    run.pages = out->document().PageCount();
    return run;
}

}  // namespace reports::monthly
