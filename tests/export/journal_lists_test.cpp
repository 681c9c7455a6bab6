// The journal on paper, read back from the page document: the summary list,
// the detail list and the transfer vouchers, and each once through real
// PDF output.
#include "export/journal/journal_lists.h"
#include "platform/print/page_document.h"
#include "platform/text/cp932.h"
#include "platform/text/csv_writer.h"
#include "shell/preview/preview.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include <algorithm>

using namespace exports::journal;
using testing_support::pageRows;

namespace {

// One-digit day, month, hour, minute and second, so the expected "2024.06.03 09:08:07" also shows
// that each part is padded to two digits.
const QDateTime kNow(QDate(2024, 6, 3), QTime(9, 8, 7));

// Each test draws into its own vp and then reads the recorded page operations back, so a layout
// can be checked without a printer. The folder takes the PDF files that some tests write from the
// same document.
class JournalLists : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    print::PageDocument vp;

    void SetUp() override
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
    }
    // The document through a real PDF; its text as pdftotext reads it. A
    // copy goes to the shots folder when one is asked for, to be looked at.
    QString pdfText(const QString& name, QString* info = nullptr) const
    {
        const QString pdf = folder.file(name);
        EXPECT_TRUE(vp.writePdf(pdf));
        testing_support::keepShot(pdf);
        if (info)
            *info = testing_support::pdfInfo(pdf);
        return testing_support::pdfText(pdf);
    }
    // The lowest horizontal rule of a page, in twips from the printable top.
    double lowestRule(int page) const
    {
        // A line is horizontal when both its ends have the same y. A page without such a line
        // gives 0, the starting value.
        double y = 0;
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Line && op.y == op.y2)
                y = std::max<double>(y, op.y);
        return y;
    }
    // Matches the whole text of an operation, blanks included, and gives a copy of the first hit,
    // so "金  額" has to be asked for with its two blanks.
    std::optional<print::PageOp> findText(int page, const QString& text) const
    {
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text == text)
                return op;
        return std::nullopt;
    }
};

// One line with project, account, debit and credit fixed, so that tests vary only what they look
// at. The tax is marked as present even when it is 0: the detail list then prints "0", while the
// voucher adds no tax row.
JournalLine journalLine(int vendor, const QString& vendorName, const QString& text, double amount, double tax)
{
    JournalLine l;
    l.vendor = vendor;
    l.vendorName = vendorName;
    l.project = 2005001;
    l.account = 1;
    l.debit = QStringLiteral("材料費");
    l.credit = QStringLiteral("工事未払金");
    l.description = QStringLiteral("本町ビル:") + text;
    l.amount = amount;
    l.taxNull = false;
    l.tax = tax;
    return l;
}

// --- the summary list ---

SummaryTotals someTotals()
{
    // Five cells are not zero, which gives the five rows the test expects. They add up to 1000 +
    // 500 - 3000 + 150 + 460 = -890, the grand total. Account 3 has an amount here but no name in
    // someNames().
    SummaryTotals t;
    t.projects = 3;
    t.lines = 9;
    t.sum[0][1] = 1000;
    t.sum[1][1] = 500;
    t.sum[2][1] = -3000;
    t.sum[2][3] = 150;
    t.sum[3][5] = 460;
    return t;
}

AccountNames someNames()
{
    AccountNames names;
    names.set(1, QStringLiteral("材料費"));
    names.set(5, QStringLiteral("労務費"));
    return names;
}

