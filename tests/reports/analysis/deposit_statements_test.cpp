// The completed-works deposit statement and the monthly deposit statement
// on their page documents (which projects and deposits count, the groups
// and their 【計】 rows, the page breaks), their runs from the screens, and
// one real B4 PDF.
#include "reports/analysis/completed_deposits.h"
#include "reports/analysis/monthly_deposits.h"

#include "reports/analysis/document_fixture.h"

#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QRegularExpression>

using namespace reports::analysis;
using namespace reports_test;
using reports::LedgerPeriod;
using testing_support::pageRows;

namespace {

// Seeds small project and deposit tables, draws the two deposit statements into a page document
// and compares the rows read back from its pages. DepositsTest supplies the insert helpers, and a
// derived fixture per statement loads its cases in SetUp, so a test that needs other data deletes
// rows first. draw keeps the document when the writer returns true and drops it otherwise, and
// body cuts off the page head. The last test goes through the screens and their previews instead.
// The run time is a constant, so the stamp in the page head can be compared as text.
const QDateTime kStart(QDate(2024, 6, 3), QTime(9, 5, 7));
// The month is given by its first day, the same form the seeded completion and booking months
// have.
const LedgerPeriod kMay{2024, QDate(2024, 5, 1)};

class DepositsTest : public analysis_test::DocumentTest {
protected:
    // The name is built from the code, so 301 becomes 工事301 and an expected row shows which
    // project it came from. A default QVariant is stored as NULL, which is how a project without
    // work type, completion month or customer is made.
    void project(double code, int year, QVariant workType, QVariant completed, double contract = 0, double tax = 0,
                 QVariant customer = {})
    {
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KANSEIYM, KINGAKU, Tax, KKYACD, KOJINM)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {code, year, workType, completed, contract, tax, customer, QStringLiteral("工事%1").arg(code)});
    }
    // `ymd` is the month the deposit is booked to, `received` the day the money came in. They are
    // separate columns because the monthly statement selects by the first and sorts by the second.
    void deposit(double project, const char* ymd, int kind, double amount, double tax, QVariant received = {})
    {
        sql(u"INSERT INTO NYUK_HYO (KOJICD, YMD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES (?, ?, ?, ?, ?, ?)"_qs,
            {project, QString::fromLatin1(ymd), kind, amount, tax, received});
    }
};

// --- 完成工事入金明細表 ---

class CompletedDepositsTest : public DepositsTest {
protected:
    void SetUp() override
    {
        DepositsTest::SetUp();
        sql(u"INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('A01', 'エー社'), ('B02', 'ビー社')"_qs);
        // Two deposits fall within May: 300,000 + 100,000 = 400,000 against a contract of
        // 1,000,000, which leaves 600,000 due.
        project(301, 2024, 1, u"2024-04-01"_qs, 1000000, 100000, u"A01"_qs);
        deposit(301, "2024-03-01", 2, 300000, 30000);
        deposit(301, "2023-12-01", 2, 100000, 10000);  // before the year: counts
        deposit(301, "2024-06-01", 2, 999, 99);        // after the month
        // The customer code differs from that of 301 in case alone, so grouping by the raw text
        // would split the two projects.
        project(302, 2024, 1, u"2024-05-01"_qs, 200000, 20000, u"a01"_qs);
        deposit(302, "2024-05-01", 1, 250000, 25000);          // above the contract
        project(303, 2024, 2, u"2024-05-01"_qs, 50000, 5000);  // no customer, no deposits
        // Completed in January 2024 yet listed under year 2024: the year comes from NENDO, not
        // from the completion month.
        project(304, 2024, QVariant(), u"2024-01-01"_qs, 10000, 1000, u"B02"_qs);
        // The three projects to be left out have a contract of 7, so one that slipped in would
        // show in totals that otherwise end in 000.
        project(305, 2024, 1, u"2024-06-01"_qs, 7);  // completed later
        project(306, 2024, 1, QVariant(), 7);        // not completed
        project(307, 2023, 1, u"2024-05-01"_qs, 7);  // another year
    }
};

