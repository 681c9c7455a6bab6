// The vendor and project ledgers and their expense breakdowns: the account
// groups read in code order whatever the table's order, codes the table has
// no place for, the row tests of the monthly and cumulative forms, the
// breakdown columns, the project ledger's sections and totals, page breaks,
// and what the readers find in the database; once through a real PDF.
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/vendor_ledger.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/preview/preview.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/program_data.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// A fixed run time makes the printed time in the page heads a constant, "2025.03.31 10:20:30",
// which the tests compare literally.
const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
// The fiscal year and the first day of the month are given separately; the titles show both, as in
// "2024年度 2024/05月".
const LedgerPeriod kMay2024{2024, QDate(2024, 5, 1)};

// Accounts in the order the reader gives them (code order, Null first).
AccountGroups standardGroups()
{
    // The fields are the account code, its name, the group code, the group's name and the expense
    // group. The last one matters for the accounts of group 7: code 0 lies in expense group 5,
    // codes 10 to 19 in group 1.
    std::vector<AccountRow> rows{
        {QVariant(), QStringLiteral("空"), 1, QStringLiteral("空欄"), 1},
        {0, QStringLiteral("雑費"), 7, QStringLiteral("経費"), 5},
        {1, QStringLiteral("材料費"), 1, QStringLiteral("材料"), 0},
        {2, QStringLiteral("労務費"), 2, QStringLiteral("労務"), 0},
        {3, QStringLiteral("外注費"), 3, QStringLiteral("外注"), 0},
        {4, QStringLiteral("機械"), 4, QStringLiteral("その他"), 0},
        {5, QStringLiteral("運搬"), 5, QStringLiteral("運搬"), 0},
        {6, QStringLiteral("設計"), 6, QStringLiteral("設計"), 0},
    };
    // Group 1 has ten accounts, one more than it has columns.
    for (int c = 10; c <= 19; ++c)
        rows.push_back({c, QStringLiteral("経費%1").arg(c), 7, QStringLiteral("経費"), 1});
    // Expense group 2 has two accounts, fewer than the nine columns of a breakdown, so the tests
    // can look at columns that stay empty.
    rows.push_back({20, QStringLiteral("旅費"), 7, QStringLiteral("経費"), 2});
    rows.push_back({21, QStringLiteral("通信費"), 7, QStringLiteral("経費"), 2});
    // This row claims group 1 and expense group 1 but has a code outside the accepted range. If it
    // were let in, "範囲外" would replace "材料" as the head of group 1, because the last account names
    // the group.
    rows.push_back({150, QStringLiteral("範囲外"), 1, QStringLiteral("範囲外"), 1});
    return AccountGroups(rows);
}

// Each amount is written as account, amount, tax. The name is built from the code, so vendor 3
// prints as 業者3.
VendorSums vendor(int code, std::vector<AccountAmount> accounts)
{
    return {code, QStringLiteral("業者%1").arg(code), std::move(accounts)};
}

// The work type stands before the project code. The code is a double, and the ledger prints it
// with two decimals while the name made here has none: 46 gives "46.00" beside "工事46".
ProjectSums project(bool completed, int workType, double code, std::vector<AccountAmount> accounts)
{
    return {completed, workType, code, QStringLiteral("工事%1").arg(code), std::move(accounts)};
}

// Writes ledgers from sums built in memory and reads the finished pages back as text, so these
// tests need no database. The rows of a page come back as strings with the cells joined by "|",
// and pages count from 0.
class AccountLedgerTest : public ::testing::Test {
protected:
    print::PageDocument vp;
    const AccountGroups groups = standardGroups();

