// The payment record covers: per project one indexed sum query over its
// invoice lines up to the month and one over its deposits, then the page.
#include "reports/payments/payment_record_cover.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"
#include "shell/pickerlists.h"
#include "shell/today.h"

#include <cmath>

namespace reports::payments {

namespace {

// Draws a cover page for a project from its master row and two sum queries.
// writePaymentRecordCovers picks the KOJI_MST rows and passes them one by one to a single
// CoverWriter, whose project() reads the figures, applies the batch gate and then draws. These
// columns are the ones page() and figures() read by name, so a field added to the page must be
// added here too. The writer remembers whether it has drawn yet, and from that decides on the page
// break.
const QString kProjectColumns = QStringLiteral(
    "SELECT KOJICD, NENDO, KANSEIYM, KOJINM, KKYACD, TANTOCD, MENSEKI, KINGAKU, Tax, ZIKKOKIN FROM KOJI_MST");

// Sums of one project, split at the month's first day: earlier is before it, month from it up to
// the bound. Tax is kept apart from the amount, and deposits have no date limit.
struct Figures {
    double earlierKin = 0, earlierTax = 0;
    double monthKin = 0, monthTax = 0, monthAdvance = 0;
    double deposits = 0;
};

double num(const QVariant& v) { return db::NzValue(v).toDouble(); }

QString amount(double yen) { return amountText(yen); }

class CoverWriter {
public:
    // The writer keeps references to the document and the run, so both must outlive it. The run
    // date, title and stamp labels are prepared here once and reused on each page.
    CoverWriter(print::PageDocument& vp, const SelectionRun& run) : vp_(vp), run_(run)
    {
        runDate_ = text::Format(shell::Today(), QStringLiteral("yyyy/mm/dd"));
        title_ = run.month.key + QStringLiteral("月支払調書");
        readStamps();
    }

    // One project row of KOJI_MST (kProjectColumns); false when the batch's
    // gate leaves it out.
    bool project(db::Recordset& p)
    {
        const Figures f = figures(p.value(u"KOJICD"));
        // In a batch the page is dropped when the month's three sums are zero. They are sums, so
        // lines of 50,000 and -50,000 without tax or advance count as nothing. An individual run
        // skips this test and prints a project even if the month is empty.
        if (run_.batch && f.monthKin == 0 && f.monthTax == 0 && f.monthAdvance == 0)
            return false;
        page(p, f);
        return true;
    }

private:
    void readStamps()
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs,
                             QStringLiteral("SELECT STAMP1, STAMP2, STAMP3, STAMP4, STAMP5, STAMP6, STAMP7, STAMP8"
                                            " FROM CONS_MST LIMIT 1"),
                             db::ReadOnly);
        // Without a row in CONS_MST the eight labels become empty strings, and the stamp table is
        // still drawn with its eight columns.
        for (int i = 0; i < 8; ++i)
            stamps_[i] = rs.Eof() ? QString() : db::NzText(rs.value(QStringLiteral("STAMP%1").arg(i + 1)));
    }

    Figures figures(const QVariant& code)
    {
        Figures f;
        db::Database database;
        db::Recordset rs;
        const QDate from = run_.month.from;
        // The values follow the numbering in projectFiguresSql: first day, project code, bound.
        // The query aggregates without GROUP BY, so it gives exactly one row even for a project
        // without lines, and the fields can be read without testing Eof().
        shell::OpenDataQuery(database, rs, projectFiguresSql(), db::ReadOnly, {from, code, run_.month.end});
        f.earlierKin = num(rs.value(u"EARLIERKIN"));
        f.earlierTax = num(rs.value(u"EARLIERTAX"));
        f.monthKin = num(rs.value(u"MONTHKIN"));
        f.monthTax = num(rs.value(u"MONTHTAX"));
        f.monthAdvance = num(rs.value(u"MONTHADVANCE"));
        rs.Close();
        // Every deposit of the project, whatever its date.
        shell::OpenDataQuery(database, rs,
                             QStringLiteral("SELECT total(KINGAKU) AS DEPOSITS FROM NYUK_HYO WHERE KOJICD = ?"),
                             db::ReadOnly, {code});
        f.deposits = num(rs.value(u"DEPOSITS"));
        return f;
    }

    QString completion(const QVariant& kanseiym) const
    {
        const QDate done = storedDate(kanseiym);
        // Completed means a date is stored, is valid and is not after the month's last day. A
        // project finished one day later still prints 未完成 in this month's run. Both words are
        // three characters long and get three blanks behind them.
        const bool completed = !kanseiym.isNull() && done.isValid() && done <= run_.month.last;
        return (completed ? QStringLiteral("完　成") : QStringLiteral("未完成")).leftJustified(6, u' ');
    }

