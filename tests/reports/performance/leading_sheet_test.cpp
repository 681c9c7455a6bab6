// 実行予算先行管理表 on its page document: the committed cost and the budget
// balance of each cost item, the totals, the balance footer right after
// them with a, b and c under their columns and the label whole on the
// paper, a 31st row on a page of its own, and the month test; one real PDF.
#include "performance_fixture.h"

#include "platform/print/page_document.h"

namespace {

using namespace performance_test;

class LeadingSheetTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        sql(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田太郎')"));
        sql(QStringLiteral(
            "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事'), (3, '鉄骨工事')"));
        project(2024001, u"駅前ビル新築工事"_qs, 2024, 36000000, 120.5);
        // An estimate, a budget and a discount; paid within and outside orders; an order.
        budget(2024001, 1, 1200000, 30000, 1500000);
        invoice(2024001, "2024-04-01", 1, 400000, 1);
        invoice(2024001, "2024-05-01", 1, 100000, 9);
        order(2024001, "2024-03-01", 1, 600000);
        // Paid over the budget: a negative balance.
        budget(2024001, 2, 100000, 0, 200000);
        invoice(2024001, "2024-05-01", 2, 150000, 0);
        // Invoices and an order only: no estimate, budget or discount.
        invoice(2024001, "2024-05-01", 3, 80000, 1);
        order(2024001, "2024-03-01", 3, 50000);
    }
    std::optional<print::PageOp> textOp(int page, const QString& text) const
    {
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text == text)
                return op;
        return std::nullopt;
    }
};

TEST_F(LeadingSheetTest, RowsTotalsAndTheBalanceFooter)
{
    ASSERT_TRUE(draw(leadingSheet(), batch()));
    ASSERT_EQ(vp.PageCount(), 1);
    const QStringList page = rows(0);
    EXPECT_EQ(page.value(1), u"2024/05月実行予算先行管理表(消費税抜き)|Page:1     "_qs);
    const qsizetype header = page.indexOf(
        u"工事種目名|見積金額|実行予算金額|支払実績金額|(注文書金額)|実行支払差額|支払予定金額|値引対応額|備考"_qs);
    ASSERT_GE(header, 0) << page.join(u'\n').toStdString();
    EXPECT_EQ(page.mid(header + 1), (QStringList{
                                        u"1|仮設工事|1,500,000|1,200,000|700,000|600,000|530,000|30,000"_qs,
                                        u"2|基礎工事|200,000|100,000|150,000|0|-50,000|0"_qs,
                                        u"3|鉄骨工事|0|0|50,000|50,000|-50,000|0"_qs,
                                        u"   【合  計】|1,700,000|1,300,000|900,000|650,000|430,000|30,000"_qs,
                                        u"a|b|c"_qs,
                                        u"収支差額(a-b+c):___________________"_qs,
                                    }));
    // a, b and c stand under 実行支払差額, 支払予定金額 and 値引対応額.
    const struct {
        const char* letter;
        const char16_t* column;
    } under[] = {{"a", u"実行支払差額"}, {"b", u"支払予定金額"}, {"c", u"値引対応額"}};
    for (const auto& u : under) {
        const std::optional<print::PageOp> letter = textOp(0, QString::fromLatin1(u.letter));
        const std::optional<print::PageOp> column = textOp(0, QString::fromUtf16(u.column));
        ASSERT_TRUE(letter && column) << u.letter;
        const double mid = letter->x + letter->w / 2;
        EXPECT_GT(mid, column->x - 200) << u.letter;
        EXPECT_LT(mid, column->x + column->w + 200) << u.letter;
    }
    // The label begins 9400 twips into the table and stands whole on the paper.
    const std::optional<print::PageOp> label = textOp(0, u"収支差額(a-b+c):___________________"_qs);
    ASSERT_TRUE(label);
    const double tableLeft = vp.MarginLeft();
    EXPECT_GE(label->x - tableLeft, 9400);
    EXPECT_LT(label->x - tableLeft, 9400 + 150);
    EXPECT_LT(label->x + label->w, vp.docPageWidth() - 2 * print::PageDocument::printableOffset() - vp.MarginRight());
}

TEST_F(LeadingSheetTest, ARowPastThirtyBeginsAPageWithTheWholeHeadAndTheNextProjectPageOne)
{
    project(2024002, u"三十一行の工事"_qs);
    for (int i = 1; i <= 31; ++i)
        budget(2024002, 100 + i, 1000, 0, 2000);
    invoice(2024002, "2024-05-01", 101, 10, 0);
    // Earlier invoices only: left out.
    project(2024003, u"先月までの工事"_qs);
    invoice(2024003, "2024-04-01", 1, 10, 1);
    project(2024004, u"次の工事"_qs);
    invoice(2024004, "2024-05-01", 1, 20, 1);
    ASSERT_TRUE(draw(leadingSheet(), individual({2024002, 2024003, 2024004})));
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_EQ(rows(1).value(1), u"2024/05月実行予算先行管理表(消費税抜き)|Page:2     "_qs);
    EXPECT_EQ(rows(1).value(3), u"工事名:2024002.00 三十一行の工事"_qs);
    const QStringList second = rows(1);
    EXPECT_EQ(second.mid(5),
              (QStringList{u"131|2,000|1,000|0|0|1,000|0"_qs, u"   【合  計】|62,000|31,000|10|0|30,990|0"_qs,
                           u"a|b|c"_qs, u"収支差額(a-b+c):___________________"_qs}));
    EXPECT_EQ(rows(2).value(1), u"2024/05月実行予算先行管理表(消費税抜き)|Page:1     "_qs);
    EXPECT_EQ(rows(2).value(3), u"工事名:2024004.00 次の工事"_qs);
    EXPECT_FALSE(allRows().join(u'\n').contains(u"先月までの工事"_qs));

    // A month in which no project has an invoice prints nothing.
    EXPECT_FALSE(draw(leadingSheet(), batch(2024, 202407)));
}

TEST_F(LeadingSheetTest, ARealPdf)
{
    ASSERT_TRUE(draw(leadingSheet(), batch()));
    const QString text = pdfText(QStringLiteral("leading.pdf"));
    EXPECT_TRUE(text.contains(u"2024/05月実行予算先行管理表(消費税抜き)"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QRegularExpression(u"1\\s+仮設工事\\s+1,500,000\\s+1,200,000\\s+700,000\\s+600,000\\s+530,000\\s+30,000"_qs)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"収支差額(a-b+c):___________________"_qs)) << text.toStdString();
    savePng(QStringLiteral("leading_sheet"));
}

}  // namespace
