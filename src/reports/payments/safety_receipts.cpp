// 安全会費領収書: one grouped read of the month's fees, then each receipt
// drawn down the page in the flow of the document.
#include "reports/payments/safety_receipts.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"
#include "shell/period.h"

namespace reports::payments {

namespace {

// Reads the month's ANZEN sums per vendor, by one grouped query for a batch or one query per
// chosen code, and draws each nonzero sum as a receipt. Both readers turn their rows into
// SafetyReceipt values through receiptOf; writeSafetyReceipts then calls drawReceipt for each and
// sets two to a page. Only the start at the top of the paper is positioned: after it each text,
// table and line end follows the one before, so the numbers of line ends decide how tall a receipt
// is.
const QString kLineEnd = QStringLiteral("\r");

QString lineEnds(int n) { return kLineEnd.repeated(n); }

// Alignment, size and boldness are state of the document and outlast each call. They are therefore
// set just before the text they apply to, and the receipt ends left-aligned and not bold for
// whatever is drawn next.
void drawReceipt(print::PageDocument& vp, const SafetyReceipt& r, const ReceiptIssuer& issuer, const QDate& issued,
                 bool individual)
{
    vp.Text(lineEnds(6));
    vp.setFontSize(14);
    vp.setFontBold(true);
    vp.setTextAlign(print::AlignCenter);
    vp.Text(QStringLiteral("領  収  書"));
    vp.setFontSize(10);
    vp.setFontBold(false);
    vp.setTextAlign(print::AlignRight);
    vp.Text(issued.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("     ") + kLineEnd);
    vp.Text(lineEnds(3));
    vp.setTextAlign(print::AlignLeft);
    vp.AddTable(QStringLiteral("^+200|>+800|<+4200|<+3300;"),
                print::TableRows({QString(), text::Format(r.code, QStringLiteral("(0000)")), r.name,
                                  QStringLiteral("殿")}),
                print::TableRows(), 0, 0);
    vp.Text(lineEnds(3));
    vp.AddTable(QStringLiteral("<+4000|^+600|>+1450|<+600;"),
                print::TableRows({QString(), QStringLiteral("金"),
                                  text::Format(r.amount, QStringLiteral("##,###,###,##0円")), QStringLiteral(" 也")}),
                print::TableRows(), 0, 0);
    vp.Text(lineEnds(2));
    vp.AddTable(QStringLiteral("<+2600|^+4000;"), QStringLiteral("|上記正に領収いたしました;"), QString(), 0, 0);
    vp.Text(lineEnds(4));
    vp.setTextAlign(print::AlignRight);
    const QString lines[] = {issuer.address, issuer.company, issuer.association, issuer.representative};
    for (int i = 0; i < 4; ++i) {
        vp.AddTable(QStringLiteral("<+4000|<+400;"), print::TableRows({lines[i]}), print::TableRows(), 0, 0);
        if (i < 3)
            vp.Text(kLineEnd);
    }
    vp.setTextAlign(print::AlignLeft);
    // The cut line and the second receipt follow directly on this gap, so changing either count
    // moves them down or up the page.
    vp.Text(lineEnds(individual ? 5 : 3));
}

// Serves both queries, which must therefore keep the column names GYOSCD, GYOSNAME and SANZEN. A
// null SANZEN becomes 0, which the callers then drop.
SafetyReceipt receiptOf(const db::Recordset& rs)
{
    return {db::NzValue(rs.value(u"GYOSCD")).toInt(), db::NzText(rs.value(u"GYOSNAME")),
            db::NzValue(rs.value(u"SANZEN")).toDouble()};
}

}  // namespace

ReceiptIssuer readReceiptIssuer()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ADDRESS, KAISYANM, KAINM, DAIHYO FROM CONS_MST LIMIT 1"),
                         db::ReadOnly);
    if (rs.Eof())
        return {};
    return {db::NzText(rs.value(u"ADDRESS")), db::NzText(rs.value(u"KAISYANM")), db::NzText(rs.value(u"KAINM")),
            db::NzText(rs.value(u"DAIHYO"))};
}

