// The completed-works payment totals with their expense breakdowns and the
// major-account totals on their page documents (which projects and lines
// count, the columns, the 【計】 and 【総計】 rows, the page breaks), their
// runs from the screens, and one real A4 PDF.
#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_payments.h"

#include "reports/analysis/document_fixture.h"

#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QRegularExpression>

using namespace reports::analysis;
using namespace reports_test;
using reports::LedgerPeriod;
using reports::MonthMode;
using testing_support::pageRows;

namespace {

// The printing time is passed in instead of read from the clock, so the first line of each page
// can be compared whole. The single-digit hour, minute and second show the zero padding: 09:05:07.
const QDateTime kStart(QDate(2024, 6, 3), QTime(9, 5, 7));
// Fiscal year and month are separate conditions. A project completed in May 2024 but filed under
// 2023 stays out of these documents, and the month is given by its first day, as in the rows
// below.
const LedgerPeriod kMay{2024, QDate(2024, 5, 1)};

// Builds the three tables the documents are computed from: accounts with their major account,
// projects, and the cost lines that link the two. Every test writes its own rows, so an expected
// total can be added up by hand from the calls in SetUp.
class CompletedCostsTest : public analysis_test::DocumentTest {
protected:
    // Left out, `group` is stored as NULL, which puts the account in no breakdown group. Only the
    // 経費 accounts below are given one.
    void account(int code, const QString& name, int major, const QString& majorName, QVariant group = {})
    {
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE) VALUES (?, ?, ?, ?, ?)"_qs,
            {code, name, major, majorName, group});
    }
    // `workType` and `completed` are QVariants so that a test can store NULL, for a project
    // without a work type or not yet completed. Without a name the project is called after its
    // code: 100 becomes 工事100.
    void project(double code, int year, QVariant workType, QVariant completed, double contract = 0,
                 const QString& name = QString())
    {
        // Values are bound by position, so their order has to follow the column list.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KANSEIYM, KINGAKU, KOJINM) VALUES (?, ?, ?, ?, ?, ?)"_qs,
            {code, year, workType, completed, contract, name.isEmpty() ? QStringLiteral("工事%1").arg(code) : name});
    }
    // `amount` is without tax; the documents add the two columns up separately and then together.
    // Nothing here checks that the project or account exists, which the tests use for lines on
    // account 99, 150 or none at all.
    void line(double project, const char* ymd, QVariant account, double amount, double tax)
    {
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, ZAIMCD, KINGAKU, Tax) VALUES (?, ?, ?, ?, ?)"_qs,
            {project, QString::fromLatin1(ymd), account, amount, tax});
    }
};

// --- 完成工事支払集計 ---

class PaymentTotalsTest : public CompletedCostsTest {
protected:
    void SetUp() override
    {
        CompletedCostsTest::SetUp();
        account(10, u"材料"_qs, 1, u"材料費"_qs);
        account(20, u"外注"_qs, 2, u"外注費"_qs);
        account(30, u"労務"_qs, 3, u"労務費"_qs);
        account(40, u"仮払"_qs, 4, u"その他"_qs);
        account(60, u"現場"_qs, 6, u"現場費"_qs);
        // Group 1 has ten expense accounts, 71 to 80; the tenth gets no column.
        for (int c = 71; c <= 80; ++c)
            account(c, QStringLiteral("経%1").arg(c), 7, u"経費"_qs, 1);
        // Groups 2 and 3 hold one account each, leaving eight of the nine columns without an
        // account.
        account(90, u"交通"_qs, 7, u"経費"_qs, 2);
        // A real account with code 0. If an empty column were looked up as account 0, this
        // account's 700 would turn up in the unused columns of group 2 as well.
        account(0, u"雑費"_qs, 7, u"経費"_qs, 3);

        // By hand: 経費小計 is 20,000 + 3,000 + 700 + 1,000 = 24,700, and with 100,000 of 材料費 合計 is
        // 124,700. 消費税 takes in every line up to May, 10,000 + 500 + 2,000 + 300 + 70 + 100 + 1 +
        // 2 = 12,973, so 総合計 is 137,673.
        project(101, 2024, 1, u"2024-05-01"_qs, 1000000, u"一号"_qs);
        line(101, "2024-05-01", 10, 100000, 10000);
        line(101, "2024-04-01", 40, 5000, 500);    // major account 4: its tax only
        line(101, "2023-12-01", 71, 20000, 2000);  // before the fiscal year: counts
        line(101, "2024-05-01", 80, 3000, 300);    // the tenth of group 1
        line(101, "2024-05-01", 0, 700, 70);       // account 0, a slot in group 3 only
        line(101, "2024-05-01", 90, 1000, 100);
        line(101, "2024-05-01", 150, 9, 1);                           // outside 0 to 99: its tax only
        line(101, "2024-05-01", QVariant(), 8, 2);                    // no account: its tax only
        line(101, "2024-06-01", 10, 999, 99);                         // after the month
        project(102, 2024, 1, u"2024-05-01"_qs, 500000, u"二号"_qs);  // no lines
        // Contract 0 and amounts that cancel out in 総合計.
        project(103, 2024, 2, u"2024-05-01"_qs, 0, u"三号"_qs);
        line(103, "2024-05-01", 20, 5000, 0);
        line(103, "2024-05-01", 30, -5000, 0);
        // Not listed: completed the month before or after, not completed,
        // of another year, of work type 90.
        project(104, 2024, 1, u"2024-04-01"_qs);
        project(105, 2024, 1, u"2024-06-01"_qs);
        project(106, 2024, 1, QVariant());
        project(107, 2023, 1, u"2024-05-01"_qs);
        project(108, 2024, 90, u"2024-05-01"_qs);
        // One yen on an expense account for each project that must stay out: should one slip in,
        // it would add a row and shift the totals by 1.
        for (double p : {104, 105, 106, 107, 108})
            line(p, "2024-05-01", 71, 1, 1);
    }
};

