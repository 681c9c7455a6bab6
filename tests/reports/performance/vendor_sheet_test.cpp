// 工事別業者支払実績算定表 on its page document: each cost item's 【小計】
// row before its vendors' rows, a vendor not on file with its amounts, the
// totals and the price per tsubo from the 【小計】 rows only, the 31st row
// on a new page, a last page filled to 30 rows, the next project on page
// 1; one real PDF.
#include "performance_fixture.h"

#include "platform/print/page_document.h"

namespace {

using namespace performance_test;

class VendorSheetTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        sql(QStringLiteral("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (10, '仮設工事'), (20, '基礎工事')"));
        sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '相沢'), (7, '井上')"));
        project(2024001, u"駅前ビル新築工事"_qs, 2024, 36000000, 120.5);
        budget(2024001, 10, 1000000, 50000);
        invoice(2024001, "2024-03-01", 10, 100, 1, 5);
        invoice(2024001, "2024-05-01", 10, 200, 9, 5);
        invoice(2024001, "2024-05-01", 10, 300, 0, 7);
        order(2024001, "2024-01-01", 10, 500, 5);
        order(2024001, "2024-02-01", 10, 400, 8);  // vendor 8 is not on file
        // Two vendors paid 100 and 200.
        project(2024002, u"市民会館改修"_qs);
        invoice(2024002, "2024-05-01", 20, 100, 1, 5);
        invoice(2024002, "2024-05-01", 20, 200, 1, 7);
    }
    double footerTop(int page) const
    {
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text.startsWith(u"【見積合計金額"_qs))
                return op.y;
        return -1;
    }
};

TEST_F(VendorSheetTest, SubtotalRowsThenVendorRowsAndTotalsOfTheSubtotals)
{
    ASSERT_TRUE(draw(vendorSheet(), batch()));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(rows(0).value(1), u"2024/05月支払工種別業者実績算定表(消費税抜き)|Page:1     "_qs);
    EXPECT_TRUE(rows(0).contains(
        u"工事種目名|業者名|実行予算金額|支払累計金額|注文内支払額|予算外支払額|実行差額金額|出来高|今回支払金額"_qs));
    EXPECT_EQ(table(0),
              (QStringList{
                  u"10|仮設工事|【小計】|1,000,000|600|100|200|999,400|0.1|500"_qs,
                  u"相沢|0|300|100|200|200"_qs,
                  u"井上|0|300|0|0|300"_qs,
                  u"0|0|0|0|0"_qs,
                  u"   【合  計】|1,000,000|600|100|200|999,400|0.1|500"_qs,
                  // 600 over 120.5 ㎡: 16 a tsubo (the vendor rows again would give 33).
                  u"【見積合計金額     36,000,000】|【現在施工坪単価         16/坪】|【延べ面積    120.5㎡】"_qs,
              }));
    EXPECT_EQ(rows(1).value(1), u"2024/05月支払工種別業者実績算定表(消費税抜き)|Page:1     "_qs);
    EXPECT_EQ(table(1),
              (QStringList{
                  u"20|基礎工事|【小計】|0|300|300|0|-300|0.0|300"_qs,
                  u"相沢|0|100|100|0|100"_qs,
                  u"井上|0|200|200|0|200"_qs,
                  u"   【合  計】|0|300|300|0|-300|0.0|300"_qs,
                  u"【見積合計金額               】|【現在施工坪単価          0/坪】|【延べ面積         ㎡】"_qs,
              }));
}

TEST_F(VendorSheetTest, TheThirtyFirstRowBeginsPageTwoAndTheLastPageIsFilled)
{
    // 34 items and one vendor row: 30 rows, then 5.
    project(2024003, u"多くの工種の工事"_qs);
    for (int i = 1; i <= 34; ++i)
        budget(2024003, 100 + i, 1000);
    invoice(2024003, "2024-05-01", 101, 10, 1, 5);
    ASSERT_TRUE(draw(vendorSheet(), revised(individual({2024002, 2024003}))));
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_TRUE(rows(1).contains(
        u"工事種目名|業者名|修正予算金額|支払累計金額|注文内支払額|予算外支払額|実行差額金額|出来高|今回支払金額"_qs));
    EXPECT_EQ(table(1).size(), 30);
    EXPECT_EQ(table(1).value(1), u"相沢|0|10|10|0|10"_qs);
    EXPECT_EQ(rows(2).value(1), u"2024/05月支払工種別業者実績算定表(消費税抜き)|Page:2     "_qs);
    EXPECT_EQ(rows(2).value(3), u"工事名:2024003.00 多くの工種の工事"_qs);
    EXPECT_EQ(table(2).size(), 5 + 1 + 1);
    EXPECT_TRUE(table(2).value(5).startsWith(u"   【合  計】|34,000|10|"_qs));
    // 3 rows and 5 rows on a last page: both filled to 30, the footers level.
    EXPECT_GT(footerTop(0), 0);
    EXPECT_EQ(footerTop(2), footerTop(0));
}

TEST_F(VendorSheetTest, AFullVendorNameStaysOnItsRowsOneLine)
{
    // 16 bytes of code page 932: eight full-width characters.
    sql(QStringLiteral("UPDATE GYOS_MST SET GYOSNM = '相沢建設工業株式' WHERE GYOSCD = 5"));
    ASSERT_TRUE(draw(vendorSheet(), individual({2024002})));
    EXPECT_EQ(table(0).value(1), u"相沢建設工業株式|0|100|100|0|100"_qs);
    EXPECT_EQ(table(0).value(2), u"井上|0|200|200|0|200"_qs);
}

TEST_F(VendorSheetTest, ARealPdf)
{
    ASSERT_TRUE(draw(vendorSheet(), individual({2024001})));
    const QString text = pdfText(QStringLiteral("vendor.pdf"));
    EXPECT_TRUE(text.contains(u"2024/05月支払工種別業者実績算定表(消費税抜き)"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QRegularExpression(u"10\\s+仮設工事\\s+【小計】\\s+1,000,000\\s+600\\s+100\\s+200\\s+999,400"_qs)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u"相沢\\s+0\\s+300\\s+100\\s+200\\s+200"_qs))) << text.toStdString();
    savePng(QStringLiteral("vendor_sheet"));
}

}  // namespace
