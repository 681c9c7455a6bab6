// 業者別支払一覧表 on its page document: the rows and their cells, the
// vendor and grand totals, 35 lines a page, sums beyond 32 bits, a month
// without lines, and one real PDF read back.
#include "reports/monthly/vendor_payment_list.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"

#include <gtest/gtest.h>

using namespace reports;
using namespace reports::monthly;

namespace {

// Runs the vendor payment list on a data folder of its own and reads the pages back as rows of
// text with bars between the cells. `run()` hands the report a month, a function that supplies the
// document and a clock fixed to this time, so the heading can be compared to the second. Tests
// insert their lines before `run()` and look at `vp` after it, while `documentAsked` tells whether
// the report got as far as wanting a document. Grouping, totals, page breaks and rounding are
// checked on those rows, and two tests also read a written PDF.
const QDateTime kRunTime(QDate(2024, 5, 31), QTime(10, 20, 30));

// Folder and document are members, and GoogleTest builds a new fixture for each test, so no lines
// or pages carry over.
class VendorPaymentListTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    print::PageDocument vp;
    bool documentAsked = false;

    void SetUp() override
    {
        // `run()` passes no path to the report, so the shared values have to name this test's
        // database beforehand.
        shell::SharedValues& v = shell::shared();
        v.DataFolderPath = folder.path();
        v.DatabaseFileName = QStringLiteral("DATA.MDB");
        // Neither account 123 nor 23 is among these, which is why the row for account 123 ends its
        // account cell without a name.
        exec(QStringLiteral(
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (0, '零'), (1, '相沢'), (2, '井上'), (3, '上田');"
            "INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (2024001.5, '駅前ビル'), (2024002, '市民会館');"
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (0, '雑費'), (5, '外注費'), (41, '材料費')"));
    }

    void exec(const QString& sql, const db::Params& params = {}) const
    {
        db::Database::Open(folder.databasePath()).Execute(sql, params);
    }

    // Vendor, project and account are variants so that a test can leave one out with an empty
    // QVariant. The pay day is 99 on each line, so it cannot split a group here.
    void line(const QString& ymd, const QVariant& vendor, const QVariant& project, const QVariant& account,
              double amount, double tax) const
    {
        exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, KOJICD, ZAIMCD, KINGAKU, Tax)"
                            " VALUES (?, ?, 99, ?, ?, ?, ?)"),
             {ymd, vendor, project, account, amount, tax});
    }

    ListRun run(int yyyymmdd = 20240501)
    {
        return runVendorPaymentList(
            monthOf(yyyymmdd),
            [&]() -> print::PageDocument& {
                // Set at the moment the report calls for its document, which a month without lines
                // must not do.
                documentAsked = true;
                shell::ResetPrinter(vp);
                vp.setPreview(true);
                return vp;
            },
            [] { return kRunTime; });
    }

    QStringList rows(int page) const { return testing_support::pageRows(vp, page); }
};

TEST_F(VendorPaymentListTest, RowsTotalsAndCellsOfOneMonth)
{
    const QVariant none;
    line("2024-05-01", 1, 2024001.5, 5, 1000, 100);
    line("2024-05-01", 1, 2024001.5, 5, 2000, 200);    // same vendor, project and account: one row
    line("2024-05-01", 1, 2024002.0, 123, -500, -50);  // an account of three digits shows its last two
    line("2024-05-01", 2, 2024002.0, 41, 700, 70);
    line("2024-05-01", 2, 2024002.0, 0, -700, -70);  // vendor 2's sums cancel out: no 【計】
    line("2024-05-01", 3, none, none, 10, 1);        // no project: empty code and name
    line("2024-04-01", 1, 2024001.5, 5, 99999, 0);   // other months are not read
    // Dated the first day after May, so the month's upper limit has to be exclusive.
    line("2024-06-01", 1, 2024001.5, 5, 99999, 0);

    const ListRun r = run();
    // Six May lines make five rows, the first two sharing one. The line without an account prints
    // as account 0, 雑費. The grand total adds up 2,500 + 0 + 10, vendor 2 taking part although it
    // has no total row.
    EXPECT_EQ(r.records, 5);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    const QStringList texts = vp.pageTexts(0);
    EXPECT_EQ(texts.value(0), "2024/05月業者別支払一覧表");
    EXPECT_EQ(texts.value(1), "2024.05.31 10:20:30  Page:1");
    EXPECT_EQ(rows(0), (QStringList{
                           "2024/05月業者別支払一覧表|2024.05.31 10:20:30  Page:1",
                           // every head on the middle of the three lines the first takes
                           "業C|業者名|工事C|工事名|科目名|支払金額|消費税|総支払額",
                           "1|相沢|2024001.50|駅前ビル| 5 外注費|3,000|300|3,300",
                           "1|相沢|2024002.00|市民会館|23 |-500|-50|-550",
                           "【計】|2,500|250|2,750",
                           "2|井上|2024002.00|市民会館| 0 雑費|-700|-70|-770",
                           "2|井上|2024002.00|市民会館|41 材料費|700|70|770",
                           "3|上田| 0 雑費|10|1|11",
                           "【計】|10|1|11",
                           "【総計】|2,510|251|2,761",
                       }))
        << rows(0).join("\n").toStdString();
}