TEST_F(CompletedDepositsTest, ProjectsCompletedUpToTheMonthAgainstTheirDepositsByWorkType)
{
    ASSERT_TRUE(draw([](print::PageDocument& vp) {
        return writeCompletedDeposits(vp, DepositGrouping::ByWorkType, kMay, kStart);
    }));
    EXPECT_EQ(pageRows(vp, 0).value(0),
              u"完成工事入金明細表(工種別)  2024年度  2024/05月現在|2024.06.03 09:05:07  Page:1"_qs);
    // An overpaid project stays in as a negative balance: 302 has 200,000 - 250,000 = -50,000,
    // which brings its group to 600,000 - 50,000 = 550,000. The grand total due is 10,000 +
    // 550,000 + 50,000 = 610,000.
    EXPECT_EQ(
        body(0, u"未収総額"_qs),
        (QStringList{
            // A Null work type is work type 0, at the head.
            u"0|304.00|工事304|2024/01|10,000|1,000|11,000|0|0|0|10,000|1,000|11,000"_qs,
            u"【計】|10,000|1,000|11,000|0|0|0|10,000|1,000|11,000"_qs,
            u"1|301.00|工事301|2024/04|1,000,000|100,000|1,100,000|400,000|40,000|440,000|600,000|60,000|660,000"_qs,
            u"1|302.00|工事302|2024/05|200,000|20,000|220,000|250,000|25,000|275,000|-50,000|-5,000|-55,000"_qs,
            u"【計】|1,200,000|120,000|1,320,000|650,000|65,000|715,000|550,000|55,000|605,000"_qs,
            u"2|303.00|工事303|2024/05|50,000|5,000|55,000|0|0|0|50,000|5,000|55,000"_qs,
            u"【計】|50,000|5,000|55,000|0|0|0|50,000|5,000|55,000"_qs,
            u"【総計】|1,260,000|126,000|1,386,000|650,000|65,000|715,000|610,000|61,000|671,000"_qs,
        }));
    // Up to December 2023 no project of year 2024 is completed, the earliest being 304 in January.
    // The deposit booked for 301 in that December does not bring the project in, so the writer
    // returns false.
    EXPECT_FALSE(draw([](print::PageDocument& vp) {
        return writeCompletedDeposits(vp, DepositGrouping::ByWorkType, {2024, QDate(2023, 12, 1)}, kStart);
    }));
}

TEST_F(CompletedDepositsTest, CustomerCodesOfEitherCaseFormOneGroupAfterTheProjectsWithoutOne)
{
    ASSERT_TRUE(draw([](print::PageDocument& vp) {
        return writeCompletedDeposits(vp, DepositGrouping::ByCustomer, kMay, kStart);
    }));
    EXPECT_TRUE(pageRows(vp, 0).value(0).startsWith(u"完成工事入金明細表(顧客別)  2024年度  2024/05月現在|"_qs));
    const QStringList rows = body(0, u"未収総額"_qs);
    // Three groups with four projects give 4 rows, 3 group totals and the grand total.
    ASSERT_EQ(rows.size(), 8);
    // An empty cell leaves no field in a row read from the page, so the project without a customer
    // starts with its code.
    EXPECT_TRUE(rows[0].startsWith(u"303.00|"_qs)) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(u"【計】|50,000|"_qs));
    EXPECT_TRUE(rows[2].startsWith(u"エー社|301.00|"_qs)) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith(u"エー社|302.00|"_qs)) << rows[3].toStdString();
    EXPECT_TRUE(rows[4].startsWith(u"【計】|1,200,000|"_qs));
    EXPECT_TRUE(rows[5].startsWith(u"ビー社|304.00|"_qs)) << rows[5].toStdString();
    EXPECT_TRUE(rows[7].startsWith(u"【総計】|1,260,000|"_qs));
}