// Projects come by work type and then by code, with a 【計】 after each work type and the 【総計】 at the
// end. A project without any lines still gets its row, because completion in the month decides the
// listing, not cost.
TEST_F(PaymentTotalsTest, ProjectsCompletedInTheMonthSpreadOverTheMajorAccounts)
{
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeCompletedPaymentTotals(vp, kMay, kStart); }));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    const QStringList rows = pageRows(vp, 0);
    EXPECT_EQ(rows.value(0), u"2024年度 2024/05月 完成工事支払累計|2024.06.03 09:05:07  Page:1"_qs);
    EXPECT_EQ(rows.value(1), u"※経費小計は全ての経費の小計です。（本ページ小計ではありません）"_qs);
    // Major account 5 has no account: an empty head, 0 on every row.
    EXPECT_EQ(rows.value(2),
              u"工種|工事C|工事名|工事契約金|材料費|外注費|労務費|現場費|経費小計|合計|消費税|総合計"_qs);
    EXPECT_EQ(body(0, u"総合計"_qs),
              (QStringList{
                  u"1|101.00|一号|1,000,000|100,000|0|0|0|0|24,700|124,700|12,973|137,673"_qs,
                  u"1|102.00|二号|500,000|0|0|0|0|0|0|0|0|0"_qs,
                  u"【計】|1,500,000|100,000|0|0|0|0|24,700|124,700|12,973|137,673"_qs,
                  u"2|103.00|三号|0|0|5,000|-5,000|0|0|0|0|0|0"_qs,
                  // Printed amounts keep their 【計】 and reach 【総計】.
                  u"【計】|0|0|5,000|-5,000|0|0|0|0|0|0"_qs,
                  u"【総計】|1,500,000|100,000|5,000|-5,000|0|0|24,700|124,700|12,973|137,673"_qs,
              }));

    // Nothing completed in the month: no document.
    EXPECT_FALSE(draw([](print::PageDocument& vp) {
        // The nearest completion is project 104 in April, so March has no project to list and the
        // writer answers false.
        return writeCompletedPaymentTotals(vp, {2024, QDate(2024, 3, 1)}, kStart);
    }));
}

