/*
 * Draws journal data as printed tables in a page document the caller supplies. Each writer starts
 * the document, adds its rows with AddTable and hands its row count to a shared closing step,
 * which ends the document or drops it when the count is 0. The column heads travel with every row,
 * so that the page control can repeat them. Heads are drawn only once a first row exists, so empty
 * input leaves the pages blank.
 */
#include "export/journal/journal_lists.h"

#include "export/journal/journal_codes.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"

namespace exports::journal {

namespace {

const QString CR = QStringLiteral("\r");

// Title, run time and page number, an empty line, the column heads.
void listHead(print::PageDocument& vp, const QString& title, const QString& stamp, int page, const QString& format,
              const QString& heads)
{
    print::drawListHead(vp, {.title = title, .stamp = stamp}, page);
    vp.setTableBorder(print::BorderAll);
    vp.setTextAlign(print::AlignCenter);
    vp.AddTable(format, heads, QString(), 0, 0);
}

// The row count alone decides: 0 drops the document already started and leaves the other fields at
// their defaults. The page count is read after EndDoc, when no page can follow.
shell::ReportWritten ended(print::PageDocument& vp, int rows)
{
    shell::ReportWritten written;
    written.rows = rows;
    if (rows == 0) {
        vp.KillDoc();
        return written;
    }
    written.drew = true;
    written.sent = vp.EndDoc();
    written.pages = vp.PageCount();
    return written;
}

void startDocument(print::PageDocument& vp, int orientation)
{
    vp.setPaperSize(print::PaperA4);
    vp.setOrientation(orientation);
    vp.setTableBorder(print::BorderBelow);
    vp.StartDoc();
}

QString amount(double yen)
{
    static const text::Pattern pattern(u"#,##0");
    return pattern(yen);
}

}  // namespace

QString journalListTitle(int year, const QString& monthKey)
{
    return text::Format(year, QStringLiteral("0000")) + QStringLiteral("年度 ") + monthKey
           + QStringLiteral("月財務ﾃﾞｰﾀﾘｽﾄ");
}

shell::ReportWritten writeSummaryList(print::PageDocument& vp, const SummaryTotals& totals, const AccountNames& names,
                                      const QString& title, const QString& monthKey, const QDateTime& now)
{
    const QString heads = CR + QStringLiteral("借方科目") + CR + QStringLiteral("|金  額|貸方科目|摘    要;");
    // The widths repeat those of the page head's format below (1400, 1800, 1400, 3000), so that
    // heads and rows line up; change both together.
    const QString rowFormat = QStringLiteral("<+1400|>+1800|<+1400|<+3000;");
    startDocument(vp, print::Portrait);
    // The page head stands on the first page only; the page control draws
    // the column heads again where the rows run onto a further page.
    int rows = 0;
    double grand = 0;
    for (const SummaryRow& r : summaryRows(totals)) {
        if (rows == 0)
            listHead(vp, title, print::stampText(now), 1, QStringLiteral("^+1400|^+1800|<+1400|^+3000;"), heads);
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(rowFormat, heads,
                    {names[r.account], amount(r.total), summaryCredit(r.category), monthKey + categoryText(r.category)},
                    0, 0, true);
        grand += r.total;
        ++rows;
    }
    // The total row is not counted: three summary rows print four rows in all but report rows = 3.
    if (rows > 0) {
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(rowFormat, heads, {QStringLiteral("【合計】"), amount(grand)}, 0, 0, true);
    }
    return ended(vp, rows);
}

shell::ReportWritten writeDetailList(print::PageDocument& vp, const std::vector<JournalLine>& lines,
                                     const QString& title, int journalDate, const QDateTime& now)
{
    // One format serves head and rows. Its eleven columns match the heads and the cells in order,
    // so a new column must go into all three.
    const QString format = QStringLiteral(
        ">+1000|<+1000|>+700|<+2000|>+1200|>+400|<+1200|<+1200|<+4300|>+1400|>+1000;");
    const QString heads = CR + QStringLiteral("連番") + CR + QStringLiteral("|日付|業者№|業者名|工事№|財務№|借方") + CR
                          + QStringLiteral("財務科目名|貸方") + CR + QStringLiteral("財務科目|摘要|金額|消費税;");
    const QString stamp = print::stampText(now);
    const QString date = text::Format(journalDate, QStringLiteral("00000000"));
    startDocument(vp, print::Landscape);
    qint64 number = 0;
    int onPage = 0, page = 0;
    for (const JournalLine& l : lines) {
        if (number == 0 || onPage == kDetailRowsPerPage) {
            if (page > 0)
                vp.NewPage();
            listHead(vp, title, stamp, ++page, format, heads);
            onPage = 0;
        }
        ++number;
        const QStringList cells{
            lineNumberText(number),
            date,
            vendorText(l.vendor),
            l.vendorName,
            projectText(l.project),
            accountText(l.account),
            l.debit,
            l.credit,
            l.description,
            amount(l.amount),
            amount(l.tax),
        };
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(format, heads, cells, 0, 0, true);
        ++onPage;
    }
    return ended(vp, int(number));
}

// Lines must come grouped by vendor, since a change of vendor starts a new voucher. A vendor with
// 12 lines gets nine on one voucher and three on the next, where six empty rows bring 1 + 3 up to
// 10.
shell::ReportWritten writeTransferVouchers(print::PageDocument& vp, const std::vector<JournalLine>& lines,
                                           int journalDate)
{
    const QString headFormat = QStringLiteral("^+1400|^+1500|^+3000|^+1500|^+1400;");
    const QString bodyFormat = QStringLiteral(">+1400|<+1500|<+3000|<+1500|>+1400;");
    const QString heads = CR + QStringLiteral("金  額") + CR + QStringLiteral("|借方科目|摘    要|貸方科目|金  額;");
    const QStringList empty{CR};
    const QString date = text::Format(QDate(journalDate / 10000, journalDate / 100 % 100, journalDate % 100),
                                      QStringLiteral("yyyy年mm月dd日"));
    auto row = [&](const QStringList& cells) {
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(bodyFormat, heads, cells, 0, 0, true);
    };
    startDocument(vp, print::Portrait);
    int bodyRows = 0;
    int vouchers = 0;
    int vendor = 0;
    for (const JournalLine& l : lines) {
        // The first test is needed because vendor starts at 0: a first line of vendor 0 would
        // otherwise look like no change and get no head.
        if (vouchers == 0 || l.vendor != vendor || bodyRows == kVoucherBodyRows) {
            vendor = l.vendor;
            if (vouchers > 0) {
                for (; bodyRows < kVoucherBodyRows; ++bodyRows)
                    row(empty);
                vp.NewPage();
            }
            ++vouchers;
            // The head, its places set with blanks; the number is left blank.
            vp.setTextAlign(print::AlignLeft);
            vp.setFontSize(14);
            vp.setFontBold(true);
            vp.Text(QString(11, u' ') + QStringLiteral("  振  替  伝  票"));
            vp.setFontSize(10);
            vp.setFontBold(false);
            vp.Text(QString(31, u' '));
            vp.setFontUnderline(true);
            vp.Text(QStringLiteral("№") + QString(11, u' ') + CR);
            vp.setFontUnderline(false);
            vp.Text(QString(41, u' ') + date + CR);
            vp.setTableBorder(print::BorderAll);
            vp.setTextAlign(print::AlignCenter);
            vp.AddTable(headFormat, heads, QString(), 0, 0);
            row({CR, QString(), l.vendorName});
            bodyRows = 1;
        }
        static const text::Pattern taxPattern(u"#,###");
        const QString tax = taxPattern(l.tax);
        // The left cell stacks the amount over its tax and the right one holds their sum: 10000
        // with tax 1000 gives 10,000 over 1,000, and 11,000.
        row({amount(l.amount) + CR + tax, l.debit + (l.tax != 0 ? CR + QStringLiteral("仮払消費税等") : QString()),
             l.description, l.credit, amount(l.amount + l.tax)});
        ++bodyRows;
    }
    // The loop pads a voucher only when the next one begins, so the last one is padded here.
    if (vouchers > 0)
        for (; bodyRows < kVoucherBodyRows; ++bodyRows)
            row(empty);
    // Counts journal lines, without vendor and padding rows.
    return ended(vp, int(lines.size()));
}

}  // namespace exports::journal
