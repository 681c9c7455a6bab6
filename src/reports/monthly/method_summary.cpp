// 支払内訳集計表: one grouped read of every vendor's month, a second of the
// month's bills.
#include "reports/monthly/method_summary.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <optional>

namespace reports::monthly {

namespace {

// Reads one month's sums per vendor, prints them with totals by payment method, then lists the
// month's bills in a second section. runMethodSummary() feeds the rows of the two queries to a
// MethodSummaryWriter, which rounds them to whole yen, adds them to its MethodSums and passes text
// cells to a ListPrinter. The calls must come in the order vendor(), endVendors(), bill(),
// finish(), and the last two are allowed only after endVendors() has returned true, because the
// printer exists only once a vendor has been printed.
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

// Nine cells in the order of the layout's columns from 支払金額 on; the method stands between cash and
// bills. With the two cells callers put in front they fill the eleven columns, so a change here
// needs the same change in methodSummaryLayout().
QStringList sumCells(const MethodSums& s, const QString& method)
{
    return {amountText(s.amount), amountText(s.tax),    amountText(s.gross), amountText(s.cash),    method,
            amountText(s.bills),  amountText(s.safety), amountText(s.fee2),  amountText(s.advances)};
}

QStringList totalRow(const QString& label, const MethodSums& s)
{
    return QStringList{QString(), label} + sumCells(s, QString());
}

// A value that is not Null but gives no valid date is shown as its stored text, so it remains
// visible on the list.
QString dateText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    const QDate d = storedDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : db::NzText(v);
}

}  // namespace

QString methodSummarySql()
{
    // Each vendor's sums of the month from the vendor and month indexes of
    // the lines and the headers; the method of the vendor's first header.
    // Each reads the vendor's rows of the month: "FROM ... WHERE ...".
    const auto ofMonth = [](const char* table, const char* alias) {
        const QString a = QLatin1StringView(alias);
        // The fragment names g.GYOSCD of the outer query, so it works only inside a subquery of a
        // SELECT that has GYOS_MST AS g.
        return QStringLiteral("FROM %1 JOIN %2 AS %3 WHERE %3.GYOSCD = g.GYOSCD AND %4")
            .arg(shell::DatePartsSql(u"m"), QLatin1StringView(table), a,
                 shell::InDatePartSql(a + QStringLiteral(".YMD"), u"m", u"?1", u"?2"));
    };
    const QString lines = ofMonth("SEIK_HYO", "l"), headers = ofMonth("SIHA_HYO", "h");
    // Each sum is a subquery of its own. Joining a vendor's 3 lines and 2 headers in one FROM
    // would count each line twice and each header three times.
    const auto sum = [](const char* column, const QString& rows, char alias) {
        return QStringLiteral("(SELECT Sum(%1.%2) %3)").arg(QChar::fromLatin1(alias), QLatin1StringView(column), rows);
    };
    // The first arg() call fills %1 to %6 and the second the remaining %7 to %9: the month-end
    // day, the header rows and the line rows. A vendor with lines but no header gets a Null method
    // and Null header sums, which runMethodSummary() reads as 0.
    return QStringLiteral("SELECT g.GYOSCD, g.GYOSNM, %1 AS SKIN, %2 AS STAX, %3 AS STEGATA, %4 AS SANZEN,"
                          " %5 AS SKAIHI2, %6 AS STATEKAE,"
                          " (SELECT h.HOUHOU %8"
                          "  ORDER BY CASE WHEN h.HARAIBI = 0 THEN %7 ELSE ifnull(h.HARAIBI, 0) END,"
                          "  h.rowid LIMIT 1) AS HOUHOU"
                          " FROM GYOS_MST AS g"
                          " WHERE EXISTS (SELECT 1 %9)"
                          " OR EXISTS (SELECT 1 %8)"
                          " ORDER BY g.GYOSCD")
        .arg(sum("KINGAKU", lines, 'l'), sum("Tax", lines, 'l'), sum("TEGATA", headers, 'h'),
             sum("ANZEN", headers, 'h'), sum("KAIHI2", headers, 'h'), sum("TATEKAE", headers, 'h'))
        // A stored 0 is the month end, ranked as 99 is; a Null pay day stays lowest.
        .arg(QString::number(shell::codes::MonthEndPayDay), headers, lines);
}

// The LEFT JOIN keeps a bill whose vendor is not in the master; its code and name are then Null
// and bill() prints them as blanks. Ordering by s.GYOSCD as well keeps such bills of one vendor
// together within a settlement date.
QString monthBillsSql()
{
    return QStringLiteral("SELECT g.GYOSCD, g.GYOSNAME, s.TEGATA, s.KESSAIBI FROM %1 JOIN SIHA_HYO AS s"
                          " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = s.GYOSCD"
                          " WHERE %2 AND s.TEGATA > 0"
                          " ORDER BY s.KESSAIBI, g.GYOSCD, s.GYOSCD, s.HARAIBI")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"));
}

