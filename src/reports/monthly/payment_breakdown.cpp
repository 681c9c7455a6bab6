// 工事別支払内訳明細: one query of the month's lines with the names joined
// in, a row per line and a total row per project.
#include "reports/monthly/payment_breakdown.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"

namespace reports::monthly {

namespace {

// Reads one month's invoice lines in a single query and prints a row for each, adding up amount
// and tax on the way. runPaymentBreakdown goes through the records once and relies on
// paymentBreakdownSql returning them in project order: a change of project code ends one set of
// sums and starts the next. The helpers shape cells and total rows to fit the eleven columns of
// paymentBreakdownLayout.
QStringList totalRow(const QString& label, qint64 amount, qint64 tax)
{
    // Six empty cells put the label in the seventh column, 単価, so that the two sums stand under
    // 支払金額 and 消費税.
    QStringList cells(6);
    return cells << label << amountText(amount) << amountText(tax);
}

// The cost item cell: the code right-aligned in four places ("####" shows
// nothing for 0), a blank, the name.
QString costItemCell(const QVariant& code, const QString& name)
{
    const QVariant c = db::NzValue(code);
    const QString digits = c.toLongLong() == 0 ? QString() : codeText(c);
    // Code 12 gives two blanks, 12, a blank and the name; code 0 gives four blanks first, so the
    // names still line up.
    return (QStringLiteral("    ") + digits).right(4) + u' ' + name;
}

}  // namespace

// Both inserts go in by one arg call: %1 is the date condition, %2 the source named dp that it
// refers to. The sort must keep KOJICD first, as the project totals are made by watching that code
// change.
QString paymentBreakdownSql()
{
    // An empty project or vendor code finds no name; an empty cost item
    // reads as 0, as its cell does.
    return QStringLiteral("SELECT s.KOJICD, k.KOJINM, s.GYOSCD, g.GYOSNM, s.NAIYO, s.Suryo, s.TANKA, s.KINGAKU, s.Tax,"
                          " s.MITUCD, m.MITUNM, s.YOSANCD"
                          " FROM %2 JOIN SEIK_HYO AS s"
                          " LEFT JOIN KOJI_MST AS k ON k.KOJICD = s.KOJICD"
                          " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = s.GYOSCD"
                          " LEFT JOIN MITU_MST AS m ON m.MITUCD = ifnull(s.MITUCD, 0)"
                          " WHERE %1"
                          " ORDER BY s.KOJICD, s.GYOSCD, s.YMD, s.GYONO")
        .arg(shell::InDatePartSql(u"s.YMD", u"dp", u"?1", u"?2"), shell::DatePartsSql(u"dp"));
}

const ListLayout& paymentBreakdownLayout()
{
    static const ListLayout layout{
        print::Paper(print::PaperKind::B4, print::Landscape),
        true,
        45,
        QStringLiteral(">+1100|<+2400|>+800|<+2000|<+3600|>+1200|>+1200|>+1600|>+1600|<+2300|<+800;"),
        QStringLiteral("\r工事C\r|工事名|業者C|業者名|支払内訳名|数量|単価|支払金額|消費税|見積科目名|予算;"),
    };
    return layout;
}

ListRun runPaymentBreakdown(const Month& month, const DocumentSource& document, const Clock& clock)
{
    ListRun run;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, paymentBreakdownSql(), db::ReadOnly, {month.from, month.end});
    // The document is asked for only after this test, so an empty month leaves run at its defaults
    // and starts no output.
    if (rs.Eof())
        return run;

    ListPrinter out(document(), paymentBreakdownLayout(), month.key + QStringLiteral("月工事別支払内訳明細"), clock());
    const QString kProjectTotal = QStringLiteral("【計】");
    const QString kQuantity = QStringLiteral("###,##0.00");
    const QString kPrice = QStringLiteral("##,###,##0");
    // Leading lines whose project code reads as 0 match this start value and simply add to the
    // zeroed sums.
    double project = 0;
    qint64 amountSum = 0, taxSum = 0, grandAmount = 0, grandTax = 0;
    QStringList row;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double kojicd = db::NzValue(rs.value(u"KOJICD")).toDouble();
        if (kojicd != project) {
            if (out.pageUnderway() && (amountSum != 0 || taxSum != 0)) {
                out.totalRow(totalRow(kProjectTotal, amountSum, taxSum), true);
                out.endTotals();
                grandAmount += amountSum;
                grandTax += taxSum;
            }
            project = kojicd;
            amountSum = taxSum = 0;
        }
        const double amount = db::NzValue(rs.value(u"KINGAKU")).toDouble();
        const double tax = db::NzValue(rs.value(u"Tax")).toDouble();
        // Kept as the raw value, because a Null vendor prints an empty cell and not a code of 0.
        const QVariant gyoscd = rs.value(u"GYOSCD");
        row.clear();
        row << projectCodeText(rs.value(u"KOJICD")) << db::NzText(rs.value(u"KOJINM"))
            << (gyoscd.isNull() ? QString() : codeText(gyoscd)) << db::NzText(rs.value(u"GYOSNM"))
            << db::NzText(rs.value(u"NAIYO")) << text::Format(db::NzValue(rs.value(u"Suryo")).toDouble(), kQuantity)
            << text::Format(db::NzValue(rs.value(u"TANKA")).toDouble(), kPrice) << amountText(amount) << amountText(tax)
            << costItemCell(rs.value(u"MITUCD"), db::NzText(rs.value(u"MITUNM")))
            << shell::BudgetClassText(db::NzValue(rs.value(u"YOSANCD")).toInt());
        // Added only after the change of project has been handled above, so the line counts for
        // its own project.
        amountSum = addYen(amountSum, amount);
        taxSum = addYen(taxSum, tax);
        out.bodyRow(row);
        ++run.records;
    }
    rs.Close();
    database.Close();

    // No change of code follows the last project, so its sums are closed here. Two zero sums get
    // no row and would add nothing to the grand total.
    if (amountSum != 0 || taxSum != 0) {
        out.totalRow(totalRow(kProjectTotal, amountSum, taxSum), false);
        grandAmount += amountSum;
        grandTax += taxSum;
    }
    out.totalRow(totalRow(QStringLiteral("【総計】"), grandAmount, grandTax), false);
    out.endTotals();
    run.sent = out.finish();
    run.pages = out.document().PageCount();
    return run;
}

}  // namespace reports::monthly
