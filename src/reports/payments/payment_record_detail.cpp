// The payment record detail: per project its lines of the month in vendor
// order, per vendor group one sum query, the names through one Lookups.
#include "reports/payments/payment_record_detail.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/bytetext.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"
#include "shell/pickerlists.h"
#include "shell/today.h"

namespace reports::payments {

namespace {

// Prints a project's invoice lines of the month in two-line rows, grouped by vendor.
// writePaymentRecordDetails selects the projects and feeds them to a single DetailWriter, whose
// project() walks the sorted lines, opens pages, puts a vendor row before each new group and
// closes with total, blank rows and footnote. The writer's unit count decides the page breaks, and
// two special values of it carry the state from one project to the next. The row format and
// heading are shared by page head and rows so that the columns line up.
const QString kRowFormat = QStringLiteral("<2200|>1450|>1450|<4800|<1800|<1200|<1200|<1400;");
const QString kColumnHead = QStringLiteral("支払先\r前回迄税込額|今回支払額\r消費税|差引支払額\r(立替金)|"
                                           "          支  払  内  訳  名\r   数量            単価         税抜合計金額|"
                                           "工事種目名\r※1|会計種目名|注文予算額\r※2|備考;");
const QString kProjectColumns = QStringLiteral("SELECT KOJICD, NENDO, KOJINAME, TANTOCD FROM KOJI_MST");
// A page head sets the count to 1 and a row adds 2. The test comes before a line, so at 25 one
// more line is still drawn and takes the count to 27; the next line then breaks the page.
constexpr int kPageUnits = 25;
// Two states outside the normal count: no page begun yet, and a project finished. Both must stay
// above kPageUnits, so that the next line opens a page, and above any count a page can reach.
constexpr int kNoPage = 99;
constexpr int kProjectDone = 90;

double num(const QVariant& v) { return db::NzValue(v).toDouble(); }

QString amount(double yen) { return amountText(yen); }

// Blanks in front up to n characters; a longer text stays whole.
QString rightIn(const QString& text, int n) { return text.rightJustified(n, u' '); }

// Lives for the whole run. Unit count and page number carry over between projects, so project()
// must be called on the same object for each of them.
class DetailWriter {
public:
    DetailWriter(print::PageDocument& vp, const SelectionRun& run) : vp_(vp), run_(run)
    {
        today_ = text::Format(shell::Today(), QStringLiteral("yyyy/mm/dd"));
        title_ = run.month.key + QStringLiteral("月支払調書明細");
    }

    bool drawn() const { return drawn_; }

    // One project row (kProjectColumns).
    void project(db::Recordset& p)
    {
        const QVariant code = p.value(u"KOJICD");
        db::Database database;
        db::Recordset lines;
        // The lines must arrive sorted by vendor: a group starts wherever GYOSCD differs from the
        // line before, and unsorted lines would repeat vendor rows.
        shell::OpenDataQuery(database, lines, projectMonthLinesSql(), db::ReadOnly,
                             {code, run_.month.from, run_.month.end});
        int vendor = 0;
        double total = 0;
        for (; !lines.Eof(); lines.MoveNext()) {
            // Three ways onto a new page. With kNoPage the document's first page is open already
            // and just needs its head. After kProjectDone the footnote has been printed, so only
            // the break is left. Otherwise the full page gets its footnote first, since it belongs
            // at the foot of the page being left.
            if (units_ > kPageUnits) {
                if (units_ != kNoPage) {
                    if (units_ != kProjectDone)
                        footnote();
                    vp_.NewPage();
                    ++page_;
                }
                pageHead(p);
            }
            const int gyoscd = lines.value(u"GYOSCD").toInt();
            // The vendor is kept across a page break, so a group that runs on does not repeat its
            // vendor row; its lines still show the code in the first column. The page test is not
            // repeated between the vendor row and the line under it, so the two stay on one page.
            if (gyoscd != vendor) {
                vendor = gyoscd;
                vendorRow(code, vendor);
                units_ += 2;
            }
            detailRow(vendor, lines);
            units_ += 2;
            total += num(lines.value(u"KINGAKU"));
        }
        // Still one of the special values means the month had no line for this project: no page
        // was opened, and no total may be drawn. The state stays as it was for the next project.
        if (units_ == kNoPage || units_ == kProjectDone)
            return;
        drawn_ = true;
        // Drawn without a page test, so the total stays on the page of the last line even when the
        // count is already past the limit. It sums the amounts without tax.
        row({QString(), QString(), QString(),
             QStringLiteral("\r【 合  計 】") + QString(18, u' ') + rightIn(amount(total), 14)});
        units_ += 2;
        // Fills the page with blank rows. One vendor with one line gives 1 + 2 + 2, and the total
        // makes 7, so ten rows follow, from 7 to 25. Past 25 none are drawn.
        for (int i = units_; i <= kPageUnits; i += 2)
            vp_.AddTable(kRowFormat, kColumnHead, QStringLiteral("\r|\r||||||;"), 0, 0, true);
        footnote();
        units_ = kProjectDone;
        // Zero and not one, because the next project's first line goes through the page break,
        // which adds one before the head prints the number. The run's very first page has no such
        // break and starts from the initial 1.
        page_ = 0;
    }

private:
    void row(const QStringList& cells)
    {
        vp_.setTableBorder(print::BorderAll);
        vp_.AddTable(kRowFormat, kColumnHead, cells, 0, 0, true);
    }