// Only project 101 appears: 102 has no lines and 103 no expense, so neither gets a row here
// although the totals document lists both. 経費小計 covers the expenses of all groups and therefore
// reads 24,700 in each document, whatever its own columns add up to.
TEST_F(PaymentTotalsTest, EachBreakdownGroupIsADocumentOfItsOwnWithTheSameExpenseSubtotal)
{
    const struct {
        int group;
        QString head;
        QStringList rows;
    } cases[] = {
        // Nine columns; the tenth account and account 0 in 経費小計 alone.
        {1,
         u"工種|工事C|工事名|経71|経72|経73|経74|経75|経76|経77|経78|経79|経費小計"_qs,
         {u"1|101.00|一号|20,000|0|0|0|0|0|0|0|0|24,700"_qs, u"【計】|20,000|0|0|0|0|0|0|0|0|24,700"_qs,
          u"【総計】|20,000|0|0|0|0|0|0|0|0|24,700"_qs}},
        // Empty slots are not an account 0.
        {2,
         u"工種|工事C|工事名|交通|経費小計"_qs,
         {u"1|101.00|一号|1,000|0|0|0|0|0|0|0|0|24,700"_qs, u"【計】|1,000|0|0|0|0|0|0|0|0|24,700"_qs,
          u"【総計】|1,000|0|0|0|0|0|0|0|0|24,700"_qs}},
        {3,
         u"工種|工事C|工事名|雑費|経費小計"_qs,
         {u"1|101.00|一号|700|0|0|0|0|0|0|0|0|24,700"_qs, u"【計】|700|0|0|0|0|0|0|0|0|24,700"_qs,
          u"【総計】|700|0|0|0|0|0|0|0|0|24,700"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        ASSERT_TRUE(draw([&](print::PageDocument& vp) { return writeExpenseBreakdown(vp, kMay, c.group, kStart); }));
        const QStringList rows = pageRows(vp, 0);
        EXPECT_EQ(rows.value(0), QStringLiteral("2024年度 2024/05月 完成工事経費内訳累計|2024.06.03 09:05:07  ｸﾞﾙｰﾌﾟ:%1"
                                                "  Page:1")
                                     .arg(c.group));
        // Columns without an account leave no text in the head, so group 2 shows 交通 and 経費小計 alone
        // while its rows still print all nine amounts.
        EXPECT_EQ(rows.value(1), c.head);  // no note line
        EXPECT_EQ(body(0, u"経費小計"_qs), c.rows);
    }
    // A group without accounts has no document.
    EXPECT_FALSE(draw([](print::PageDocument& vp) { return writeExpenseBreakdown(vp, kMay, 4, kStart); }));
}

TEST_F(PaymentTotalsTest, AWorkTypeTotalDueAfterTheFortyFifthRowStandsFortySixthOnItsPage)
{
    // The cost lines stay behind, but their project codes are not used again below, so every
    // amount except the contract is 0.
    sql(u"DELETE FROM KOJI_MST"_qs);
    for (int i = 0; i < 45; ++i)
        project(1 + i, 2024, 1, u"2024-05-01"_qs, 1000);
    // The second work type makes the first one's 【計】 fall due right after row 45. Its contract of
    // 7 can be told apart in the 【総計】: 45 × 1,000 + 7 = 45,007.
    project(100, 2024, 2, u"2024-05-01"_qs, 7);
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeCompletedPaymentTotals(vp, kMay, kStart); }));
    ASSERT_EQ(vp.PageCount(), 2);
    const QStringList first = body(0, u"総合計"_qs);
    // 45 projects and their 【計】: the total does not count towards the page's 45 rows, and the
    // break comes only before the next project.
    ASSERT_EQ(first.size(), 46);
    EXPECT_EQ(first.last(), u"【計】|45,000|0|0|0|0|0|0|0|0|0"_qs);
    EXPECT_TRUE(pageRows(vp, 1).value(0).endsWith(u"2024.06.03 09:05:07  Page:2"_qs));
    EXPECT_EQ(body(1, u"総合計"_qs),
              (QStringList{u"2|100.00|工事100|7|0|0|0|0|0|0|0|0|0"_qs, u"【計】|7|0|0|0|0|0|0|0|0|0"_qs,
                           u"【総計】|45,007|0|0|0|0|0|0|0|0|0"_qs}));
}

// Runs the screen with its own reports. The breakdown is tried for groups 1 to 9; groups 4 to 9
// have no accounts and are passed over without a preview or a message, as other documents did
// draw.
TEST_F(PaymentTotalsTest, TheScreenShowsTheTotalsThenEveryGroupWithADocument)
{
    QPointer<reports::ReportScreen> s = openForMay("KJP0200");
    ASSERT_TRUE(s);
    boxes.clear();
    const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    QStringList captions;
    // Joins the preview's caption with the part of the page's first line between its first and
    // second double space. That part is Page:1 on the totals and the group on a breakdown, where
    // the page number comes one part later.
    for (const auto& shown : seen)
        captions << shown.caption + u' ' + shown.pages.at(0).value(0).section(u"  "_qs, 1, 1);
    EXPECT_EQ(captions,
              (QStringList{u"完成工事支払累計【 B4用紙 】 Page:1"_qs, u"完成工事経費内訳累計【 B4用紙 】 ｸﾞﾙｰﾌﾟ:1"_qs,
                           u"完成工事経費内訳累計【 B4用紙 】 ｸﾞﾙｰﾌﾟ:2"_qs,
                           u"完成工事経費内訳累計【 B4用紙 】 ｸﾞﾙｰﾌﾟ:3"_qs}));
    EXPECT_TRUE(boxTexts().isEmpty());
    // The caption changes while a document is computed and has to be back once the run ends.
    EXPECT_EQ(s->windowTitle(), u"完成工事支払集計  【 B4用紙 】"_qs);
    delete s.data();
}

