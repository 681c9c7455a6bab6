// The reports count their own rows and break pages themselves; the page
// document must hold a full page of each of their tightest shapes without
// breaking one more time on its own.
#include "platform/print/page_document.h"

#include <gtest/gtest.h>

namespace {

using print::PageDocument;

// The settings every report starts from.
void reset(PageDocument& d)
{
    // Runs on a fresh document before StartDoc, and each test then changes what its report sets
    // differently. A margin or font set ahead of this call would be lost: the top margin, for one,
    // goes back to 1008.
    d.setPreview(true);
    d.setFontName(QStringLiteral("ＭＳ ゴシック"));
    d.setFontSize(10);
    d.setMarginTop(1008);
    d.setMarginLeft(0);
    d.setMarginRight(0);
    d.setMarginBottom(0);
    d.setSpaceBefore(20);
    d.setSpaceAfter(20);
    d.setTableBorder(0);
    d.setTextAlign(0);
}

// Title, date and page line, and an empty line, as the lists and ledgers head a page.
void pageHead(PageDocument& d, bool emptyLine)
{
    // Leaves the size at 10 points and bold off for the table that follows, but the alignment at
    // 2, so a caller sets its own before its first AddTable.
    d.setFontSize(14);
    d.setFontBold(true);
    d.setTextAlign(1);
    d.Text(QStringLiteral("年度 工事台帳 2025/03月現在\r"));
    d.setFontSize(10);
    d.setFontBold(false);
    d.setTextAlign(2);
    d.Text(QStringLiteral("2025.03.31 10:00:00  Page:1\r"));
    if (emptyLine)
        d.Text(QStringLiteral("\r"));
}

TEST(ReportShapes, LedgerOf45RowsAndATotalOnB4)
{
    PageDocument d;
    reset(d);
    d.setPaperSize(print::PaperB4);
    d.setOrientation(print::Landscape);
    d.setTableBorder(1);
    d.StartDoc();
    pageHead(d, true);
    const QString format = QStringLiteral(">+400|>+1150|<+3000|>+1400|>+1400;");
    const QString head = QStringLiteral("\r工種\r|工事C|工事名|工事契約金|総支払額;");
    d.setTableBorder(7);
    d.setTextAlign(1);
    d.AddTable(format, head, QString());
    // 45 rows and the total. Every call hands the head over again, yet the page has room for it
    // only once: three lines of 10 points at each of 46 calls would be 1380 points, longer than a
    // B4 sheet either way.
    for (int i = 0; i < 46; ++i)
        d.AddTable(format, head, QStringLiteral("1|123.00|工事|99,999,999,999|1,000;"), 0, 0, true);
    d.EndDoc();
    EXPECT_EQ(d.PageCount(), 1);
}

TEST(ReportShapes, PaymentSheetOf30RowsOnA4)
{
    PageDocument d;
    reset(d);
    d.setPaperSize(print::PaperA4);
    d.setOrientation(print::Landscape);
    d.setMarginLeft(288);
    d.setMarginRight(288);
    d.StartDoc();
    // No return ends this text, so the name that follows at another alignment shares its line, as
    // the title and the page number do below. A return here would cost the sheet a line.
    d.Text(QStringLiteral("2025/03/31"));
    d.setTextAlign(2);
    d.Text(QStringLiteral("担当者:山田     \r"));
    d.setFontSize(14);
    d.setFontBold(true);
    d.setTextAlign(1);
    d.Text(QStringLiteral("2025/03月支払実績算定表(消費税抜き)"));
    d.setFontBold(false);
    d.setFontSize(10);
    d.setTextAlign(2);
    d.Text(QStringLiteral("Page:1     \r"));
    d.setTableBorder(7);
    d.AddTable("^+1000|^+1000;", "担当者|電算;", "");
    d.AddTable("^+1000|^+1000;", "担当者|電算;", "\r\r|\r\r|", 0, 0, true);
    d.setTextAlign(0);
    d.Text(QStringLiteral("工事名:    123.00 工事\r"));
    // Thirteen columns, 15500 wide in all; the three of width 100 have empty heads and only part
    // the amounts. The closing table below adds up to the same 15500, so the right edges meet.
    const QString format = QStringLiteral(
        ">+600|<+2400|>+1600|^+100|>+1600|^+100|>+1600|>+1600|>+1600|^+100|>+1600|>+1000|>+1600;");
    const QString head = QStringLiteral("|工事種目名|実行予算金額||支払累計金額||注文内支払額|予算外支払額|注文書金額||"
                                        "実行差額金額|出来高|今回支払金額;");
    d.AddTable(format, head, "");
    for (int i = 0; i < 31; ++i)
        d.AddTable(format, head, QStringLiteral("1|基礎|1|||||||||33.3|1|"), 0, 0, true);
    d.setTableBorder(8);
    d.AddTable("<+4000|<+4000|<+4000|<+3500;", QStringLiteral("【見積合計金額】|【坪単価】|【延べ面積】|;"), "");
    d.EndDoc();
    EXPECT_EQ(d.PageCount(), 1);
}

TEST(ReportShapes, MasterListsOnTheirPaper)
{
    {  // vendors: 15 records of three lines on B4
        PageDocument d;
        reset(d);
        d.setPaperSize(print::PaperB4);
        d.setOrientation(print::Landscape);
        d.setTableBorder(7);
        d.StartDoc();
        pageHead(d, false);
        const QString format = QStringLiteral(">+1200|<+4050|<+3700;");
        const QString head = QStringLiteral(
            "カナ\r業者C|業者名(略)\r業者名|〒                     TEL\r住所\r                       FAX;");
        d.setTextAlign(1);
        d.AddTable(format, head, "");
        // The tallest cell sets a record's height: the first two have two lines, the address
        // three, so 15 records take 45 lines.
        for (int i = 0; i < 15; ++i)
            d.AddTable(format, head, QStringLiteral("ﾔﾏﾀﾞ\r0001|山田\r山田建設|1234567\r東京都\r03-0000-0000;"), 0, 0,
                       true);
        d.EndDoc();
        EXPECT_EQ(d.PageCount(), 1);
    }
    {  // employees: 50 one-line records on A4 portrait
        PageDocument d;
        reset(d);
        d.setPaperSize(print::PaperA4);
        d.setTableBorder(7);
        d.StartDoc();
        pageHead(d, false);
        const QString format = QStringLiteral(">+600|<+1150|<+1750;");
        const QString head = QStringLiteral("\r№\r|社員カナ|社員名;");
        d.setTextAlign(1);
        d.AddTable(format, head, "");
        for (int i = 0; i < 50; ++i)
            d.AddTable(format, head, QStringLiteral("0001|ﾔﾏﾀﾞ|山田太郎;"), 0, 0, true);
        d.EndDoc();
        EXPECT_EQ(d.PageCount(), 1);
    }
}

TEST(ReportShapes, ConstructionHistoryOfTenRowsOnB5)
{
    PageDocument d;
    reset(d);
    d.setFontName(QStringLiteral("ＭＳ 明朝"));
    d.setPaperSize(print::PaperB5);
    d.setOrientation(print::Landscape);
    d.setTableBorder(1);
    d.setMarginTop(300);
    d.setSpaceBefore(120);
    d.setSpaceAfter(0);
    d.StartDoc();
    d.setFontSize(8);
    d.Text(QStringLiteral("様式第二号の二（第二条、第十九条の三関係）\r"));
    d.setFontSize(16);
    d.setFontBold(true);
    d.setTextAlign(1);
    d.Text(QStringLiteral("工  事  経  歴  書\r"));
    d.setFontSize(8);
    d.setFontBold(false);
    d.setFontUnderline(true);
    d.setTextAlign(0);
    d.Text(QStringLiteral("(建設工事の種類)  建築\r"));
    d.setFontUnderline(false);
    d.setTableBorder(7);
    d.setTextAlign(1);
    const QString head = QStringLiteral(
        "\r注  文  者\r|元 請 又は\r下請の区別|工    事    名|工事場所のある\r都道府県名|"
        "配置技術者氏名|請負代金の額       うち(  ）|着    工    年   月\r完成又は完成予定年月;");
    // The head has seven columns and the rows eight: the amount's 2600 is split into two of 1300
    // below it. Both add up to 13390, so the other column edges stay in line.
    d.AddTable("<+1600|<+1000|<+3590|<+1300|<+1300|>+2600|^+2000;", head, "");
    const QString rowFormat = QStringLiteral("<+1600|<+1000|<+3590|<+1300|<+1300|>+1300|>+1300|^+2000;");
    for (int i = 0; i < 10; ++i)
        d.AddTable(rowFormat, head,
                   QStringLiteral("顧客|元請|工事名\r(123.00)|東京都|山田|1,000円|100円|令和1年5月\r令和2年3月;"), 0, 0,
                   true);
    d.Text(QStringLiteral("\r"));
    // The first three cells, 6790, 1000 and 1000, cover the 8790 of the rows' first five columns,
    // so the two sums stand under the two amount columns.
    d.AddTable("<+6790|^+1000|>+1000|>+1300|>+1300|2000;", head, QStringLiteral("\r|合  計|10件|10,000円|1,000円|;"), 0,
               0, true);
    d.EndDoc();
    EXPECT_EQ(d.PageCount(), 1);
}

TEST(ReportShapes, SixRowsOfAddressSealsOnA4)
{
    PageDocument d;
    reset(d);
    d.setFontName(QStringLiteral("ＭＳ明朝"));
    d.setFontSize(12);
    d.setMarginTop(1235);
    d.setSpaceBefore(30);
    d.setSpaceAfter(0);
    d.StartDoc();
    const QString seal = QStringLiteral("〒100-0001\r東京都千代田区\r山田建設\r山田太郎　様\r(0000001)");
    for (int row = 0; row < 6; ++row) {
        QString text = "\r\r|" + seal + "||" + seal + ";";
        // A seal has five lines, and four returns after the row's end make five empty ones: the
        // ten lines of the pitch checked below. The last row has nothing below it to be spaced
        // from.
        if (row != 5)
            text += "\r\r\r\r";
        d.AddTable("898|4939|440|4939;", "|||;", text, 0, 0, true);
    }
    d.EndDoc();
    ASSERT_EQ(d.PageCount(), 1);
    // Label pitch: ten lines of 12 points, 42.3 mm.
    std::vector<float> tops;
    // Each row prints the same seal twice. The left one starts near 898 and the right one near
    // 6277 (898 + 4939 + 440), so the limit of 2000 keeps one position to a row.
    for (const print::PageOp& op : d.pageOps(0))
        if (op.text == QStringLiteral("〒100-0001") && op.x < 2000)
            tops.push_back(op.y);
    ASSERT_EQ(tops.size(), 6u);
    // 10 lines x 12 points x 20 units to a point.
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_FLOAT_EQ(tops[i] - tops[i - 1], 2400);
}

}  // namespace