TEST_F(CompletedDepositsTest, AGroupTotalDueAfterTheFortyFifthRowStandsFortySixthAndEveryPageHasOneStamp)
{
    // The deposits stay in the table but belong to codes outside 1 to 45 and 100, so the new
    // projects have nothing paid in.
    sql(u"DELETE FROM KOJI_MST"_qs);
    for (int i = 0; i < 45; ++i)
        project(1 + i, 2024, 1, u"2024-05-01"_qs, 1000);
    // The other work type makes the total of the first group fall due just when the page already
    // holds its 45 project rows.
    project(100, 2024, 2, u"2024-05-01"_qs, 7);
    ASSERT_TRUE(draw([](print::PageDocument& vp) {
        return writeCompletedDeposits(vp, DepositGrouping::ByWorkType, kMay, kStart);
    }));
    ASSERT_EQ(vp.PageCount(), 2);
    const QStringList first = body(0, u"未収総額"_qs);
    // 45 projects and their 【計】: the total may go one row past the limit, so a group's total is
    // not parted from its last project. Project 100 then has to open page 2.
    ASSERT_EQ(first.size(), 46);
    EXPECT_TRUE(first.last().startsWith(u"【計】|45,000|"_qs));
    EXPECT_EQ(pageRows(vp, 1).value(0),
              u"完成工事入金明細表(工種別)  2024年度  2024/05月現在|2024.06.03 09:05:07  Page:2"_qs);
    EXPECT_EQ(body(1, u"未収総額"_qs).size(), 3);  // the project, its 【計】, 【総計】

    // One real PDF on JIS B4 landscape.
    const QString pdf = testing_support::testFile(u"completed_deposits.pdf"_qs);
    ASSERT_TRUE(vp.writePdf(pdf));
    const analysis_test::PdfReadBack read = analysis_test::readBack(
        pdf, testing_support::testFile(u"completed_deposits"_qs));
    // JIS B4 is 257 x 364 mm; at 72 points to 25.4 mm that is 728.5 x 1031.8, rounded to 729 x
    // 1032 with the long side across.
    EXPECT_TRUE(read.info.contains(QRegularExpression(u"Page size:\\s+1032 x 729 pts"_qs))) << read.info.toStdString();
    EXPECT_TRUE(read.pages(2));
    // The samples take in the title, the stamp, column heads, the 45th project and both kinds of
    // total, so missing Japanese glyph mapping or a lost row shows up in the text read back.
    for (const char* t : {"完成工事入金明細表(工種別)", "2024.06.03 09:05:07", "工事契約金", "未収消費税", "工事45",
                          "45,000", "【計】", "【総計】"})
        EXPECT_TRUE(read.text.contains(QString::fromUtf8(t))) << t << "\n" << read.text.toStdString();
}

// --- 月別「入金明細」 ---

class MonthlyDepositsTest : public DepositsTest {
protected:
    // Each project or deposit differs from the ones that count in one respect: year, booking month
    // or the project's existence. Those to be left out carry 7 and 7, which would spoil the round
    // totals.
    void SetUp() override
    {
        DepositsTest::SetUp();
        project(401, 2024, 1, u"2024-05-01"_qs);  // completed in the month
        project(402, 2024, 1, u"2024-06-01"_qs);  // completed later
        project(403, 2024, 1, QVariant());        // not completed
        project(404, 2023, 1, QVariant());        // another year
        deposit(401, "2024-05-01", 2, 100000, 10000, u"2024-05-20"_qs);
        deposit(401, "2024-05-01", 1, 5000, 500);                    // no date received: first
        deposit(401, "2024-05-01", 4, 1000, 100, u"2024-05-10"_qs);  // no such kind: still counted
        deposit(401, "2024-04-01", 1, 7, 7, u"2024-05-01"_qs);       // booked the month before
        deposit(401, "2024-06-01", 1, 7, 7, u"2024-05-01"_qs);       // and after
        deposit(402, "2024-05-01", 3, 20000, 2000, u"2024-05-15"_qs);
        deposit(403, "2024-05-01", 1, 3000, 300, u"2024-05-01"_qs);
        deposit(404, "2024-05-01", 1, 7, 7);
        deposit(999, "2024-05-01", 1, 7, 7);  // no such project
    }
};