    // Also called by hand inside the tests: the document is shared by all cases of a test, and
    // each case has to start from an empty one.
    void SetUp() override
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
    }
    int vendors(const std::vector<LedgerLine>& lines, MonthMode mode = MonthMode::Monthly)
    {
        // The page count comes from the writer itself, but the document must be ended before the
        // helpers below read its pages.
        const int pages = writeVendorLedger(vp, kMay2024, mode, groups, lines, kRunTime);
        vp.EndDoc();
        return pages;
    }
    // The writer is given neither period nor mode. Both go into projectLedgerLines, so the lines
    // have to bring what the titles need, including whether a section is completed or not.
    int projects(const std::vector<LedgerLine>& lines)
    {
        const int pages = writeProjectAccountLedger(vp, groups, lines, kRunTime);
        vp.EndDoc();
        return pages;
    }
    QStringList rows(int page) const { return testing_support::pageRows(vp, page); }
    // The page head's texts: title, time and page, and the note of a breakdown.
    QStringList texts(int page) const { return vp.pageTexts(page); }
    // The rows of a page under its column heads (the first head's middle
    // line stands alone below the others).
    QStringList body(int page, const QString& lastHead = QStringLiteral("総合計")) const
    {
        // The column heads are found by the text that ends their row, so a breakdown has to pass
        // 経費小計, its own last head. If no row ends that way, the result is an empty list and the
        // comparison fails.
        const QStringList r = rows(page);
        qsizetype at = 0;
        while (at < r.size() && !r[at].endsWith(lastHead))
            ++at;
        ++at;
        // A row without "|" straight after the heads is the leftover middle line of the first
        // head, such as 業者C; data rows have several cells and so are kept.
        if (at < r.size() && !r[at].contains(u'|'))
            ++at;
        return r.mid(at);
    }
};

TEST(AccountGroupsTest, CodesWithoutAPlaceCountInNoGroup)
{
    // Group 0 means the code has no place. Column -1 means its amount is not shown: account 4 has
    // a valid group and still no column. Columns 0 to 4 belong to groups 1, 2, 3, 5 and 6, and
    // column 5 collects the expenses of group 7.
    const AccountGroups g = standardGroups();
    const struct {
        QVariant code;
        int group, column;
        bool expense;
    } cases[] = {
        {1, 1, 0, false},    {2, 2, 1, false},
        {3, 3, 2, false},    {4, 4, -1, false},
        {5, 5, 3, false},    {6, 6, 4, false},
        {0, 7, 5, true},     {19, 7, 5, true},
        {7, 0, -1, false},   {150, 0, -1, false},
        {-1, 0, -1, false},  {QVariant(), 0, -1, false},
        {1.5, 0, -1, false}, {QStringLiteral("x"), 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        EXPECT_EQ(g.group(c.code), c.group);
        EXPECT_EQ(g.amountColumn(c.code), c.column);
        EXPECT_EQ(g.isExpense(c.code), c.expense);
    }
    // Heads of the last account of each group; the rows of code 150 and of
    // no code give none.
    EXPECT_EQ(g.head(0), "材料");
    EXPECT_EQ(g.head(4), "設計");
    // Must stop the test on failure, because the next line calls back() on the same list. Codes 10
    // to 18 fill the nine columns and 19 is left over.
    ASSERT_EQ(g.expenseColumns(1).size(), 9u);
    EXPECT_EQ(g.expenseColumns(1).back().code, 18);
    EXPECT_EQ(g.expenseColumns(2).size(), 2u);
    EXPECT_TRUE(g.expenseColumns(3).empty());
    EXPECT_EQ(g.expensePosition(1, 19), 0);  // the tenth: 経費小計 only
    // Positions count from 1, so account 12 is the third column after 10 and 11. 0 means an
    // expense without a column in this group, and -1, as for account 1 below, no expense at all.
    EXPECT_EQ(g.expensePosition(1, 12), 3);
    EXPECT_EQ(g.expensePosition(2, 0), 0);  // account 0 meets no empty column
    EXPECT_EQ(g.expensePosition(5, 0), 1);
    EXPECT_EQ(g.expensePosition(2, 1), -1);
}

TEST_F(AccountLedgerTest, VendorRowTestsOfTheMonthlyAndTheCumulativeForm)
{
    // Vendors 3 and 4 separate the row tests. Vendor 3 has 合計 0 but tax 10 and prints in both
    // forms. Vendor 4 has 100 and tax -100, so 総合計 is 0: the monthly form prints it, the
    // cumulative form drops it.
    const std::vector<VendorSums> sums{
        vendor(1, {{1, 1000, 100}, {2, 200, 20}, {0, 70, 7}, {15, 30, 3}}),
        vendor(2, {{1, 100, 0}, {2, -100, 0}}),                        // offsets: no row
        vendor(3, {{1, 100, 10}, {2, -100, 0}}),                       // tax alone
        vendor(4, {{1, 100, -100}}),                                   // 総合計 0
        vendor(5, {{4, 500, 50}, {150, 60, 6}, {QVariant(), 70, 7}}),  // counts nowhere
        vendor(6, {{6, 5, 0}, {3, 1, 0}, {5, 2, 0}}),
    };
    const struct {
        MonthMode mode;
        QStringList body;
    } cases[] = {
        {MonthMode::Monthly,
         {"1|業者1|1,000|200|0|0|0|100|1,300|130|1,430", "3|業者3|100|-100|0|0|0|0|0|10|10",
          "4|業者4|100|0|0|0|0|0|100|-100|0", "6|業者6|0|0|1|2|5|0|8|0|8",
          "【総計】|1,200|100|1|2|5|100|1,408|40|1,448"}},
        {MonthMode::Cumulative,
         {"1|業者1|1,000|200|0|0|0|100|1,300|130|1,430", "3|業者3|100|-100|0|0|0|0|0|10|10",
          "6|業者6|0|0|1|2|5|0|8|0|8", "【総計】|1,100|100|1|2|5|100|1,308|140|1,448"}},
    };
    // The totals follow the printed rows. Without vendor 4 the cumulative 材料 falls from 1,200 to
    // 1,100 and the tax rises from 40 to 140, while 総合計 stays 1,448.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetUp();
        ASSERT_EQ(vendors(vendorLedgerLines(groups, sums, c.mode), c.mode), 1);
        EXPECT_EQ(body(0), c.body);
    }
    // The document still holds the last case of the loop, the cumulative one, hence 累計 in the
    // title.
    EXPECT_EQ(texts(0).value(0), "2024年度 2024/05月 累計業者別台帳");
    // The two forms differ in the width of the nine amount columns, 1400 against 1450; the code
    // and name columns are the same.
    EXPECT_EQ(vendorLedgerFormat(MonthMode::Monthly),
              ">+1000|<+2400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400;");
    EXPECT_EQ(vendorLedgerFormat(MonthMode::Cumulative),
              ">+1000|<+2400|>+1450|>+1450|>+1450|>+1450|>+1450|>+1450|>+1450|>+1450|>+1450;");
    EXPECT_EQ(vendorLedgerHead(groups).join(u'|'),
              "\r業者C\r|業者名|材料|労務|外注|運搬|設計|経費小計|合計|消費税|総合計");
    // Nothing to draw: no lines at all, not even the 【総計】.
    EXPECT_TRUE(vendorLedgerLines(groups, {sums[1], sums[4]}, MonthMode::Monthly).empty());
}