    // Must run before the first row of a page, since it draws the column heading and restarts the
    // unit count.
    void pageHead(db::Recordset& p)
    {
        vp_.setTextAlign(print::AlignLeft);
        vp_.Text(today_ + u'\r');
        vp_.setTextAlign(print::AlignRight);
        vp_.Text(QStringLiteral("担当者:") + lookups_.GetSyaiName(db::NzText(p.value(u"TANTOCD")))
                 + QStringLiteral("     \r"));
        vp_.setTextAlign(print::AlignRight);
        vp_.Text(QString::number(num(p.value(u"NENDO"))) + QStringLiteral("年度     "));
        vp_.setFontSize(14);
        vp_.setFontBold(true);
        vp_.setTextAlign(print::AlignCenter);
        vp_.Text(title_ + u'\r');
        vp_.setFontSize(10);
        vp_.setFontBold(false);
        vp_.setTableBorder(print::BorderNone);
        vp_.setTextAlign(print::AlignLeft);
        vp_.AddTable(QStringLiteral("<+5000|>+800|^+1100|<+800|<+4050|<+3500|>+400|>+300;"),
                     print::TableRows({QString(), QStringLiteral("工事№"),
                                       shell::ProjectCodeText(p.value(u"KOJICD").toDouble()), QStringLiteral("工事名"),
                                       db::NzText(p.value(u"KOJINAME")), QString(), QStringLiteral("№"),
                                       text::Format(page_, QStringLiteral("##0"))}),
                     print::TableRows(), 0, 0);
        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignLeft);
        vp_.AddTable(QStringLiteral("^+1000|^+1000;"), QStringLiteral("管理者|担当者;"), QString(), 0, 0);
        vp_.AddTable(QStringLiteral("^+1000|^+1000;"), QStringLiteral("管理者|担当者;"), QStringLiteral("\r\r|\r\r|"),
                     0, 0, true);
        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(kRowFormat, kColumnHead, QString(), 0, 0);
        units_ = 1;
    }

    void vendorRow(const QVariant& project, int vendor)
    {
        db::Database database;
        db::Recordset rs;
        // The order of the values differs from projectMonthLinesSql: here the first day comes
        // first and the project second. The query aggregates without GROUP BY, so there is one row
        // to read in any case.
        shell::OpenDataQuery(database, rs, vendorFiguresSql(), db::ReadOnly,
                             {run_.month.from, project, vendor, run_.month.end});
        const double prior = num(rs.value(u"PRIOR"));
        const double kin = num(rs.value(u"KIN"));
        const double tax = num(rs.value(u"TAXES"));
        const double advance = num(rs.value(u"ADVANCE"));
        // The earlier total has its tax included, while the month's is spread out: 100,000 with
        // 10,000 tax prints as these two lines in the second cell and as 110,000 in the third.
        // Column 4 is left to the detail rows.
        row({text::Format(vendor, QStringLiteral("0000")) + u' ' + lookups_.GetGyosText(vendor, shell::NameKind::Short)
                 + u'\r' + rightIn(amount(prior), 14),
             amount(kin) + u'\r' + amount(tax), amount(kin + tax) + u'\r' + amount(advance), QString(), QString(),
             QString(), QString(), lookups_.GetGyosText(vendor, shell::NameKind::Tel)});
    }

    void detailRow(int vendor, db::Recordset& line)
    {
        // A missing code ends up as 0 and is printed as zeros, 0000 here and 00 for ZAIMCD, with
        // whatever name the lookup gives for 0.
        const int mitucd = db::NzValue(line.value(u"MITUCD")).toInt();
        const int zaimcd = db::NzValue(line.value(u"ZAIMCD")).toInt();
        row({text::Format(vendor, QStringLiteral("0000")), QString(), QString(),
             detailTextLine(db::NzText(line.value(u"NAIYO")), db::NzValue(line.value(u"YOSANCD")).toInt()) + u'\r'
                 + detailFigureLine(num(line.value(u"Suryo")), db::NzText(line.value(u"TANI")),
                                    num(line.value(u"TANKA")), num(line.value(u"KINGAKU"))),
             text::Format(mitucd, QStringLiteral("0000")) + u'\r' + lookups_.GetMituName(mitucd),
             text::Format(zaimcd, QStringLiteral("00")) + u'\r' + lookups_.GetZaimName(zaimcd)});
    }

    void footnote()
    {
        vp_.setTextAlign(print::AlignLeft);
        vp_.Text(QStringLiteral("※1 不明工事種目は担当者にて記入して下さい。  "));
        vp_.Text(QStringLiteral("※2 予算区分  1=注文書内　9=予算外"));
    }