TEST_F(MonthlyDepositsTest, TheMonthsDepositsByDateReceivedForCompletedAndOtherWorks)
{
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeMonthlyDeposits(vp, true, kMay, kStart); }));
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2024年度 2024/05月 入金明細表(完成工事)|2024.06.03 09:05:07  Page:1"_qs);
    // Sorted by the day received, with the undated deposit ahead of 10 May and 20 May. Kind 4 has
    // no name to print, so its row is one field shorter, but its 1,000 is in the total: 5,000 +
    // 1,000 + 100,000 = 106,000.
    EXPECT_EQ(body(0, u"備考"_qs), (QStringList{
                                       u"401.00|工事401|現金|5,000|500|5,500"_qs,
                                       u"401.00|工事401|1,000|100|1,100|2024/05/10"_qs,
                                       u"401.00|工事401|振込|100,000|10,000|110,000|2024/05/20"_qs,
                                       u"【総計】|106,000|10,600|116,600"_qs,
                                   }));
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeMonthlyDeposits(vp, false, kMay, kStart); }));
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2024年度 2024/05月 入金明細表(未完成工事)|2024.06.03 09:05:07  Page:1"_qs);
    // 402 is completed in June, so as of May it still counts among the uncompleted works beside
    // 403, which has no completion month. The day received puts 403 first although its code is
    // higher.
    EXPECT_EQ(body(0, u"備考"_qs), (QStringList{
                                       u"403.00|工事403|現金|3,000|300|3,300|2024/05/01"_qs,
                                       u"402.00|工事402|手形|20,000|2,000|22,000|2024/05/15"_qs,
                                       u"【総計】|23,000|2,300|25,300"_qs,
                                   }));
    // No deposit is booked to July 2024, so there is nothing to draw.
    EXPECT_FALSE(draw([](print::PageDocument& vp) {
        return writeMonthlyDeposits(vp, true, {2024, QDate(2024, 7, 1)}, kStart);
    }));
}

TEST_F(MonthlyDepositsTest, FortyFiveDepositsFillAPageAndTheFortySixthOpensTheNext)
{
    sql(u"DELETE FROM NYUK_HYO"_qs);
    // The remainder keeps the days received between 1 and 28 May, which leaves the end of the
    // month free for the deposit added below.
    for (int i = 1; i <= 45; ++i)
        deposit(401, "2024-05-01", 1, 100, 10, QDate(2024, 5, 1).addDays(i % 28).toString(Qt::ISODate));
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeMonthlyDeposits(vp, true, kMay, kStart); }));
    ASSERT_EQ(vp.PageCount(), 1);
    // 45 deposits and the 【総計】, which may stand below a full page without opening another.
    EXPECT_EQ(body(0, u"備考"_qs).size(), 46);
    EXPECT_EQ(body(0, u"備考"_qs).last(), u"【総計】|4,500|450|4,950"_qs);

    // Later than the other days received, so it sorts last and is the one row carried over to page
    // 2.
    deposit(401, "2024-05-01", 1, 100, 10, u"2024-05-31"_qs);
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeMonthlyDeposits(vp, true, kMay, kStart); }));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_TRUE(pageRows(vp, 1).value(0).endsWith(u"2024.06.03 09:05:07  Page:2"_qs));
    // The grand total runs over both pages: 46 x 100 = 4,600 and 46 x 10 = 460.
    EXPECT_EQ(body(1, u"備考"_qs),
              (QStringList{u"401.00|工事401|現金|100|10|110|2024/05/31"_qs, u"【総計】|4,600|460|5,060"_qs}));
}

TEST_F(MonthlyDepositsTest, TheScreenShowsBothDocumentsOneAfterTheOther)
{
    QPointer<reports::ReportScreen> s = openForMay("KJP0130");
    ASSERT_TRUE(s);
    // Drops whatever was shown while the screen opened, so the check for no message further down
    // concerns the run alone.
    boxes.clear();
    const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].caption.startsWith(u"入金明細(完成工事)"_qs)) << seen[0].caption.toStdString();
    EXPECT_TRUE(seen[1].caption.startsWith(u"入金明細(未完成工事)"_qs)) << seen[1].caption.toStdString();
    // The same total as in the directly drawn document, which shows that the screen passes on its
    // year and month.
    EXPECT_EQ(seen[1].pages.at(0).last(), u"【総計】|23,000|2,300|25,300"_qs);
    EXPECT_TRUE(boxTexts().isEmpty());
    // Deleting the screen clears the QPointer, which then takes the next screen.
    delete s.data();

    // The deposit statement's screen too, with its customer document.
    s = openForMay("KJP0120");
    ASSERT_TRUE(s);
    const auto statements = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_TRUE(statements[0].caption.startsWith(u"完成工事入金明細表(工種別)"_qs));
    EXPECT_TRUE(statements[1].caption.startsWith(u"完成工事入金明細表(顧客別)"_qs));
    delete s.data();
}

}  // namespace
