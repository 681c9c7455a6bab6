// The payment summaries by vendor and by work type: zero suppression at
// every level, the totals carried only from the rows drawn, pages of 47 and
// 48 lines, and what the reader finds, a Null vendor or account read as 0.
#include "reports/ledgers/payment_summary.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/preview/preview.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/program_data.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Checks the two payment summaries in three stages: groups turned into lines, lines written to
// pages, and groups read from the tables. The first stage needs no database or document, since the
// tests build the groups by hand and compare the joined cells. The second writes such lines to a
// page document and counts the rows beneath the column heads. The third fills the tables, reads
// the groups in either order and passes them through the same line functions, so its sums are
// checked as they would print.
const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
// The run time lies in March 2025, so the 2024/05月 in the headings has to come from this period
// and not from the clock.
const LedgerPeriod kMay2024{2024, QDate(2024, 5, 1)};

// Names are made from the codes, 工事2 for project 2, so an expected row shows at once which group
// it came from.
PaymentGroup group(int workType, double project, int vendor, int account, double amount, double tax)
{
    return {workType,
            project,
            vendor,
            account,
            QStringLiteral("工事%1").arg(project),
            QStringLiteral("業者%1").arg(vendor),
            QStringLiteral("科目%1").arg(account),
            amount,
            tax};
}

// Empty cells stay in the joined text: six bars before 【計】 mean that the label stands in the
// seventh cell.
QStringList texts(const std::vector<LedgerLine>& lines)
{
    QStringList out;
    for (const LedgerLine& l : lines)
        out << l.cells.join(u'|');
    return out;
}

TEST(PaymentSummaryTest, ZeroSuppressionAtEveryLevelByWorkType)
{
    // The groups come in print order, by work type, then project. Project 1 holds a row of zeros
    // that must vanish, and its other two amounts cancel while their taxes do not.
    const std::vector<PaymentGroup> groups{
        group(1, 1, 1, 1, 100, 10),     group(1, 1, 2, 1, 0, 0),      group(1, 1, 3, 2, -100, 5),
        group(1, 2, 1, 1, 100, 10),     group(1, 2, 1, 2, -100, -10),  // project cancels: no 【計】
        group(2, 3, 1, 1, 50, 5),       group(2, 4, 1, 1, -50, -5),    // work type cancels: no 【中計】
        group(3, 1234, 1, 1, -1200, 0),
    };
    // A row or total goes only when amount and tax are both zero. Project 1 keeps its 【計】 of
    // 0|15|15 because of the tax, 10 + 5. Work type 2 loses its 【中計】, 50 - 50 and 5 - 5, although
    // both its projects print theirs. The 【総計】 adds the three work types: 0 + 0 - 1,200 and 15 + 0
    // + 0.
    EXPECT_EQ(texts(workTypeSummaryLines(groups)), (QStringList{
                                                       "1|1.00|工事1|1|業者1|1|科目1|100|10|110",
                                                       "1|1.00|工事1|3|業者3|2|科目2|-100|5|-95",
                                                       "||||||   【計】|0|15|15",
                                                       "1|2.00|工事2|1|業者1|1|科目1|100|10|110",
                                                       "1|2.00|工事2|1|業者1|2|科目2|-100|-10|-110",
                                                       "||||||  【中計】|0|15|15",
                                                       "2|3.00|工事3|1|業者1|1|科目1|50|5|55",
                                                       "||||||   【計】|50|5|55",
                                                       "2|4.00|工事4|1|業者1|1|科目1|-50|-5|-55",
                                                       "||||||   【計】|-50|-5|-55",
                                                       "3|1234.00|工事1234|1|業者1|1|科目1|-1,200|0|-1,200",
                                                       "||||||   【計】|-1,200|0|-1,200",
                                                       "||||||  【中計】|-1,200|0|-1,200",
                                                       "||||||  【総計】|-1,200|15|-1,185",
                                                   }));
    // Everything drawn cancels: still the 【総計】, of zeros.
    EXPECT_EQ(texts(workTypeSummaryLines({group(1, 1, 1, 1, 100, 0), group(1, 1, 1, 2, -100, 0)})).last(),
              "||||||  【総計】|0|0|0");
    // Nothing drawn: nothing at all.
    EXPECT_TRUE(workTypeSummaryLines({group(1, 1, 1, 1, 0, 0)}).empty());
}

