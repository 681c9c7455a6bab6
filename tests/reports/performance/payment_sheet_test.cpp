// 支払実績算定表 on its page document: the page head, the body rows with
// 不明 and an empty name, the totals with the 出来高 of the sums, the footer
// with Null values, 30 and 31 rows a project, pages counted per project,
// the month test and the grid order; one real PDF.
#include "performance_fixture.h"

#include "platform/print/page_document.h"

namespace {

using namespace performance_test;

class PaymentSheetTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        sql(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田太郎')"));
        sql(QStringLiteral("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事')"));
        // Rows of (1,000 paid of 1,000) and (0 of 3,000): 100.0, 0.0 and 25.0 in all.
        project(2024001, u"駅前ビル新築工事"_qs, 2024, 36000000, 120.5);
        budget(2024001, 1, 1000, 50);
        budget(2024001, 2, 3000);
        invoice(2024001, "2024-04-01", 1, 400, 1);
        invoice(2024001, "2024-05-01", 1, 600, 9);
        order(2024001, "2024-01-01", 1, 900);
        // 不明, a name not on file, no contract amount and no area.
        project(2024002, u"市民会館改修"_qs, 2024, {}, {}, u"T9"_qs);
        invoice(2024002, "2024-05-01", 0, 50);
        budget(2024002, 7, 100);
        // Only earlier invoices: not printed.
        project(2024003, u"旧い請求だけの工事"_qs);
        invoice(2024003, "2024-04-01", 1, 10);
    }
};

TEST_F(PaymentSheetTest, APageOfRowsTotalsAndFooter)
{
    ASSERT_TRUE(draw(paymentSheet(), batch()));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    const QStringList page = rows(0);
    ASSERT_GE(page.size(), 5);
    EXPECT_EQ(page[0], u"2024/06/03|担当者:山田太郎     "_qs);
    EXPECT_EQ(page[1], u"2024/05月支払実績算定表(消費税抜き)|Page:1     "_qs);
    EXPECT_EQ(page[2], u"担当者|電算"_qs);
    EXPECT_EQ(page[3], u"工事名:2024001.00 駅前ビル新築工事"_qs);
    EXPECT_EQ(table(0),
              (QStringList{
                  u"1|仮設工事|1,000|1,000|400|600|900|0|100.0|600"_qs,
                  u"2|基礎工事|3,000|0|0|0|0|3,000|0.0|0"_qs,
                  u"   【合  計】|4,000|1,000|400|600|900|3,000|25.0|600"_qs,
                  u"【見積合計金額     36,000,000】|【現在施工坪単価         27/坪】|【延べ面積    120.5㎡】"_qs,
              }));

    // The next project on a page of its own, numbered 1; Null contract and area.
    EXPECT_EQ(rows(1)[0], u"2024/06/03|担当者:     "_qs);
    EXPECT_EQ(rows(1)[1], u"2024/05月支払実績算定表(消費税抜き)|Page:1     "_qs);
    EXPECT_EQ(table(1),
              (QStringList{
                  u"0|不明|0|50|0|0|0|-50|0.0|50"_qs,
                  u"7|100|0|0|0|0|100|0.0|0"_qs,
                  u"   【合  計】|100|50|0|0|0|50|50.0|50"_qs,
                  u"【見積合計金額               】|【現在施工坪単価          0/坪】|【延べ面積         ㎡】"_qs,
              }));
    EXPECT_FALSE(allRows().join(u'\n').contains(u"旧い請求だけの工事"_qs));
}

TEST_F(PaymentSheetTest, TheHeaderOfTheRevisedBudget)
{
    ASSERT_TRUE(draw(paymentSheet(), revised(individual({2024001}))));
    EXPECT_TRUE(rows(0).contains(
        u"工事種目名|修正予算金額|支払累計金額|注文内支払額|予算外支払額|注文書金額|実行差額金額|出来高|今回支払金額"_qs));
    EXPECT_EQ(table(0).value(0), u"1|仮設工事|950|1,000|400|600|900|-50|105.3|600"_qs);
}

TEST_F(PaymentSheetTest, ThirtyRowsAPageAndTheLastPageFilled)
{
    // 30 items, 31 items, 5 items.
    const struct {
        double code;
        int items;
    } projects[] = {{2024010, 30}, {2024011, 31}, {2024012, 5}};
    for (const auto& p : projects) {
        project(p.code, QStringLiteral("工事%1").arg(p.items));
        for (int i = 1; i <= p.items; ++i)
            budget(p.code, 100 + i, 1000);
        invoice(p.code, "2024-05-01", 101, 10);
    }
    ASSERT_TRUE(draw(paymentSheet(), individual({2024010, 2024011, 2024012})));
    ASSERT_EQ(vp.PageCount(), 4);
    auto pageOf = [](const QStringList& rows) { return rows.value(1).section(u'|', 1); };
    EXPECT_EQ(pageOf(rows(0)), u"Page:1     "_qs);
    EXPECT_EQ(pageOf(rows(1)), u"Page:1     "_qs);
    EXPECT_EQ(pageOf(rows(2)), u"Page:2     "_qs);
    EXPECT_EQ(pageOf(rows(3)), u"Page:1     "_qs);
    EXPECT_EQ(rows(2)[3], u"工事名:2024011.00 工事31"_qs);  // the whole head again

    // 30 rows and the totals; then 1 row, the totals and 28 empty rows.
    EXPECT_EQ(table(0).size(), 32);  // with the footer
    EXPECT_TRUE(table(0)[30].startsWith(u"   【合  計】|30,000|10|"_qs));
    EXPECT_EQ(table(1).size(), 30);
    EXPECT_EQ(table(2).size(), 3);
    EXPECT_EQ(table(2)[0], u"131|1,000|0|0|0|0|1,000|0.0|0"_qs);
    EXPECT_TRUE(table(2)[1].startsWith(u"   【合  計】|31,000|10|"_qs));
    EXPECT_EQ(table(3).size(), 7);

    // A last page of 1 body row and one of 5 both end in 30 table rows: their footers stand level.
    auto footerTop = [this](int page) {
        double top = -1;
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text.startsWith(u"【見積合計金額"_qs))
                top = op.y;
        return top;
    };
    EXPECT_LT(footerTop(2), footerTop(0));
    EXPECT_EQ(footerTop(2), footerTop(3));
}

TEST_F(PaymentSheetTest, IndividualProjectsInGridOrderAndThenAPdf)
{
    ASSERT_TRUE(draw(paymentSheet(), individual({2024002, 2024003, 2024001})));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(rows(0)[3], u"工事名:2024002.00 市民会館改修"_qs);
    EXPECT_EQ(rows(1)[3], u"工事名:2024001.00 駅前ビル新築工事"_qs);

    const QString text = pdfText(QStringLiteral("payment.pdf"));
    EXPECT_TRUE(text.contains(u"2024/05月支払実績算定表(消費税抜き)"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QRegularExpression(u"1\\s+仮設工事\\s+1,000\\s+1,000\\s+400\\s+600\\s+900\\s+0\\s+100\\.0\\s+600"_qs)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u"【合\\s+計】\\s+4,000"_qs))) << text.toStdString();
    savePng(QStringLiteral("payment_sheet"));
}

}  // namespace