    void page(db::Recordset& p, const Figures& f)
    {
        // The break comes before a page and not after it, so the first project uses the page
        // already open and no blank page follows the last. A project stopped by the batch gate
        // does not get here and leaves no gap.
        if (drawn_)
            vp_.NewPage();
        drawn_ = true;
        const double area = num(p.value(u"MENSEKI"));
        const double contract = num(p.value(u"KINGAKU"));
        const double contractTax = num(p.value(u"Tax"));
        const double budget = num(p.value(u"ZIKKOKIN"));
        // Paid to date is the earlier sum plus the month's: 300,000 before and 50,000 in the month
        // give 350,000. With a budget of 1,000,000 the remainder printed below is 650,000, without
        // tax on either side.
        const double paidKin = f.earlierKin + f.monthKin;
        const double paidTax = f.earlierTax + f.monthTax;

        vp_.setTextAlign(print::AlignLeft);
        vp_.Text(runDate_ + u'\r');
        vp_.setTextAlign(print::AlignRight);
        vp_.Text(QString::number(num(p.value(u"NENDO"))) + QStringLiteral("年度     \r"));
        vp_.setTextAlign(print::AlignRight);
        vp_.Text(QStringLiteral("担当者:") + lookups_.GetSyaiName(db::NzText(p.value(u"TANTOCD")))
                 + QStringLiteral("     "));
        vp_.setFontSize(14);
        vp_.setFontBold(true);
        vp_.setTextAlign(print::AlignCenter);
        vp_.Text(title_ + QStringLiteral("\r\r"));
        vp_.setFontSize(10);
        vp_.setFontBold(false);

        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignLeft);
        // Eight columns, one for each entry of stamps_. The label row and the empty box row share
        // this format, so the boxes stand under their labels.
        const QString stampFormat = QStringLiteral("^+1200|^+1200|^+1200|^+1200|^+1200|^+1200|^+1200|^+1200;");
        QStringList stampHead;
        for (const QString& label : stamps_)
            stampHead << label;
        vp_.AddTable(stampFormat, print::TableRows(stampHead), print::TableRows(), 0, 0);
        // Eight cells holding nothing but two line breaks, which give the boxes the height for a
        // stamp.
        vp_.AddTable(stampFormat, QString(), QStringLiteral("\r\r|").repeated(8), 0, 0, true);
        vp_.Text(QStringLiteral("工務部の変更修正後、監査捺印お願い致します。\r\r"));

        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignLeft);
        const QString projectFormat = QStringLiteral(">+600|>+1150|^+1200|<+2400|<+2800|>+1000|>+1200|>+1200;");
        const QString projectHead = QStringLiteral(
            "年度|工事番号|完成区分※|工事名|発註者|延面積㎡|施工坪単価|契約坪単価;");
        vp_.AddTable(projectFormat, projectHead, QString(), 0, 0);
        const QString price = QStringLiteral("##,###,##0");
        // The two prices per tsubo divide by the same area but start from different amounts: the
        // first from what has been paid to date, the second from the contract. Both amounts are
        // without tax.
        vp_.AddTable(projectFormat, projectHead,
                     {text::Format(p.value(u"NENDO"), QStringLiteral("###0")),
                      shell::ProjectCodeText(p.value(u"KOJICD").toDouble()), completion(p.value(u"KANSEIYM")),
                      db::NzText(p.value(u"KOJINM")), lookups_.GetKkyaName(db::NzText(p.value(u"KKYACD"))),
                      text::Format(area, QStringLiteral("###,##0.0")),
                      text::Format(double(tsuboPrice(paidKin, area)), price),
                      text::Format(double(tsuboPrice(contract, area)), price)},
                     0, 0, true);
        vp_.Text(QStringLiteral("※完成工事の請求予定額変更は、会計管理者の承認を得ること"));
        vp_.Text(QStringLiteral("\r\r"));

        vp_.setTextAlign(print::AlignLeft);
        const QString moneyFormat = QStringLiteral(">1600|>1600|^800|>1600|>1600|>1600|^100|>1600|>1600|<2600;");
        const QString moneyHead = QStringLiteral(
            "請求予定額|実行予算額|税区分|前月迄の支払|当月支払額|支払累計額||予算残(税抜)|立替金|備考;");
        // Stacks net, tax and gross in one cell, in the order of the labels in the 税区分 column. A
        // contract of 1,000,000 with 100,000 tax gives a third line of 1,100,000.
        auto lines = [](double a, double b, double c) { return amount(a) + u'\r' + amount(b) + u'\r' + amount(c); };
        const QString deposits = amount(f.deposits);
        // A batch sets the deposits right-aligned in fourteen characters: an amount of nine
        // characters gets five blanks in front, and of a text longer than fourteen the last
        // fourteen remain. An individual run prints the amount as it is.
        const QString remark = QStringLiteral("入金 ")
                               + (run_.batch ? (QString(14, u' ') + deposits).right(14) : deposits);
        vp_.AddTable(moneyFormat, moneyHead, QString(), 0, 0);
        // Ten cells for the ten columns of moneyFormat. The empty one fills the narrow column
        // before the budget remainder, and the two line breaks push the advance down to the third
        // line, level with the gross amounts.
        vp_.AddTable(
            moneyFormat, moneyHead,
            {lines(contract, contractTax, contract + contractTax), amount(budget),
             QStringLiteral("税抜\r消費税\r(税込)"), lines(f.earlierKin, f.earlierTax, f.earlierKin + f.earlierTax),
             lines(f.monthKin, f.monthTax, f.monthKin + f.monthTax), lines(paidKin, paidTax, paidKin + paidTax),
             QString(), amount(budget - paidKin), QStringLiteral("\r\r") + amount(f.monthAdvance), remark},
            0, 0, true);
        // Nine cells closed by a bar and a tenth left empty make up the ten columns of this blank
        // row.
        vp_.AddTable(moneyFormat, moneyHead, QStringLiteral("\r\r\r|").repeated(9) + u';', 0, 0, true);
        vp_.Text(QStringLiteral("\r"));

        vp_.setTextAlign(print::AlignLeft);
        vp_.Text(QStringLiteral("検討欄\r"));
        const QString reviewFormat = QStringLiteral("^+1000|^+3000|^+4500|^+4500|^+1700;");
        const QString reviewHead = QStringLiteral("№|取引先|検討事項|結果、処理報告|査定;");
        vp_.AddTable(reviewFormat, reviewHead, QString(), 0, 0);
        // Five empty rows to be filled in by hand, one call per row.
        for (int i = 0; i < 5; ++i)
            vp_.AddTable(reviewFormat, reviewHead, QStringLiteral("\r|\r|\r|\r|;"), 0, 0, true);
        vp_.Text(QStringLiteral("\r"));
        vp_.Text(QStringLiteral("通信欄"));
    }

    print::PageDocument& vp_;
    const SelectionRun& run_;
    shell::Lookups lookups_;
    QString runDate_, title_;
    QString stamps_[8];
    bool drawn_ = false;
};

}  // namespace