    print::PageDocument& vp_;
    const SelectionRun& run_;
    shell::Lookups lookups_;
    QString today_, title_;
    // Fill of the current page, or one of the two special values; project() and pageHead() are the
    // ones that change it.
    int units_ = kNoPage;
    int page_ = 1;
    bool drawn_ = false;
};

}  // namespace

// Fixed widths of 30 + 5 + 6 = 41 bytes. Fitting by bytes rather than characters keeps the budget
// class in the same place, because a Japanese character takes two bytes in code page 932 and a
// Latin one takes one.
QString detailTextLine(const QString& naiyo, int budgetClass)
{
    return text::FitBytes(naiyo, 30) + QString(5, u' ') + text::FitBytes(shell::BudgetClassText(budgetClass), 6);
}

// The fields add up to 10 + 2 + 4 + 2 + 10 + 2 + 14 = 44. The numbers are padded but not cut:
// 1,234,567.00 has twelve characters and moves the rest of the line two places to the right. The
// parameter hides the helper named amount, hence the direct call of amountText.
QString detailFigureLine(double quantity, const QString& unit, double unitPrice, double amount)
{
    return rightIn(text::Format(quantity, QStringLiteral("###,##0.00")), 10) + QStringLiteral("  ")
           + text::FitBytes(unit, 4) + QStringLiteral("  ")
           + rightIn(text::Format(unitPrice, QStringLiteral("##,###,##0")), 10) + QStringLiteral("  ")
           + rightIn(amountText(amount), 14);
}

const QString& projectMonthLinesSql()
{
    // GYOSCD leads the sort because project() relies on it for its groups; GYONO then orders the
    // lines within a vendor.
    static const QString sql = QStringLiteral(
                                   "SELECT GYOSCD, NAIYO, Suryo, TANI, TANKA, KINGAKU, MITUCD, ZAIMCD, YOSANCD"
                                   " FROM %1 JOIN SEIK_HYO WHERE KOJICD = ?1 AND %2 ORDER BY GYOSCD, GYONO")
                                   .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?2", u"?3"));
    return sql;
}

const QString& vendorFiguresSql()
{
    // The earlier total adds amount and tax within a line, so both need ifnull: a NULL tax would
    // make the whole sum NULL and total() would skip the line's amount as well. The month's
    // columns are summed singly and need no such care.
    static const QString sql
        = QStringLiteral("SELECT total(CASE WHEN %1 < ?1 THEN ifnull(KINGAKU, 0) + ifnull(Tax, 0) END) AS PRIOR,"
                         " total(CASE WHEN %1 >= ?1 THEN KINGAKU END) AS KIN,"
                         " total(CASE WHEN %1 >= ?1 THEN Tax END) AS TAXES,"
                         " total(CASE WHEN %1 >= ?1 THEN TATEKAE END) AS ADVANCE"
                         " FROM SEIK_HYO WHERE KOJICD = ?2 AND GYOSCD = ?3 AND %2")
              .arg(shell::StoredDateSql(u"YMD"), shell::StoredDateInSql(u"YMD", {}, u"?4"));
    return sql;
}

bool writePaymentRecordDetails(const SelectionRun& run, print::PageDocument& vp)
{
    DetailWriter writer(vp, run);
    db::Database database;
    db::Recordset rs;
    if (run.batch) {
        // A project whose BUCD is NULL is left out as well, since the comparison with NULL is not
        // true.
        shell::OpenDataQuery(database, rs,
                             kProjectColumns + QStringLiteral(" WHERE NENDO = ? AND BUCD <> ? ORDER BY KOJICD"),
                             db::ReadOnly, {run.year, shell::codes::OverheadWorkType});
        for (; !rs.Eof(); rs.MoveNext())
            writer.project(rs);
        // The writer reports whether a page was drawn, so projects without lines do not count as
        // output.
        return writer.drawn();
    }
    // Prints in the order of the codes given; page numbers restart for each project that prints.
    for (double code : run.codes) {
        // Another year's project, or one of work type 90, is left out without a word.
        shell::OpenDataQuery(database, rs,
                             kProjectColumns + QStringLiteral(" WHERE KOJICD = ? AND NENDO = ? AND BUCD <> ?"),
                             db::ReadOnly, {code, run.year, shell::codes::OverheadWorkType});
        if (!rs.Eof())
            writer.project(rs);
        rs.Close();
    }
    return writer.drawn();
}

const SelectionReport& paymentRecordDetailReport()
{
    static const SelectionReport report = a4Report(QStringLiteral("支払調書「明細」"), print::Landscape,
                                                   &writePaymentRecordDetails);
    return report;
}

const ReportScreenSpec& paymentRecordDetailScreen()
{
    static const ReportScreenSpec spec = selectionScreen("KJP0060", u"支払調書「明細」  【 A4用紙 】",
                                                         SelectionKind::Project, paymentRecordDetailReport());
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REPORT_SCREEN(KJP0060, reports::payments::paymentRecordDetailScreen);