TEST_F(JournalLists, TheSummaryListShowsTheFilesRowsInItsOrderAndTheGrandTotal)
{
    const SummaryTotals totals = someTotals();
    const AccountNames names = someNames();
    const shell::ReportWritten w = writeSummaryList(vp, totals, names,
                                                    journalListTitle(2024, QStringLiteral("2024/05")), "2024/05", kNow);
    EXPECT_TRUE(w.drew);
    EXPECT_EQ(w.rows, 5);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);

    // The file's debit, amount, credit and description, row for row.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    text::CsvWriter out(&buffer);
    writeSummaryLines(out, totals, names, QStringLiteral("2024/05"), 20240531);
    // Flushed before the buffer is read, so that nothing the writer may still hold is missing from
    // the comparison.
    out.flush();
    QStringList fromFile;
    for (const QString& line : cp932::decode(buffer.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Takes off the outer quotes and splits at the quote-comma-quote between fields: "a","b"
        // becomes a","b and then a and b. A comma inside a field does not split it.
        const QStringList f = line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
        // Empty fields are dropped, because an empty cell leaves no text on the page and so has no
        // place in the page's joined row.
        fromFile << QStringList{f[3], f[7], f[8], f[13]}.filter(QRegularExpression(QStringLiteral("."))).join(u'|');
    }
    const QStringList rows = pageRows(vp, 0);
    // Title, column heads, five body rows and the total make eight. The index arithmetic below
    // counts back from the end and relies on at least that many.
    ASSERT_GE(rows.size(), 8) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "2024年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ|2024.06.03 09:08:07  Page:1");
    // The last six rows are the five body rows and the total, so the body starts six from the end.
    // With exactly eight rows that is rows 2 to 6, with the total in row 7.
    EXPECT_EQ(rows.mid(rows.size() - 6, 5), fromFile);
    EXPECT_EQ(rows.last(), "【合計】|-890");

    // The first head cell is three lines high: 借方科目 and every other head on its middle line.
    const std::optional<print::PageOp> debit = findText(0, QStringLiteral("借方科目"));
    const std::optional<print::PageOp> amount = findText(0, QStringLiteral("金  額"));
    ASSERT_TRUE(debit && amount);
    EXPECT_EQ(rows[1], "借方科目|金  額|貸方科目|摘    要");
    EXPECT_NEAR(debit->y, amount->y, 0.5);
}

TEST_F(JournalLists, ALongSummaryListHasItsPageHeadOnceAndItsColumnHeadsOnEveryPage)
{
    SummaryTotals t;
    t.projects = 1;
    // Fills two kinds for every account, the second only for odd ones. With 100 slots the first
    // adds up to 100,000 + 4,950 and the second to 50 times 10, which is the 105,450 expected on
    // the last page.
    for (int a = 0; a < kAccountSlots; ++a) {
        t.sum[2][size_t(a)] = 1000 + a;
        t.sum[3][size_t(a)] = a % 2 ? 10 : 0;
    }
    writeSummaryList(vp, t, someNames(), journalListTitle(2024, "2024/05"), "2024/05", kNow);
    ASSERT_GE(vp.PageCount(), 2);
    // Starts at the second page, since the first is the one that carries the title with "Page:".
    // The column heads may be found in either of the top two rows.
    for (int p = 1; p < vp.PageCount(); ++p) {
        const QStringList rows = pageRows(vp, p);
        EXPECT_FALSE(rows.join(u'\n').contains(u"Page:")) << p;
        EXPECT_TRUE(rows.value(0).contains(u"金  額") || rows.value(1).contains(u"金  額"))
            << ::testing::PrintToString(rows);
    }
    EXPECT_EQ(pageRows(vp, vp.PageCount() - 1).last(), "【合計】|105,450");

    // Every total 0: no document.
    print::PageDocument empty;
    shell::ResetPrinter(empty);
    empty.setPreview(true);
    // The project and line counts are set on purpose: they alone must not bring forth a document
    // when each sum is 0.
    SummaryTotals zero;
    zero.projects = 2;
    zero.lines = 4;
    const shell::ReportWritten w = writeSummaryList(empty, zero, someNames(), "t", "2024/05", kNow);
    EXPECT_FALSE(w.drew);
    EXPECT_EQ(empty.PageCount(), 0);
}