TEST_F(AccountLedgerTest, FortyFiveVendorsAPageAndTheTotalOnTheLast)
{
    // 45 vendors fill a page and the total still goes below them, so that page has 46 rows. With
    // 46 vendors the first page ends at 45 and the second holds the last vendor and the total.
    for (const int n : {45, 46}) {
        SCOPED_TRACE(n);
        SetUp();
        std::vector<VendorSums> sums;
        for (int v = 1; v <= n; ++v)
            sums.push_back(vendor(v, {{1, 10, 1}}));
        ASSERT_EQ(vendors(vendorLedgerLines(groups, sums, MonthMode::Monthly)), n == 45 ? 1 : 2);
        const QStringList last = body(vp.PageCount() - 1);
        EXPECT_EQ(body(0).size(), n == 45 ? 46 : 45);
        // Every vendor has 10 and tax 1, so 46 vendors give 460, 46 and 506. The marker %1 appears
        // twice and one arg call fills both, 材料 and 合計.
        EXPECT_EQ(last.last(), QStringLiteral("【総計】|%1|0|0|0|0|0|%1|%2|%3").arg(n * 10).arg(n).arg(n * 11));
        EXPECT_EQ(texts(vp.PageCount() - 1).value(1),
                  QStringLiteral("2025.03.31 10:20:30  Page:%1").arg(vp.PageCount()));
    }
    // Reads the second page left by the last pass, the one with 46 vendors.
    EXPECT_EQ(body(1).first(), "46|業者46|10|0|0|0|0|0|10|1|11");
}