TEST(PaymentSummaryTest, ZeroSuppressionByVendor)
{
    const std::vector<PaymentGroup> groups{
        group(1, 1, 1, 1, 100, 10), group(2, 5, 1, 3, 0, 0),  // vendor 1 across two work types
        group(1, 2, 2, 1, 100, 10), group(1, 2, 2, 2, -100, -10), group(1, 1, 3, 1, 0, 0),
    };
    // Vendor 1's zero row from work type 2 is gone. Vendor 2 prints two rows that cancel, so the
    // 【総計】 follows them with no 【計】 between. Vendor 3 has nothing but zeros and leaves no trace.
    EXPECT_EQ(texts(vendorSummaryLines(groups)), (QStringList{
                                                     "1|業者1|1.00|工事1|1|科目1|100|10|110",
                                                     "|||||  【計】|100|10|110",
                                                     "2|業者2|2.00|工事2|1|科目1|100|10|110",
                                                     "2|業者2|2.00|工事2|2|科目2|-100|-10|-110",
                                                     "|||||  【総計】|100|10|110",
                                                 }));
    // Vendor 3's group alone: without a row drawn there is no 【総計】 either.
    EXPECT_TRUE(vendorSummaryLines({groups.back()}).empty());
}

class SummaryPagesTest : public ::testing::Test {
protected:
    print::PageDocument vp;

    void SetUp() override
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
    }
    // Rows of a page under its column heads.
    QStringList body(int page) const
    {
        const QStringList r = testing_support::pageRows(vp, page);
        // Looks for the column heads by their last cell, 総支払額, whatever number of heading rows
        // stands above them. On a page without heads the index ends past the list, mid() returns
        // nothing and the size checks fail.
        qsizetype at = 0;
        while (at < r.size() && !r[at].endsWith(QStringLiteral("総支払額")))
            ++at;
        ++at;
        // A row of one cell right under the heads still counts as heading; detail and total rows
        // have several cells and so contain a bar.
        if (at < r.size() && !r[at].contains(u'|'))
            ++at;
        return r.mid(at);
    }
};

