// 業者別支払一覧表: one grouped query with the names joined in, then one
// table row per record and a total row per vendor.
#include "reports/monthly/vendor_payment_list.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"
#include "shell/period.h"

#include <cmath>

namespace reports::monthly {

namespace {

// Prints one month's payments from a query that has already summed them by vendor, project and
// account. runVendorPaymentList feeds the records in vendor order to VendorPaymentListWriter,
// which draws each row, keeps the running sums of the current vendor and moves them into the grand
// total when the vendor code changes. Its finish call closes the last vendor and must come after
// the last record.
QStringList totalRow(const QString& label, qint64 amount, qint64 tax, qint64 total)
{
    // Four empty cells put the label under 科目名 and the three sums under 支払金額, 消費税 and 総支払額.
    QStringList cells(4);
    return cells << label << amountText(amount) << amountText(tax) << amountText(total);
}

const QString kVendorTotal = QStringLiteral("【計】");

// The account cell: the code right-aligned in two places, a blank, the name.
QString accountCell(const QVariant& code, const QString& name)
{
    // Account 5 gives a blank, 5, a blank and the name, so one-digit and two-digit codes line up.
    return (QStringLiteral("  ") + codeText(db::NzValue(code))).right(2) + u' ' + name;
}

}  // namespace

void vendorPaymentRow(QStringList& row, const QVariant& vendor, const QVariant& project, const QVariant& account,
                      double amount, double tax, const QString& vendorName, const QString& projectName,
                      const QString& accountName)
{
    row.clear();  // the list is kept from row to row
    row << codeText(vendor) << vendorName << projectCodeText(project) << projectName
        << accountCell(account, accountName) << amountText(amount) << amountText(tax) << amountText(amount + tax);
}

// The inner select groups before the names are joined, so the master tables are matched to summed
// rows and not to single invoice lines. The outer sort must keep GYOSCD first, as the writer finds
// the end of a vendor by the change of code.
QString vendorPaymentListSql()
{
    // Null codes find the master row of code 0, as a lookup of the code read
    // as 0 would; a Null project finds none and prints an empty name.
    return QStringLiteral("SELECT s.GYOSCD, s.KOJICD, s.ZAIMCD, s.SKIN, s.STAX, g.GYOSNM, k.KOJINM, z.ZAIMNM"
                          " FROM (SELECT GYOSCD, KOJICD, ZAIMCD, Sum(KINGAKU) AS SKIN, Sum(Tax) AS STAX FROM %2"
                          " JOIN SEIK_HYO WHERE %1 GROUP BY GYOSCD, KOJICD, ZAIMCD) AS s"
                          " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = ifnull(s.GYOSCD, 0)"
                          " LEFT JOIN KOJI_MST AS k ON k.KOJICD = s.KOJICD"
                          " LEFT JOIN ZAIM_MST AS z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                          " ORDER BY s.GYOSCD, s.KOJICD, s.ZAIMCD")
        .arg(shell::InDatePartSql(u"YMD", u"m", u"?1", u"?2"), shell::DatePartsSql(u"m"));
}

// The eight columns match the eight cells of vendorPaymentRow; a column added to one must be added
// to the other and to totalRow.
const ListLayout& vendorPaymentListLayout()
{
    static const ListLayout layout{
        print::Paper(print::PaperKind::A4, print::Landscape),
        true,
        35,
        QStringLiteral(">+600|<+1800|>+1150|<+2200|<+1700|>+1400|>+1200|>+1400;"),
        QStringLiteral("\r業C\r|業者名|工事C|工事名|科目名|支払金額|消費税|総支払額;"),
    };
    return layout;
}

void VendorPaymentListWriter::Sums::add(const Sums& other)
{
    amount += other.amount;
    tax += other.tax;
    total += other.total;
}

VendorPaymentListWriter::VendorPaymentListWriter(print::PageDocument& document, const Month& month,
                                                 const QDateTime& runTime)
    : out_(document, vendorPaymentListLayout(), month.key + QStringLiteral("月業者別支払一覧表"), runTime)
{}

void VendorPaymentListWriter::record(const QVariant& vendor, const QVariant& project, const QVariant& account,
                                     double amount, double tax, const QString& vendorName, const QString& projectName,
                                     const QString& accountName)
{
    const int gyoscd = vendor.toInt();
    // vendor_ starts at 0 with zero sums, so the first record never draws a total: code 0 is no
    // change, and another code finds nothing to close.
    if (gyoscd != vendor_) {
        if (out_.pageUnderway() && !vendorSums_.isZero()) {
            out_.totalRow(totalRow(kVendorTotal, vendorSums_.amount, vendorSums_.tax, vendorSums_.total), true);
            grand_.add(vendorSums_);
        }
        vendor_ = gyoscd;
        vendorSums_ = {};
    }
    vendorPaymentRow(row_, vendor, project, account, amount, tax, vendorName, projectName, accountName);
    vendorSums_.amount = addYen(vendorSums_.amount, amount);
    vendorSums_.tax = addYen(vendorSums_.tax, tax);
    // Kept as a third running sum, fed with the two doubles added together, instead of being
    // worked out from the two integer sums at the end.
    vendorSums_.total = addYen(vendorSums_.total, amount + tax);
    out_.bodyRow(row_);
    ++records_;
}

// To be called once, after the last record: no change of code has closed the last vendor, so its
// sums go into grand_ here, before 【総計】 is drawn. A second call would add them again.
ListRun VendorPaymentListWriter::finish()
{
    if (!vendorSums_.isZero()) {
        out_.totalRow(totalRow(kVendorTotal, vendorSums_.amount, vendorSums_.tax, vendorSums_.total), false);
        grand_.add(vendorSums_);
    }
    out_.totalRow(totalRow(QStringLiteral("【総計】"), grand_.amount, grand_.tax, grand_.total), false);
    out_.endTotals();
    ListRun run;
    run.records = records_;
    run.sent = out_.finish();
    run.pages = out_.document().PageCount();
    return run;
}

ListRun runVendorPaymentList(const Month& month, const DocumentSource& document, const Clock& clock)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, vendorPaymentListSql(), db::ReadOnly, {month.from, month.end});
    if (rs.Eof())
        return ListRun();

    // Made only after the empty test above, since building the writer asks for the document.
    VendorPaymentListWriter out(document(), month, clock());
    for (; !rs.Eof(); rs.MoveNext())
        out.record(db::NzValue(rs.value(u"GYOSCD")), rs.value(u"KOJICD"), rs.value(u"ZAIMCD"),
                   db::NzValue(rs.value(u"SKIN")).toDouble(), db::NzValue(rs.value(u"STAX")).toDouble(),
                   db::NzText(rs.value(u"GYOSNM")), db::NzText(rs.value(u"KOJINM")), db::NzText(rs.value(u"ZAIMNM")));
    // The closing totals come from the writer's own sums, so the query can be released before
    // finish.
    rs.Close();
    database.Close();
    return out.finish();
}

}  // namespace reports::monthly