TEST_F(AccountLedgerTest, VendorBreakdownColumnsMoreAndFewerThanNine)
{
    // A row depends on the sum of the group's visible columns, not on 経費小計. In group 1 vendor 1
    // has 500 on account 19, which has no column, and vendor 2 has 100 and -100; neither prints or
    // enters the total, although both have a 経費小計.
    const std::vector<VendorSums> sums{
        vendor(1, {{19, 500, 0}}),                               // the tenth account alone
        vendor(2, {{10, 100, 0}, {11, -100, 0}, {20, 300, 0}}),  // columns offset
        vendor(3, {{0, 30, 3}, {1, 999, 0}, {12, 50, 5}, {20, 7, 0}}),
    };
    const struct {
        int group;
        QString head;
        QStringList body;
    } cases[] = {
        {1,
         "\r業者C\r|業者名|経費10|経費11|経費12|経費13|経費14|経費15|経費16|経費17|経費18|経費小計",
         {"3|業者3|0|0|50|0|0|0|0|0|0|87", "【総計】|0|0|50|0|0|0|0|0|0|87"}},
        // Fewer: the columns without an account are empty and 0; account 0
        // is no account of this group and stays out of them.
        {2,
         "\r業者C\r|業者名|旅費|通信費||||||||経費小計",
         {"2|業者2|300|0|0|0|0|0|0|0|0|300", "3|業者3|7|0|0|0|0|0|0|0|0|87", "【総計】|307|0|0|0|0|0|0|0|0|387"}},
        {5,
         "\r業者C\r|業者名|雑費|||||||||経費小計",
         {"3|業者3|30|0|0|0|0|0|0|0|0|87", "【総計】|30|0|0|0|0|0|0|0|0|87"}},
    };
    // 経費小計 covers the expenses of all groups without tax. Vendor 3 has 30 + 50 + 7 = 87 in each of
    // the three documents, and the 999 on account 1 is no expense. In group 2 the total is 300 +
    // 87 = 387.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        SetUp();
        EXPECT_EQ(vendorExpenseHead(groups, c.group).join(u'|'), c.head);
        writeVendorExpenseLedger(vp, kMay2024, MonthMode::Monthly, c.group, groups,
                                 vendorExpenseLines(groups, c.group, sums), kRunTime);
        vp.EndDoc();
        const QStringList r = texts(0);
        EXPECT_EQ(r.value(0), "2024年度 2024/05月 業者別経費内訳台帳");
        EXPECT_EQ(r.value(1), QStringLiteral("2025.03.31 10:20:30  ｸﾞﾙｰﾌﾟ:%1  Page:1").arg(c.group));
        EXPECT_EQ(r.value(2), expenseNote());
        EXPECT_EQ(body(0, QStringLiteral("経費小計")), c.body);
    }
    EXPECT_TRUE(vendorExpenseLines(groups, 3, sums).empty());  // no account
    // In group 1 neither vendor has a row, so there is no total line either.
    EXPECT_TRUE(vendorExpenseLines(groups, 1, {sums[0], sums[1]}).empty());
}