// Another tool's date stored with blanks around it falls in its month,
// and in no other.
TEST_F(VendorPaymentListTest, ADateStoredWithBlanksFallsInItsMonth)
{
    line("2024-05-01", 1, 2024001.5, 5, 1000, 100);
    // Compared as plain text, a leading blank sorts before the digits, so this date would come
    // before '2024-05-01' and drop out of May.
    line(" 2024-05-11", 1, 2024001.5, 5, 7777, 0);
    line("  2024-05-31 ", 1, 2024001.5, 5, 100, 0);
    line(" 2024-05-01 10:30:00", 1, 2024001.5, 5, 20, 0);
    line(" 2024-04-30", 1, 2024001.5, 5, 90000, 0);
    line(" 2024-06-01", 1, 2024001.5, 5, 90000, 0);
    line("   ", 1, 2024001.5, 5, 90000, 0);

    // The four May lines fall into one row, 1,000 + 7,777 + 100 + 20 = 8,897. A single one of the
    // 90,000 lines let in would show in all three sums.
    EXPECT_EQ(run().records, 1);
    EXPECT_EQ(rows(0).mid(2), (QStringList{"1|相沢|2024001.50|駅前ビル| 5 外注費|8,897|100|8,997",
                                           "【計】|8,897|100|8,997", "【総計】|8,897|100|8,997"}))
        << rows(0).join("\n").toStdString();
    const QString pdf = folder.file(QStringLiteral("blank-led.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    EXPECT_TRUE(testing_support::pdfText(pdf).contains(u"8,997"_qs));
}

TEST_F(VendorPaymentListTest, ThirtyFiveRowsAPageAndTheVendorTotalAfterTheLimit)
{
    // A transaction belongs to its connection, so BEGIN, the inserts and COMMIT go through the
    // same one.
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    // Projects 2024101 to 2024135 differ on each line, so 35 lines make 35 rows instead of merging
    // into one.
    for (int i = 1; i <= 35; ++i)
        d.Execute(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax)"
                                 " VALUES ('2024-05-01', 1, ?, 5, 100, 10)"),
                  {2024100 + i});
    // The 36th row, the first that needs a second page.
    d.Execute(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax)"
                             " VALUES ('2024-05-01', 2, 2024002, 5, 1, 0)"));
    d.Execute(QStringLiteral("COMMIT"));

    EXPECT_EQ(run().records, 36);
    ASSERT_EQ(vp.PageCount(), 2);
    const QStringList first = rows(0);
    // Two heading rows, the 35 rows and vendor 1's total: the limit counts rows, and the total may
    // follow past it.
    ASSERT_EQ(first.size(), 2 + 35 + 1);
    EXPECT_EQ(first.last(), "【計】|3,500|350|3,850");  // the 36th line stays on its page
    const QStringList second = rows(1);
    EXPECT_EQ(second.value(0), "2024/05月業者別支払一覧表|2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(second.value(1), "業C|業者名|工事C|工事名|科目名|支払金額|消費税|総支払額");
    // Vendor 2's total starts from nothing, while the grand total runs on across the page break:
    // 3,500 + 1 = 3,501.
    EXPECT_EQ(second.mid(2),
              (QStringList{"2|井上|2024002.00|市民会館| 5 外注費|1|0|1", "【計】|1|0|1", "【総計】|3,501|350|3,851"}));
}

TEST_F(VendorPaymentListTest, TheLastPageCarriesThirtySevenLines)
{
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 35; ++i)
        d.Execute(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax)"
                                 " VALUES ('2024-05-01', 1, ?, 5, 100, 10)"),
                  {2024100 + i});
    d.Execute(QStringLiteral("COMMIT"));

    run();
    ASSERT_EQ(vp.PageCount(), 1);  // the page holds them without a break of its own
    const QStringList page = rows(0);
    // With no further vendor, both totals follow the 35 rows, making 37 lines under the two
    // heading rows.
    ASSERT_EQ(page.size(), 2 + 37);
    EXPECT_EQ(page.mid(page.size() - 2), (QStringList{"【計】|3,500|350|3,850", "【総計】|3,500|350|3,850"}));
}

TEST_F(VendorPaymentListTest, SumsBeyondThirtyTwoBits)
{
    // Each amount fits a signed 32-bit integer, whose limit is 2,147,483,647, but vendor 1's sum
    // of 3,000,000,000 does not.
    line("2024-05-01", 1, 2024001.5, 5, 1500000000, 150000000);
    line("2024-05-01", 1, 2024002.0, 5, 1500000000, 150000000);
    // Rounding the half up would print 2,000,000,001 for this vendor and 5,000,000,001 in the
    // grand total.
    line("2024-05-01", 2, 2024002.0, 5, 2000000000.5, 0);  // a half rounds to even in the sums
    run();
    const QStringList page = rows(0);
    EXPECT_TRUE(page.contains("【計】|3,000,000,000|300,000,000|3,300,000,000")) << page.join("\n").toStdString();
    EXPECT_TRUE(page.contains("【計】|2,000,000,000|0|2,000,000,000"));
    EXPECT_TRUE(page.contains("【総計】|5,000,000,000|300,000,000|5,300,000,000"));
}

TEST_F(VendorPaymentListTest, AMonthWithoutLinesAsksForNoDocument)
{
    // The table holds a line, but for April, so it is the month's selection that comes up empty.
    line("2024-04-01", 1, 2024001.5, 5, 100, 10);
    const ListRun r = run();
    EXPECT_EQ(r.records, 0);
    EXPECT_FALSE(documentAsked);
}

TEST_F(VendorPaymentListTest, ARealPdfOnA4Landscape)
{
    line("2024-05-01", 1, 2024001.5, 5, 123456, 12345);
    run();
    const QString pdf = folder.file(QStringLiteral("list.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    const QString out = testing_support::pdfText(pdf);
    for (const char* s : {"2024/05月業者別支払一覧表", "2024.05.31 10:20:30", "Page:1", "業者名", "駅前ビル",
                          "5 外注費", "123,456", "12,345", "135,801", "【総計】"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    // A4 landscape in points: 297 x 210 mm at 72 points to the inch.
    EXPECT_TRUE(testing_support::pdfInfo(pdf).contains(QStringLiteral("842 x 595")));
}

}  // namespace
