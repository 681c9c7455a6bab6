// 工種別業者支払実績算定表 on its page document: one row per cost item with
// the vendor of its earliest invoice line, an empty vendor where there is
// no line, 不明, the header of each method, the footer of the contract
// amount alone, 30 and 31 rows, and a project of another year in 個別出力;
// one real PDF.
#include "performance_fixture.h"

#include "platform/print/page_document.h"

namespace {

using namespace performance_test;

class WorkTypeSheetTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        sql(QStringLiteral("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事')"));
        sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (3, '上田'), (5, '相沢'), (7, '井上')"));
        project(2024001, u"駅前ビル新築工事"_qs, 2024, 36000000, 120.5);
        // Three vendors on item 1: the earliest month, then the lowest code, gives 相沢.
        budget(2024001, 1, 1000);
        invoice(2024001, "2024-05-01", 1, 300, 0, 3);
        invoice(2024001, "2024-04-01", 1, 100, 9, 7);
        invoice(2024001, "2024-04-01", 1, 200, 1, 5);
        // A budget without invoice lines: no vendor.
        budget(2024001, 2, 3000);
        // Item 0 takes its vendor from the lines stored with 0; the earlier
        // line without an item counts in its amounts but names no vendor.
        invoice(2024001, "2024-05-01", 0, 50, 0, 7);
        invoice(2024001, "2024-03-01", QVariant(), 10, 0, 3);
        // A vendor known only from a line after the month.
        budget(2024001, 4, 500);
        invoice(2024001, "2024-06-01", 4, 70, 0, 3);
        project(2023001, u"昨年度の工事"_qs, 2023);
        invoice(2023001, "2024-05-01", 1, 80, 1, 5);
    }
};

TEST_F(WorkTypeSheetTest, OneRowPerItemWithItsEarliestVendor)
{
    ASSERT_TRUE(draw(workTypeSheet(), batch()));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(rows(0).value(1), u"2024/05月工種別業者支払実績算定表(消費税抜き)|Page:1     "_qs);
    EXPECT_TRUE(rows(0).contains(
        u"工事種目名|業者名|実行予算金額|支払累計金額|予算外支払額|実行差額金額|出来高|今回支払金額"_qs));
    EXPECT_EQ(table(0), (QStringList{
                            u"0|不明|井上|0|60|0|-60|0.0|50"_qs,
                            u"1|仮設工事|相沢|1,000|600|100|400|60.0|300"_qs,
                            u"2|基礎工事|3,000|0|0|3,000|0.0|0"_qs,
                            u"4|上田|500|0|0|500|0.0|0"_qs,
                            u"   【合  計】|4,500|660|100|3,840|14.7|350"_qs,
                            u"【見積合計金額     36,000,000】"_qs,
                        }));
    // The footer is one box of the contract amount and an empty one, 15,500 wide.
    const QString footer = u"【見積合計金額     36,000,000】"_qs;
    double footerTop = -1;
    for (const print::PageOp& op : vp.pageOps(0))
        if (op.kind == print::PageOp::Text && op.text == footer)
            footerTop = op.y;
    ASSERT_GE(footerTop, 0);
    double right = 0;
    for (const print::PageOp& op : vp.pageOps(0))
        if (op.kind == print::PageOp::Line && op.y > footerTop - 60 && op.y2 > footerTop - 60)
            right = std::max({right, double(op.x), double(op.x2)});
    EXPECT_NEAR(right - vp.MarginLeft(), 15500, 20);
}

TEST_F(WorkTypeSheetTest, TheRevisedHeaderAndAnotherYearsProject)
{
    ASSERT_TRUE(draw(workTypeSheet(), revised(individual({2023001, 2024001}))));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(rows(0).value(3), u"工事名:2024001.00 駅前ビル新築工事"_qs);
    EXPECT_TRUE(rows(0).contains(
        u"工事種目名|業者名|修正予算金額|支払累計金額|予算外支払額|実行差額金額|出来高|今回支払金額"_qs));
    EXPECT_FALSE(draw(workTypeSheet(), individual({2023001})));
}

TEST_F(WorkTypeSheetTest, ThirtyRowsAPageWithThisSheetsFillerRows)
{
    auto footerTop = [this](int page) {
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text.startsWith(u"【見積合計金額"_qs))
                return double(op.y);
        return -1.0;
    };
    // 4 body rows, then 35: a second page of 5. Both last pages hold 30
    // table rows with the totals and their filler rows.
    ASSERT_TRUE(draw(workTypeSheet(), individual({2024001})));
    const double fourRows = footerTop(0);
    for (int i = 1; i <= 31; ++i)
        budget(2024001, 100 + i, 1000);
    ASSERT_TRUE(draw(workTypeSheet(), individual({2024001})));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(table(0).size(), 30);
    EXPECT_EQ(rows(1).value(1), u"2024/05月工種別業者支払実績算定表(消費税抜き)|Page:2     "_qs);
    EXPECT_EQ(rows(1).value(3), u"工事名:2024001.00 駅前ビル新築工事"_qs);
    EXPECT_EQ(table(1).size(), 5 + 1 + 1);  // 5 body rows, the totals and the footer
    EXPECT_GT(fourRows, 0);
    EXPECT_EQ(footerTop(1), fourRows);
}

TEST_F(WorkTypeSheetTest, ARealPdf)
{
    ASSERT_TRUE(draw(workTypeSheet(), batch()));
    const QString text = pdfText(QStringLiteral("work_type.pdf"));
    EXPECT_TRUE(text.contains(u"2024/05月工種別業者支払実績算定表(消費税抜き)"_qs)) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(u"1\\s+仮設工事\\s+相沢\\s+1,000\\s+600\\s+100\\s+400\\s+60\\.0\\s+300"_qs)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"坪単価"_qs));
    savePng(QStringLiteral("work_type_sheet"));
}

}  // namespace