TEST_F(AccountLedgerTest, ProjectSectionsRestartTheirPagesAndTheTotalsEqualThePrintedRows)
{
    std::vector<ProjectSums> sums;
    // 46 completed projects of work type 1: the 46th opens page 2.
    for (int i = 1; i <= 46; ++i)
        sums.push_back(project(true, 1, i, {{1, 100, 10}}));
    sums.push_back(project(true, 2, 100, {{2, 50, 5}}));
    sums.push_back(project(false, 3, 200, {{3, 7, 0}}));
    // Three pages: 45 rows, then the 46th with the subtotals of the completed section, then the
    // uncompleted section, which opens a new page even though the second has room.
    ASSERT_EQ(projects(projectLedgerLines(groups, sums, kMay2024, MonthMode::Monthly)), 3);
    EXPECT_EQ(texts(0).value(0), "2024年度 2024/05月 工事別台帳(完成工事)");
    EXPECT_EQ(body(0).size(), 45);
    // 【計】 closes a work type and 【中計】 a section: 4,600 + 50 = 4,650, with tax 460 + 5 = 465. The
    // subtotal of work type 1 covers its rows on both pages.
    EXPECT_EQ(body(1), (QStringList{"1|46.00|工事46|100|0|0|0|0|0|100|10|110", "【計】|4,600|0|0|0|0|0|4,600|460|5,060",
                                    "2|100.00|工事100|0|50|0|0|0|0|50|5|55", "【計】|0|50|0|0|0|0|50|5|55",
                                    "【中計】|4,600|50|0|0|0|0|4,650|465|5,115"}));
    EXPECT_EQ(texts(1).value(1), "2025.03.31 10:20:30  Page:2");
    EXPECT_EQ(texts(2).value(0), "2024年度 2024/05月 工事別台帳(未完成工事)");
    // The page number starts again at 1 with the section, so it differs from the page's index in
    // the document.
    EXPECT_EQ(texts(2).value(1), "2025.03.31 10:20:30  Page:1");
    // The last line adds both sections: 4,650 + 7 = 4,657, tax 465, together 5,122.
    EXPECT_EQ(body(2),
              (QStringList{"3|200.00|工事200|0|0|7|0|0|0|7|0|7", "【計】|0|0|7|0|0|0|7|0|7",
                           "【中計】|0|0|7|0|0|0|7|0|7", "【完成・未完成総計】|4,600|50|7|0|0|0|4,657|465|5,122"}));

    // Only uncompleted projects: their section starts on the first page.
    SetUp();
    // No blank page or title is left for the missing completed section.
    ASSERT_EQ(projects(projectLedgerLines(groups, {sums.back()}, kMay2024, MonthMode::Monthly)), 1);
    EXPECT_EQ(texts(0).value(0), "2024年度 2024/05月 工事別台帳(未完成工事)");
}

TEST_F(AccountLedgerTest, AWorkTypeThatCancelsToZeroKeepsItsSubtotalAndItsShareOfTheTotals)
{
    // Work type 1 comes to -110 + 100 = -10 with tax 10, so its 総合計 is 0. Dropping that subtotal
    // as an empty row would also lose -10 and 10 from the totals below.
    const std::vector<ProjectSums> sums{
        project(true, 1, 1, {{1, 100, 10}}), project(true, 1, 2, {{1, -110, 0}}),
        // Invalid and group-4 accounts: only their tax counts.
        project(true, 2, 3, {{150, 1000, 8}, {QVariant(), 500, 2}, {4, 40, 4}}),
        project(true, 2, 4, {{1, 100, 10}, {2, -100, -10}}),  // nothing: no row
    };
    projects(projectLedgerLines(groups, sums, kMay2024, MonthMode::Cumulative));
    EXPECT_EQ(texts(0).value(0), "2024年度 2024/05月 累計工事別台帳(完成工事)");
    // Project 3 prints 8 + 2 + 4 = 14 as tax with no amount. The vendor ledger treats the same
    // kinds of account differently: there neither amount nor tax counts.
    EXPECT_EQ(body(0), (QStringList{"1|1.00|工事1|100|0|0|0|0|0|100|10|110", "1|2.00|工事2|-110|0|0|0|0|0|-110|0|-110",
                                    "【計】|-10|0|0|0|0|0|-10|10|0", "2|3.00|工事3|0|0|0|0|0|0|0|14|14",
                                    "【計】|0|0|0|0|0|0|0|14|14", "【中計】|-10|0|0|0|0|0|-10|24|14",
                                    "【完成・未完成総計】|-10|0|0|0|0|0|-10|24|14"}));
    EXPECT_EQ(projectAccountHead(groups).join(u'|'),
              "\r工種\r|工事C|工事名|材料|労務|外注|運搬|設計|経費小計|合計|消費税|総合計");
    EXPECT_EQ(projectAccountFormat(),
              "^+1000|<+1150|<+2400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400;");
    // The one project given nets to zero, so no row exists and no section or total line is made.
    EXPECT_TRUE(projectLedgerLines(groups, {sums.back()}, kMay2024, MonthMode::Monthly).empty());
}