// --- 財務大科目集計 ---

class AccountTotalsTest : public CompletedCostsTest {
protected:
    // One project for each way into or out of a section, judged against May 2024. The two that
    // belong nowhere, 205 and 206, carry 1 yen each, which would spoil the round totals if
    // counted.
    void SetUp() override
    {
        CompletedCostsTest::SetUp();
        account(10, u"材料"_qs, 1, u"材料費"_qs);
        // Shares major account 1 with account 10 under another name. Its line is entered first
        // below, so the name 材料費 on the row shows that the account code decides and not the order
        // of entry.
        account(11, u"資材"_qs, 1, u"資材別名"_qs);
        account(20, u"外注"_qs, 2, u"外注費"_qs);
        project(201, 2024, 1, u"2024-05-01"_qs);     // 完成工事
        project(202, 2024, 1, u"2024-06-01"_qs);     // 未完成工事: completed later
        project(203, 2024, 1, QVariant());           // 未完成工事
        project(204, 2024, 90, u"2024-03-01"_qs);    // 一般管理費, completed or not
        project(205, 2023, 1, u"2024-05-01"_qs);     // another year
        project(206, 2024, QVariant(), QVariant());  // no work type: in no section
        line(201, "2024-05-01", 11, 1000, 100);
        line(201, "2024-05-01", 10, 500, 50);  // the lower code names the row
        line(201, "2024-05-01", 99, 300, 30);  // not in the master: account 0, no name
        line(201, "2024-05-01", 20, 200, 20);  // cancel out: no row
        line(201, "2024-05-01", 20, -200, -20);
        line(201, "2024-04-01", 10, 9000, 900);  // the month before: cumulative only
        line(202, "2024-05-01", 10, 700, 70);
        line(203, "2024-05-01", 20, 400, 40);
        line(204, "2024-05-01", 10, 100, 10);
        line(205, "2024-05-01", 10, 1, 1);
        line(206, "2024-05-01", 10, 1, 1);
    }
};

// Project 202 is completed in June and so still counts as 未完成工事 in May, while work type 90 goes to
// 一般管理費 even with a completion date. The sections add up to 1,800 + 1,100 + 100 = 3,000.
TEST_F(AccountTotalsTest, ThreeSectionsByCompletionAgainstTheMonth)
{
    ASSERT_TRUE(draw([](print::PageDocument& vp) { return writeAccountTotals(vp, MonthMode::Monthly, kMay, kStart); }));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2024年度 2024/05月 財務大科目集計（月別）|2024.06.03 09:05:07  Page:1"_qs);
    EXPECT_EQ(body(0, u"完成区分"_qs), (QStringList{
                                           u"完成工事|0|300|30|330"_qs,
                                           u"完成工事|1|材料費|1,500|150|1,650"_qs,
                                           u"【計】|1,800|180|1,980"_qs,
                                           u"未完成工事|1|材料費|700|70|770"_qs,
                                           u"未完成工事|2|外注費|400|40|440"_qs,
                                           u"【計】|1,100|110|1,210"_qs,
                                           u"一般管理費|1|材料費|100|10|110"_qs,
                                           u"【計】|100|10|110"_qs,
                                           u"【総計】|3,000|300|3,300"_qs,
                                       }));
    // The cumulative document also takes April's 9,000 with 900 tax: 材料費 grows from 1,500 to
    // 10,500 and the 【総計】 from 3,000 to 12,000.
    ASSERT_TRUE(draw([](print::PageDocument& vp) {
        return writeAccountTotals(vp, MonthMode::Cumulative, kMay, kStart);
    }));
    const QStringList cumulative = body(0, u"完成区分"_qs);
    EXPECT_EQ(cumulative.value(1), u"完成工事|1|材料費|10,500|1,050|11,550"_qs);
    EXPECT_EQ(cumulative.last(), u"【総計】|12,000|1,200|13,200"_qs);
}