// The inner join leaves out vendors without a payment header in the month. The alias m must be the
// same in both helper calls, since the condition refers to the parts that the first one supplies.
QString monthSafetyReceiptsSql()
{
    return QStringLiteral("SELECT g.GYOSCD, g.GYOSNAME, s.SANZEN FROM GYOS_MST AS g"
                          " JOIN (SELECT GYOSCD, Sum(ANZEN) AS SANZEN FROM %1 JOIN SIHA_HYO"
                          " WHERE %2 GROUP BY GYOSCD) AS s ON s.GYOSCD = g.GYOSCD"
                          " ORDER BY g.GYOSCD")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?1", u"?2"));
}

// The sum is a subquery so that a vendor without headers in the month still gives a row, with a
// null SANZEN. No row at all means the code is not in GYOS_MST.
QString chosenSafetyReceiptsSql()
{
    return QStringLiteral("SELECT g.GYOSCD, g.GYOSNAME, (SELECT Sum(ANZEN) FROM %1 JOIN SIHA_HYO AS s"
                          " WHERE s.GYOSCD = g.GYOSCD AND %2) AS SANZEN FROM GYOS_MST AS g"
                          " WHERE g.GYOSCD = ?3")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"));
}

QList<SafetyReceipt> monthSafetyReceipts(const Month& month)
{
    QList<SafetyReceipt> out;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, monthSafetyReceiptsSql(), db::ReadOnly, {month.from, month.end});
    for (; !rs.Eof(); rs.MoveNext()) {
        const SafetyReceipt r = receiptOf(rs);
        // Headers can exist and still sum to 0, as with fees of 500 and -500.
        if (r.amount != 0)
            out << r;
    }
    return out;
}

QList<SafetyReceipt> chosenSafetyReceipts(const Month& month, const QList<double>& codes)
{
    QList<SafetyReceipt> out;
    const QString sql = chosenSafetyReceiptsSql();
    for (double code : codes) {
        if (code == 0)
            continue;
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, sql, db::ReadOnly, {month.from, month.end, int(code)});
        if (rs.Eof())
            continue;
        SafetyReceipt r = receiptOf(rs);
        r.code = int(code);  // the code as the grid holds it
        if (r.amount != 0)
            out << r;
    }
    return out;
}

const shell::ReportDescription& safetyReceiptsReport()
{
    static const shell::ReportDescription report = [] {
        shell::ReportDescription r;
        r.previewCaption = QStringLiteral("安全会費領収書");
        r.paper = print::Paper(print::PaperKind::A4, print::Portrait);
        r.tableBorder = print::BorderNone;
        return r;
    }();
    return report;
}

bool writeSafetyReceipts(print::PageDocument& vp, const QList<SafetyReceipt>& receipts, const ReceiptIssuer& issuer,
                         const QDate& issued, bool individual)
{
    if (receipts.isEmpty())
        return false;
    // The receipts start at the top of the paper: the page the run began
    // is still empty.
    vp.setMarginTop(0);
    vp.setCurrentY(0);
    // 99 marks that no receipt is drawn yet, so the first one uses the page already begun. With
    // three receipts the slot goes 1, 2, then 3, which exceeds 2 and starts a new page at slot 1
    // for the third.
    int slot = 99;
    for (const SafetyReceipt& r : receipts) {
        if (slot > 2) {
            if (slot != 99)
                vp.NewPage();
            slot = 1;
        }
        drawReceipt(vp, r, issuer, issued, individual);
        // The line is drawn after the first receipt of a page even when no second one follows.
        if (slot == 1) {
            vp.setTextAlign(print::AlignCenter);
            vp.Text(QStringLiteral("－").repeated(30));
            vp.setTextAlign(print::AlignLeft);
        }
        vp.setFontSize(10);
        ++slot;
    }
    return true;
}

}  // namespace reports::payments