TEST_F(AccountLedgerTest, ProjectBreakdownByGroupWithItsSubtotalOnEveryExpense)
{
    // The uncompleted project has 60 on account 19, which has no column in group 1. It gets no
    // row, so its whole section is absent and the document stays at one page.
    const std::vector<ProjectSums> sums{
        project(true, 1, 1, {{10, 100, 0}, {20, 40, 0}}), project(true, 1, 2, {{11, -140, 0}}),
        project(false, 2, 3, {{19, 60, 0}, {1, 999, 99}}),  // the tenth account alone
    };
    const auto lines = projectExpenseLines(groups, 1, sums, kMay2024, MonthMode::Cumulative);
    writeProjectExpenseLedger(vp, MonthMode::Cumulative, 1, groups, lines, kRunTime);
    vp.EndDoc();
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(texts(0).value(0), "2024年度 2024/05月 累計工事別経費内訳台帳(完成工事)");
    EXPECT_EQ(texts(0).value(1), "2025.03.31 10:20:30  ｸﾞﾙｰﾌﾟ:1  Page:1");
    EXPECT_EQ(texts(0).value(2), expenseNote());
    // 経費小計 of the work type comes to 0: its 【計】 stays.
    EXPECT_EQ(body(0, QStringLiteral("経費小計")),
              (QStringList{"1|1.00|工事1|100|0|0|0|0|0|0|0|0|140", "1|2.00|工事2|0|-140|0|0|0|0|0|0|0|-140",
                           "【計】|100|-140|0|0|0|0|0|0|0|0", "【中計】|100|-140|0|0|0|0|0|0|0|0",
                           "【完成・未完成総計】|100|-140|0|0|0|0|0|0|0|0"}));
    // The same project in another group's document with the same 経費小計.
    const auto group2 = projectExpenseLines(groups, 2, sums, kMay2024, MonthMode::Monthly);
    // Guards the index below. The first project's row is at index 1, not 0. It shows 40 for
    // account 20, while 経費小計 is again 100 + 40 = 140.
    ASSERT_FALSE(group2.empty());
    EXPECT_EQ(group2[1].cells.join(u'|'), "1|1.00|工事1|40|0|0|0|0|0|0|0|0|140");
    EXPECT_TRUE(projectExpenseLines(groups, 3, sums, kMay2024, MonthMode::Monthly).empty());
    // The forms differ in two places: the project code column starts with "<" in the monthly form
    // and ">" in the cumulative, and the last column is 1400 against 1500.
    EXPECT_EQ(projectExpenseFormat(MonthMode::Monthly),
              "^+1000|<+1150|<+2400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400;");
    EXPECT_EQ(projectExpenseFormat(MonthMode::Cumulative),
              "^+1000|>+1150|<+2400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1500;");
}

// Fills a database in a test folder and checks what the readers make of it, including Null codes,
// amounts and taxes and projects that must be left out.
class AccountReaderTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        // The readers take no path as an argument, so the folder has to be in use before a test
        // calls them.
        testing_support::UseDataFolder(folder);
        // The accounts are stored against their code order.
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE) VALUES"
            " (150, '範囲外', 1, '範囲外', 1), (31, '経費Ｂ', 7, '経費', 1), (30, '経費Ａ', 7, '経費', 1),"
            " (9, '鋼材', 1, '鋼材類', 0), (1, '材料費', 1, '材料', 0), (0, '雑費', 7, '経費', 1),"
            " (NULL, '空', 1, '空欄', 1);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, ' 山田建材 '), (2, '佐藤工務店');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KANSEIYM) VALUES"
            " (101, 2024, 2, '本町', '2024-05-01'), (102, 2024, 1, '中央', '2024-06-01'),"
            " (103, 2024, 90, '管理', NULL), (104, 2023, 1, '昨年', NULL), (105, 2024, NULL, '無種', NULL);"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
            " ('2023-12-01', 1, 101, 1, 10, 1), ('2024-05-01', 1, 101, 1, 20, 2), ('2024-05-01', 1, 101, 1, NULL, 3),"
            " ('2024-05-01', 1, 101, 150, 40, 4), ('2024-06-01', 1, 101, 1, 80, 8),"
            " ('2024-05-01', 2, 102, 30, 5, NULL), ('2024-05-01', NULL, 102, NULL, 6, 1),"
            " ('2024-05-01', 2, 103, 1, 1000, 0), ('2024-05-01', 2, 104, 1, 2000, 0),"
            " ('2024-05-01', 2, 105, 1, 3000, 0), ('2024-05-01', 2, 999, 1, 4000, 0)"));
    }
    // Opens the database anew for the call and runs the several statements of one string together.
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }
};