TEST_F(SummaryPagesTest, TotalRowsAfterTheFortyFifthStayOnItsPage)
{
    // By vendor two totals follow the details, 45 + 2 = 47 lines; by work type three do, 45 + 3 =
    // 48. With 46 details the last one moves to page 2 and takes the totals along, giving 1 + 2 =
    // 3 and 1 + 3 = 4.
    const struct {
        bool byVendor;
        int details, pages, lastLines;
    } cases[] = {{true, 45, 1, 47}, {true, 46, 2, 3}, {false, 45, 1, 48}, {false, 46, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        SCOPED_TRACE(c.byVendor);
        // GoogleTest calls SetUp once for the whole test, but each case needs the document reset,
        // or pages of the case before could be counted.
        SetUp();
        std::vector<PaymentGroup> groups;
        // Only the account changes, so all details share one vendor, project and work type, and
        // each total level appears once, at the end.
        for (int a = 0; a < c.details; ++a)
            groups.push_back(group(1, 1, 1, a, 10, 1));
        const int pages = c.byVendor ? writeVendorSummary(vp, kMay2024, vendorSummaryLines(groups), kRunTime)
                                     : writeWorkTypeSummary(vp, kMay2024, workTypeSummaryLines(groups), kRunTime);
        vp.EndDoc();
        ASSERT_EQ(pages, c.pages);
        // With a second page the first holds exactly 45 rows and no totals.
        EXPECT_EQ(body(0).size(), c.pages == 1 ? c.lastLines : 45);
        EXPECT_EQ(body(pages - 1).size(), c.lastLines);
        const QStringList head = vp.pageTexts(pages - 1);
        EXPECT_EQ(head.value(0),
                  c.byVendor ? "2024年度 2024/05月 業者別支払集計明細" : "2024年度 2024/05月 工事別支払集計明細");
        EXPECT_EQ(head.value(1), QStringLiteral("2025.03.31 10:20:30  Page:%1").arg(pages));
        // Each detail is 10 with tax 1, so 46 of them total 460|46|506, the rows on both pages
        // included.
        EXPECT_TRUE(body(pages - 1).last().endsWith(
            QStringLiteral("【総計】|%1|%2|%3").arg(c.details * 10).arg(c.details).arg(c.details * 11)));
    }
    // One column for each cell of a line: nine by vendor, ten by work type, where the work type's
    // code comes first and the project stands ahead of the vendor.
    EXPECT_EQ(vendorSummaryFormat(), ">+600|<+1800|>+1150|<+2200|>+500|<+1200|>+1400|>+1400|>+1400;");
    EXPECT_EQ(workTypeSummaryFormat(), ">+400|>+1150|<+2200|>+600|<+1800|>+500|<+1200|>+1400|>+1400|>+1400;");
}

class SummaryReaderTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        testing_support::UseDataFolder(folder);
        // May lines that must stay out are worth 1 each: project 103 has BUCD 90, 104 belongs to
        // 2023, 105 has no BUCD and 999 is not on file. The April and June lines are worth 100.
        // Blanks around two of the names test the trimming.
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (0, '雑費', 7), (1, ' 材料費 ', 1);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, ' 山田建材 ');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM) VALUES"
            " (101, 2024, 2, '本町'), (102, 2024, 1, '中央'), (103, 2024, 90, '管理'), (104, 2023, 1, '昨年'),"
            " (105, 2024, NULL, '無種');"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
            " ('2024-05-01', NULL, 101, 1, 10, 1), ('2024-05-01', 0, 101, 1, 20, NULL),"
            " ('2024-05-01', 1, 101, NULL, 5, 0), ('2024-05-01', 1, 101, 0, 6, 0),"
            " ('2024-05-01', 1, 102, 1, NULL, 7), ('2024-04-01', 1, 102, 1, 100, 0), ('2024-06-01', 1, 102, 1, 100, 0),"
            " ('2024-05-01', 1, 103, 1, 1, 0), ('2024-05-01', 1, 104, 1, 1, 0), ('2024-05-01', 1, 105, 1, 1, 0),"
            " ('2024-05-01', 1, 999, 1, 1, 0)"));
    }
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }
};

TEST_F(SummaryReaderTest, ANullVendorOrAccountGroupsAsZero)
{
    const auto byVendor = readPaymentGroups(kMay2024, SummaryOrder::ByVendor);
    // The Null vendor's 10 and vendor 0's 20 meet in one row of 30, a Null tax adding nothing.
    // Account Null and account 0 likewise give 5 + 6 = 11. Project 102 has a Null amount but is
    // drawn for its tax of 7.
    EXPECT_EQ(texts(vendorSummaryLines(byVendor)), (QStringList{
                                                       "0||101.00|本町|1|材料費|30|1|31",
                                                       "|||||  【計】|30|1|31",
                                                       "1|山田建材|101.00|本町|0|雑費|11|0|11",
                                                       "1|山田建材|102.00|中央|1|材料費|0|7|7",
                                                       "|||||  【計】|11|7|18",
                                                       "|||||  【総計】|41|8|49",
                                                   }));
    const auto byWorkType = readPaymentGroups(kMay2024, SummaryOrder::ByWorkType);
    ASSERT_EQ(byWorkType.size(), 3u);
    // Project 102 comes ahead of 101 because its work type, 1, sorts before 2; the project code
    // decides only within a work type.
    EXPECT_EQ(byWorkType[0].project, 102);
    EXPECT_EQ(byWorkType[0].workType, 1);
    EXPECT_EQ(byWorkType[1].vendor, 0);
    EXPECT_EQ(byWorkType[2].account, 0);
    // The order changes but not the selection, so the total equals the one by vendor.
    EXPECT_EQ(texts(workTypeSummaryLines(byWorkType)).last(), "||||||  【総計】|41|8|49");
}

}  // namespace