const QString& projectFiguresSql()
{
    // One pass over the project's lines up to the bound, split by the CASE conditions at ?1. With
    // April 1 as ?1, a line of March 31 goes to the earlier sums and one of April 1 to the month.
    // A CASE that does not match gives NULL, which total() skips, and total() returns 0 rather
    // than NULL when nothing is left.
    static const QString sql = QStringLiteral("SELECT total(CASE WHEN %1 < ?1 THEN KINGAKU END) AS EARLIERKIN,"
                                              " total(CASE WHEN %1 < ?1 THEN Tax END) AS EARLIERTAX,"
                                              " total(CASE WHEN %1 >= ?1 THEN KINGAKU END) AS MONTHKIN,"
                                              " total(CASE WHEN %1 >= ?1 THEN Tax END) AS MONTHTAX,"
                                              " total(CASE WHEN %1 >= ?1 THEN TATEKAE END) AS MONTHADVANCE"
                                              " FROM SEIK_HYO WHERE KOJICD = ?2 AND %2")
                                   .arg(shell::StoredDateSql(u"YMD"), shell::StoredDateInSql(u"YMD", {}, u"?3"));
    return sql;
}

bool writePaymentRecordCovers(const SelectionRun& run, print::PageDocument& vp)
{
    vp.setMarginLeft(864);
    // One writer serves the whole run; a new one per project would forget that a page is already
    // drawn and would omit the page break.
    CoverWriter writer(vp, run);
    bool drawn = false;
    db::Database database;
    db::Recordset rs;
    if (run.batch) {
        shell::OpenDataQuery(database, rs, kProjectColumns + QStringLiteral(" WHERE NENDO = ? ORDER BY KOJICD"),
                             db::ReadOnly, {run.year});
        // project() stands to the left of || so that it runs for each row. The other way round,
        // the short circuit would stop the drawing after the first page.
        for (; !rs.Eof(); rs.MoveNext())
            drawn = writer.project(rs) || drawn;
        return drawn;
    }
    // Pages come in the order of the codes, not sorted, and a code listed twice would be drawn
    // twice. The batch gate does not apply here.
    for (double code : run.codes) {
        // A code of another year is left out without a word.
        shell::OpenDataQuery(database, rs, kProjectColumns + QStringLiteral(" WHERE KOJICD = ? AND NENDO = ?"),
                             db::ReadOnly, {code, run.year});
        if (!rs.Eof())
            drawn = writer.project(rs) || drawn;
        rs.Close();
    }
    return drawn;
}

const SelectionReport& paymentRecordCoverReport()
{
    // Held as a static, so the reference handed to the screen spec stays valid after this returns.
    static const SelectionReport report = a4Report(QStringLiteral("支払調書「表紙」"), print::Landscape,
                                                   &writePaymentRecordCovers);
    return report;
}

const ReportScreenSpec& paymentRecordCoverScreen()
{
    static const ReportScreenSpec spec = selectionScreen("KJP0050", u"支払調書「表紙」  【 A4用紙 】",
                                                         SelectionKind::Project, paymentRecordCoverReport());
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REPORT_SCREEN(KJP0050, reports::payments::paymentRecordCoverScreen);