TEST_F(AccountReaderTest, GroupsInCodeOrderAndLinesOfTheYearsProjectsPerAccount)
{
    const AccountGroups g = AccountGroups::read();
    EXPECT_EQ(g.head(0), "鋼材類");  // the highest code of the group, not the last stored
    // The three are 0, 30 and 31. Account 150 is stored with the same expense group and is left
    // out for its range.
    ASSERT_EQ(g.expenseColumns(1).size(), 3u);
    EXPECT_EQ(g.expenseColumns(1)[0].code, 0);
    EXPECT_EQ(g.expenseColumns(1)[1].name, "経費Ａ");

    const auto monthly = readVendorSums(kMay2024, MonthMode::Monthly);
    // Vendors 1 and 2 and the Null vendor. Of the projects in the table, 101 and 102 pass the
    // tests on year and work type.
    ASSERT_EQ(monthly.size(), 3u);
    EXPECT_EQ(monthly[0].vendor, 0);  // Null reads as 0
    EXPECT_EQ(monthly[1].vendor, 1);
    EXPECT_EQ(monthly[1].name, "山田建材");
    ASSERT_EQ(monthly[1].accounts.size(), 2u);
    // Two lines are summed here, 20 with tax 2 and Null with tax 3: the Null amount adds nothing,
    // but its tax still counts, giving 5.
    EXPECT_EQ(monthly[1].accounts[0].amount, 20);
    EXPECT_EQ(monthly[1].accounts[0].tax, 5);
    // The reader keeps accounts outside the range; leaving them out is up to AccountGroups when
    // the lines are built.
    EXPECT_EQ(monthly[1].accounts[1].account.toInt(), 150);
    EXPECT_EQ(monthly[2].accounts.size(), 1u);  // other years, overhead, no work type, no project: none
    EXPECT_EQ(monthly[2].accounts[0].tax, 0);   // a Null tax
    const auto cumulative = readVendorSums(kMay2024, MonthMode::Cumulative);
    // 10 from December 2023 plus 20 from May 2024; the 80 of June lies after the month.
    EXPECT_EQ(cumulative[1].accounts[0].amount, 30);  // lines before the year count, later ones not

    const auto projects = readProjectSums(kMay2024, MonthMode::Monthly);
    ASSERT_EQ(projects.size(), 2u);
    // Project 101 has its completion date in the month of the ledger itself, which already counts
    // as completed.
    EXPECT_TRUE(projects[0].completed);
    EXPECT_EQ(projects[0].code, 101);
    EXPECT_EQ(projects[0].name, "本町");
    EXPECT_FALSE(projects[1].completed);  // completed after the month
    ASSERT_EQ(projects[1].accounts.size(), 2u);
    EXPECT_TRUE(projects[1].accounts[0].account.isNull());
    const auto lines = projectLedgerLines(g, projects, kMay2024, MonthMode::Monthly);
    // The tax is 2 + 3 from account 1 and 4 from account 150, so 9; the 40 of account 150 is
    // missing from the amounts.
    EXPECT_EQ(lines[1].cells.join(u'|'), "2|101.00|本町|20|0|0|0|0|0|20|9|29");  // account 150: its tax only

    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    writeProjectAccountLedger(vp, g, lines, kRunTime);
    vp.EndDoc();
    const QString pdf = folder.file(QStringLiteral("ledger.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    // Finding both section titles shows that the completed project 101 and the uncompleted 102
    // both reached the file.
    const QString out = testing_support::pdfText(pdf);
    for (const char* s :
         {"2024年度 2024/05月 工事別台帳(完成工事)", "2024年度 2024/05月 工事別台帳(未完成工事)", "2025.03.31 10:20:30",
          "鋼材類", "経費小計", "本町", "101.00", "【計】", "【中計】", "【完成・未完成総計】"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    testing_support::pdfPictures(pdf, testing_support::testFile(QStringLiteral("h28_project_ledger")));
}

}  // namespace
