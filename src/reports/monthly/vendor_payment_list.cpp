// 業者別支払一覧表: one grouped query with the names joined in, then one
// table row per record and a total row per vendor.
#include "reports/monthly/vendor_payment_list.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"

#include <cmath>

namespace reports::monthly {

namespace {

struct Sums {
    qint64 amount = 0, tax = 0, total = 0;
    bool isZero() const { return amount == 0 && tax == 0 && total == 0; }
    void add(const Sums& other)
    {
        amount += other.amount;
        tax += other.tax;
        total += other.total;
    }
};

QStringList totalRow(const QString& label, const Sums& s)
{
    QStringList cells(4);
    return cells << label << amountText(s.amount) << amountText(s.tax) << amountText(s.total);
}

// The account cell: the code right-aligned in two places, a blank, the name.
QString accountCell(const QVariant& code, const QString& name)
{
    return (QStringLiteral("  ") + codeText(db::NzValue(code))).right(2) + u' ' + name;
}

}  // namespace

void vendorPaymentRow(QStringList& row, const QVariant& vendor, const QVariant& project, const QVariant& account,
                      double amount, double tax, const QString& vendorName, const QString& projectName,
                      const QString& accountName)
{
    row.clear();   // the list is kept from row to row
    row << codeText(vendor) << vendorName << projectCodeText(project) << projectName
        << accountCell(account, accountName) << amountText(amount) << amountText(tax) << amountText(amount + tax);
}

QString vendorPaymentListSql()
{
    // Null codes find the master row of code 0, as a lookup of the code read
    // as 0 would; a Null project finds none and prints an empty name.
    return QStringLiteral(
        "SELECT s.GYOSCD, s.KOJICD, s.ZAIMCD, s.SKIN, s.STAX, g.GYOSNM, k.KOJINM, z.ZAIMNM"
        " FROM (SELECT GYOSCD, KOJICD, ZAIMCD, Sum(KINGAKU) AS SKIN, Sum(Tax) AS STAX FROM SEIK_HYO"
        " WHERE YMD >= ? AND YMD <= ? GROUP BY GYOSCD, KOJICD, ZAIMCD) AS s"
        " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = ifnull(s.GYOSCD, 0)"
        " LEFT JOIN KOJI_MST AS k ON k.KOJICD = s.KOJICD"
        " LEFT JOIN ZAIM_MST AS z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
        " ORDER BY s.GYOSCD, s.KOJICD, s.ZAIMCD");
}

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

ListRun runVendorPaymentList(const Month& month, const DocumentSource& document, const Clock& clock)
{
    ListRun run;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, vendorPaymentListSql(), db::ReadOnly, {month.from, month.last});
    if (rs.Eof())
        return run;

    ListPrinter out(document(), vendorPaymentListLayout(), month.key + QStringLiteral("月業者別支払一覧表"),
                    clock());
    const QString kVendorTotal = QStringLiteral("【計】");
    int vendor = 0;
    Sums vendorSums, grand;
    QStringList row;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant code = db::NzValue(rs.value(u"GYOSCD"));
        const int gyoscd = code.toInt();
        if (gyoscd != vendor) {
            if (out.pageUnderway() && !vendorSums.isZero()) {
                out.totalRow(totalRow(kVendorTotal, vendorSums), true);
                grand.add(vendorSums);
            }
            vendor = gyoscd;
            vendorSums = {};
        }
        const QVariant skin = db::NzValue(rs.value(u"SKIN"));
        const QVariant stax = db::NzValue(rs.value(u"STAX"));
        const double amount = skin.toDouble(), tax = stax.toDouble();
        vendorPaymentRow(row, code, rs.value(u"KOJICD"), rs.value(u"ZAIMCD"), amount, tax,
                         db::NzText(rs.value(u"GYOSNM")), db::NzText(rs.value(u"KOJINM")),
                         db::NzText(rs.value(u"ZAIMNM")));
        vendorSums.amount = addYen(vendorSums.amount, amount);
        vendorSums.tax = addYen(vendorSums.tax, tax);
        vendorSums.total = addYen(vendorSums.total, amount + tax);
        out.bodyRow(row);
        ++run.records;
    }
    rs.Close();
    database.Close();

    if (!vendorSums.isZero()) {
        out.totalRow(totalRow(kVendorTotal, vendorSums), false);
        grand.add(vendorSums);
    }
    out.totalRow(totalRow(QStringLiteral("【総計】"), grand), false);
    out.endTotals();
    run.sent = out.finish();
    run.pages = out.document().PageCount();
    return run;
}

}  // namespace reports::monthly