const ListLayout& methodSummaryLayout()
{
    // Static because ListPrinter holds on to the layout's address for as long as it draws with it.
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

// What the writer carries from row to row. out stays empty until the first vendor passes the
// filter; bills counts the bill rows and so marks the first one.
struct MethodSummaryWriter::State {
    Month month;
    MethodChoice choice;
    DocumentSource document;
    QDateTime runTime;
    std::optional<ListPrinter> out;
    MethodSums collected, transferred, grand;
    int records = 0;
    int bills = 0;
    qint64 billSum = 0;
};

MethodSummaryWriter::MethodSummaryWriter(const Month& month, MethodChoice choice, const DocumentSource& document,
                                         const QDateTime& runTime)
    : d_(std::make_unique<State>())
{
    d_->month = month;
    d_->choice = choice;
    d_->document = document;
    d_->runTime = runTime;
}

// Defined here, where State is complete, as the unique_ptr needs to delete it.
MethodSummaryWriter::~MethodSummaryWriter() = default;

void MethodSummaryWriter::vendor(const QVariant& code, const QString& name, int method, double amount, double tax,
                                 double bills, double safety, double fee2, double advances)
{
    State& d = *d_;
    // Any method other than PayTransfer counts as collected, including the 0 of a vendor without a
    // header.
    const bool transfer = method == shell::codes::PayTransfer;
    if ((d.choice == MethodChoice::Collected && transfer) || (d.choice == MethodChoice::Transferred && !transfer))
        return;
    MethodSums s;
    // Each sum is rounded before it is added up, so the totals equal the sum of the printed
    // figures.
    s.amount = addYen(0, amount);
    s.tax = addYen(0, tax);
    s.gross = s.amount + s.tax;
    s.bills = addYen(0, bills);
    s.safety = addYen(0, safety);
    s.fee2 = addYen(0, fee2);
    s.advances = addYen(0, advances);
    // Cash is what remains of the gross: 100,000 plus 10,000 tax, less bills 50,000, safety 300,
    // fee 200 and advances 1,500, leaves 58,000. It turns negative when the deductions exceed the
    // gross.
    s.cash = s.gross - (s.bills + s.safety + s.fee2 + s.advances);
    (transfer ? d.transferred : d.collected).add(s);
    d.grand.add(s);
    if (!d.out)
        d.out.emplace(d.document(), methodSummaryLayout(), d.month.key + QStringLiteral("月支払内訳集計表"), d.runTime);
    d.out->bodyRow(QStringList{codeText(code), name}
                   + sumCells(s, transfer ? QStringLiteral("振込") : QStringLiteral("集金")));
    ++d.records;
}

// On false there is no printer, and the caller must go on to neither bill() nor finish().
bool MethodSummaryWriter::endVendors()
{
    State& d = *d_;
    if (!d.out)
        return false;
    // With a single method chosen its subtotal would only repeat the grand total.
    if (d.choice == MethodChoice::Both) {
        d.out->totalRow(totalRow(QStringLiteral("【集金】"), d.collected), false);
        d.out->totalRow(totalRow(QStringLiteral("【振込】"), d.transferred), false);
    }
    d.out->totalRow(totalRow(QStringLiteral("【総計】"), d.grand), false);
    d.out->endTotals();
    return true;
}

void MethodSummaryWriter::bill(const QVariant& code, const QString& name, double bill, const QVariant& settlement)
{
    State& d = *d_;
    // The first bill switches layout and title, so a month without bills gets no empty section.
    if (d.bills++ == 0)
        d.out->startSection(monthBillsLayout(), d.month.key + QStringLiteral("月手形支払明細"));
    d.out->bodyRow({code.isNull() ? QString() : codeText(code), name, amountText(bill), dateText(settlement)});
    d.billSum = addYen(d.billSum, bill);
}

ListRun MethodSummaryWriter::finish()
{
    State& d = *d_;
    if (d.bills > 0) {
        d.out->totalRow({QString(), QStringLiteral("【総計】"), amountText(d.billSum)}, false);
        d.out->endTotals();
    }
    ListRun run;
    // Counts the vendors printed; bills are not included.
    run.records = d.records;
    run.sent = d.out->finish();
    run.pages = d.out->document().PageCount();
    return run;
}

ListRun runMethodSummary(const Month& month, MethodChoice choice, const DocumentSource& document, const Clock& clock)
{
    MethodSummaryWriter out(month, choice, document, clock());
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, methodSummarySql(), db::ReadOnly, {month.from, month.end});
        for (; !rs.Eof(); rs.MoveNext())
            out.vendor(db::NzValue(rs.value(u"GYOSCD")), db::NzText(rs.value(u"GYOSNM")),
                       db::NzValue(rs.value(u"HOUHOU")).toInt(), db::NzValue(rs.value(u"SKIN")).toDouble(),
                       db::NzValue(rs.value(u"STAX")).toDouble(), db::NzValue(rs.value(u"STEGATA")).toDouble(),
                       db::NzValue(rs.value(u"SANZEN")).toDouble(), db::NzValue(rs.value(u"SKAIHI2")).toDouble(),
                       db::NzValue(rs.value(u"STATEKAE")).toDouble());
    }
    if (!out.endVendors())
        return ListRun();

    db::Database database;
    db::Recordset rs;
    // The choice of method is not applied here: a run for collected vendors alone still lists
    // every bill the month's query returns.
    shell::OpenDataQuery(database, rs, monthBillsSql(), db::ReadOnly, {month.from, month.end});
    for (; !rs.Eof(); rs.MoveNext())
        out.bill(rs.value(u"GYOSCD"), db::NzText(rs.value(u"GYOSNAME")), db::NzValue(rs.value(u"TEGATA")).toDouble(),
                 rs.value(u"KESSAIBI"));
    rs.Close();
    database.Close();
    return out.finish();
}

}  // namespace reports::monthly