TEST_F(JournalLists, TheSummaryListThroughARealPdf)
{
    writeSummaryList(vp, someTotals(), someNames(), journalListTitle(2024, "2024/05"), "2024/05", kNow);
    QString info;
    const QString text = pdfText(QStringLiteral("summary_list.pdf"), &info);
    EXPECT_TRUE(info.contains(u"A4")) << info.toStdString();
    for (const char* s :
         {"2024年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ", "借方科目", "2024/05月完成工事前月迄払振替", "-3,000", "【合計】", "-890"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// --- the detail list ---

TEST_F(JournalLists, TheDetailListHas35RowsAPageUnderAFullPageHead)
{
    std::vector<JournalLine> lines;
    for (int i = 1; i <= 36; ++i)
        lines.push_back(journalLine(12, QStringLiteral("山田建材"), QStringLiteral("足場%1").arg(i), 1000 * i,
                                    i == 2 ? 0 : 50));
    lines.back().tax = 0;
    // Year and month are deliberately far apart: the title prints the year it is given and does
    // not work it out from the month.
    const QString title = journalListTitle(2003, QStringLiteral("2005/04"));
    EXPECT_EQ(title, "2003年度 2005/04月財務ﾃﾞｰﾀﾘｽﾄ");
    const shell::ReportWritten w = writeDetailList(vp, lines, title, 20050430, kNow);
    EXPECT_TRUE(w.drew);
    EXPECT_EQ(w.rows, 36);
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);

    const QStringList first = pageRows(vp, 0);
    const QStringList second = pageRows(vp, 1);
    // Counts only rows that begin with a six-digit running number and a cell border, so title and
    // column heads are left out of the 35.
    EXPECT_EQ(first.filter(QRegularExpression(QStringLiteral("^0000\\d\\d\\|"))).size(), 35);
    EXPECT_EQ(first[0], "2003年度 2005/04月財務ﾃﾞｰﾀﾘｽﾄ|2024.06.03 09:08:07  Page:1");
    EXPECT_EQ(second[0], "2003年度 2005/04月財務ﾃﾞｰﾀﾘｽﾄ|2024.06.03 09:08:07  Page:2");
    EXPECT_TRUE(second.join(u'\n').contains(u"財務科目名")) << ::testing::PrintToString(second);
    // Shows the format of each column at once: the running number goes on over the page break,
    // vendor 12 is padded to 0012, project 2005001 gets two decimals, account 1 becomes 01 and the
    // amount gets its comma.
    EXPECT_EQ(second.last(), "000036|20050430|0012|山田建材|2005001.00|01|材料費|工事未払金|本町ビル:足場36|36,000|0");
    EXPECT_EQ(first.filter(QStringLiteral("000002|")).value(0).split(u'|').last(), "0");
}

TEST_F(JournalLists, TheDetailListThroughARealPdfOnA4Landscape)
{
    std::vector<JournalLine> lines{journalLine(12, QStringLiteral("山田建材"), QStringLiteral("足場"), 1000, 50)};
    writeDetailList(vp, lines, journalListTitle(2005, QStringLiteral("2005/04")), 20050430, kNow);
    QString info;
    const QString text = pdfText(QStringLiteral("detail_list.pdf"), &info);
    // Width comes first, so 842 x 595 is a page lying on its side; the portrait vouchers read 595
    // x 842.
    EXPECT_TRUE(info.contains(u"842 x 595 pts (A4)")) << info.toStdString();
    for (const char* s :
         {"2005年度 2005/04月財務ﾃﾞｰﾀﾘｽﾄ", "財務科目名", "000001", "20050430", "本町ビル:足場", "1,000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// --- the transfer vouchers ---

TEST_F(JournalLists, NineLinesFillAVoucherAndATenthStartsTheNextPage)
{
    std::vector<JournalLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back(journalLine(12, QStringLiteral("山田建材"), QStringLiteral("行%1").arg(i), 100 * i, 0));
    const shell::ReportWritten w = writeTransferVouchers(vp, lines, 20050430);
    EXPECT_TRUE(w.drew);
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
    const QString first = pageRows(vp, 0).join(u'\n');
    const QString second = pageRows(vp, 1).join(u'\n');
    // Looks for 行9 and 行10 and not for 行1, which would also be found inside 行10.
    EXPECT_TRUE(first.contains(u"本町ビル:行9") && !first.contains(u"本町ビル:行10"));
    EXPECT_TRUE(second.contains(u"山田建材") && second.contains(u"本町ビル:行10") && !second.contains(u"行9"));
    // Both vouchers are ten body rows high.
    EXPECT_EQ(lowestRule(0), lowestRule(1));

    // Two vendors with one line each: two pages of the same height.
    print::PageDocument two;
    shell::ResetPrinter(two);
    two.setPreview(true);
    writeTransferVouchers(two, {lines[0], journalLine(40, QStringLiteral("鈴木工業"), QStringLiteral("x"), 5, 0)},
                          20050430);
    // Two lines would easily fit on one voucher of nine, so the second page can only come from the
    // change of vendor.
    ASSERT_EQ(two.PageCount(), 2);
    EXPECT_TRUE(pageRows(two, 1).join(u'\n').contains(u"鈴木工業"));
}

TEST_F(JournalLists, AVoucherLineBooksTheTaxUnderTheAmountAndTheSumOnTheCredit)
{
    std::vector<JournalLine> lines{journalLine(12, QStringLiteral("山田建材"), QStringLiteral("足場"), 1000, 80),
                                   journalLine(12, QStringLiteral("山田建材"), QStringLiteral("運搬"), 500, 0)};
    writeTransferVouchers(vp, lines, 20050430);
    const QStringList rows = pageRows(vp, 0);
    // The debit side keeps amount and tax apart, 1,000 and below it 80 on 仮払消費税等, while the credit
    // side carries both in one figure: 1,000 + 80 = 1,080. Without tax both sides read 500.
    EXPECT_TRUE(rows.contains("1,000|材料費|本町ビル:足場|工事未払金|1,080")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(rows.contains("80|仮払消費税等")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(rows.contains("500|材料費|本町ビル:運搬|工事未払金|500")) << ::testing::PrintToString(rows);
    const qsizetype at = rows.indexOf("500|材料費|本町ビル:運搬|工事未払金|500");
    // value() gives an empty string past the end of the list, so this holds when the 500 line is
    // the last text on the page. Were that line not found, at + 1 would be row 0, the title, and
    // the check would fail.
    EXPECT_EQ(rows.value(at + 1), QString());  // nothing under a line without tax
    EXPECT_TRUE(rows.value(0).contains(u"振  替  伝  票"));
    // The 41 blanks belong to the printed text itself, so they are part of the comparison.
    EXPECT_EQ(rows.value(1), QString(41, u' ') + "2005年04月30日");
}

TEST_F(JournalLists, TheVouchersThroughARealPdf)
{
    std::vector<JournalLine> lines;
    // A full voucher of nine lines in which the odd ones carry tax, so rows with and without a tax
    // entry alternate.
    for (int i = 1; i <= 9; ++i)
        lines.push_back(journalLine(12, QStringLiteral("山田建材"), QStringLiteral("足場%1").arg(i), 1000,
                                    i % 2 ? 80 : 0));
    writeTransferVouchers(vp, lines, 20050430);
    QString info;
    const QString text = pdfText(QStringLiteral("vouchers.pdf"), &info);
    EXPECT_TRUE(info.contains(u"595 x 842 pts (A4)")) << info.toStdString();
    // The title and some heads are printed with blanks between their characters, such as 振  替  伝
    // 票. Taking out the blanks lets the plain words be searched for.
    const QString packed = QString(text).remove(u' ');
    for (const char* s : {"振替伝票", "№", "2005年04月30日", "借方科目", "摘要", "山田建材", "仮払消費税等", "1,080"})
        EXPECT_TRUE(packed.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Where the tenth body row ends, from the top edge of the paper.
    const double mm = (lowestRule(0) + print::PageDocument::printableOffset()) / 1440.0 * 25.4;
    // lowestRule() counts from the printable top, so the offset is added to measure from the
    // paper's edge; 1440 twips are an inch of 25.4 mm. Half of A4's 297 mm is 148.5, so the
    // voucher has to end within the upper half of the sheet.
    EXPECT_LT(mm, 148.0);
    std::printf("the tenth body row ends %.1f mm below the top edge\n", mm);
}

}  // namespace