// A page takes 40 account rows in the monthly document and 45 in the cumulative one. 【計】 and 【総計】
// rows are not counted and stay on the page of the row before them.
TEST_F(AccountTotalsTest, PagesHoldFortyOrFortyFiveAccountRowsAndTotalsNeverBeginOne)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"DELETE FROM ZAIM_MST"_qs);
    // 40 major accounts in the month, six more the month before, all
    // completed works, and one row of works in progress.
    for (int c = 1; c <= 46; ++c) {
        // Each account is a major account of its own, so every code makes one row.
        account(c, QStringLiteral("科%1").arg(c), c, QStringLiteral("大%1").arg(c));
        line(201, c <= 40 ? "2024-05-01" : "2024-04-01", c, 10, 1);
    }
    // An amount of 5 without tax keeps this section apart in the totals: 40 × 10 + 5 = 405 for the
    // month, 46 × 10 + 5 = 465 cumulative.
    line(203, "2024-05-01", 1, 5, 0);
    const struct {
        MonthMode mode;
        int firstPage;  // account rows on page 1, then the 【計】 of 完成工事
        QStringList second;
    } cases[] = {
        {MonthMode::Monthly, 40, {u"未完成工事|1|大1|5|0|5"_qs, u"【計】|5|0|5"_qs, u"【総計】|405|40|445"_qs}},
        {MonthMode::Cumulative,
         45,
         {u"完成工事|46|大46|10|1|11"_qs, u"【計】|460|46|506"_qs, u"未完成工事|1|大1|5|0|5"_qs, u"【計】|5|0|5"_qs,
          u"【総計】|465|46|511"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstPage);
        ASSERT_TRUE(draw([&](print::PageDocument& vp) { return writeAccountTotals(vp, c.mode, kMay, kStart); }));
        ASSERT_EQ(vp.PageCount(), 2);
        const QStringList first = body(0, u"完成区分"_qs);
        // In the month the 【計】 of 完成工事 follows row 40 on page 1, giving 41 rows. Cumulatively row
        // 46 is still to come, so page 1 ends on an account row and the 【計】 stands on page 2.
        const int counted = c.mode == MonthMode::Monthly ? c.firstPage + 1 : c.firstPage;
        ASSERT_EQ(first.size(), counted);
        if (c.mode == MonthMode::Monthly)
            EXPECT_EQ(first.last(), u"【計】|400|40|440"_qs);  // after the 40th, on its page
        EXPECT_TRUE(pageRows(vp, 1).value(0).endsWith(u"Page:2"_qs));
        EXPECT_EQ(body(1, u"完成区分"_qs), c.second);
    }
}

TEST_F(AccountTotalsTest, OnlyTheDocumentWithRowsIsShownAndNothingIsTold)
{
    // Leaves only the April line of 9,000: the monthly document has no rows, the cumulative one
    // has.
    sql(u"DELETE FROM SEIK_HYO WHERE YMD = '2024-05-01'"_qs);
    QPointer<reports::ReportScreen> s = openForMay("KJP0260");
    ASSERT_TRUE(s);
    boxes.clear();
    const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, u"財務大科目集計（累計）【 A4用紙 】"_qs);
    // A run reports missing data only when none of its documents drew, so the empty monthly
    // document passes silently.
    EXPECT_TRUE(boxTexts().isEmpty());

    // One real PDF, A4 portrait.
    ASSERT_TRUE(draw([](print::PageDocument& vp) {
        // Drawn again directly, because the PDF is written from the fixture's own page document
        // and not from the preview.
        return writeAccountTotals(vp, MonthMode::Cumulative, kMay, kStart);
    }));
    const QString pdf = testing_support::testFile(u"account_totals.pdf"_qs);
    ASSERT_TRUE(vp.writePdf(pdf));
    const analysis_test::PdfReadBack read = analysis_test::readBack(pdf,
                                                                    testing_support::testFile(u"account_totals"_qs));
    // 595 x 842 points is A4 upright; PdfReadBack's own check covers the landscape page only.
    EXPECT_TRUE(read.info.contains(QRegularExpression(u"Page size:\\s+595 x 842 pts"_qs))) << read.info.toStdString();
    for (const char* t : {"2024年度 2024/05月 財務大科目集計（累計）", "完成区分", "大科目名", "材料費", "9,000",
                          "【計】", "【総計】", "完成工事"})
        EXPECT_TRUE(read.text.contains(QString::fromUtf8(t))) << t << "\n" << read.text.toStdString();
    delete s.data();
}

}  // namespace
