// 払日別支払計画表 on its page document: lines and headers each counted once
// by pay day, a header without a pay day, a vendor without a header, pay
// days 0 and 99, a pay day past the table, totals against the tables
// themselves, a month with nothing, and one real PDF.
#include "reports/monthly/payment_plan.h"

#include "month_data.h"

using namespace reports;
using namespace reports::monthly;

namespace {

class PaymentPlanTest : public testing_support::MonthData {
protected:
    ListRun run(int yyyymmdd = 20240501) { return runPaymentPlan(monthOf(yyyymmdd), source(), clock()); }

    // The total row as the tables themselves give it, less what `except`
    // selects from the month's lines.
    QString totalFromTables(const QString& except = QStringLiteral("0")) const
    {
        const db::Params may{QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01")};
        auto sum = [&](const QString& expr, const QString& table, const QString& where) {
            return qint64(
                scalar(QStringLiteral("SELECT ifnull(Sum(%1), 0) FROM %2 WHERE YMD >= ? AND YMD < ? AND NOT (%3)")
                           .arg(expr, table, where),
                       may)
                    .toDouble());
        };
        const qint64 amount = sum("KINGAKU", "SEIK_HYO", except), tax = sum("Tax", "SEIK_HYO", except);
        const qint64 bills = sum("TEGATA", "SIHA_HYO", "0"), safety = sum("ANZEN", "SIHA_HYO", "0");
        const qint64 fee2 = sum("KAIHI2", "SIHA_HYO", "0"), advances = sum("TATEKAE", "SIHA_HYO", "0");
        return QStringList{"計",
                           amountText(amount),
                           amountText(tax),
                           amountText(amount + tax),
                           amountText(safety),
                           amountText(fee2),
                           amountText(advances),
                           amountText(amount + tax - bills - safety - fee2 - advances),
                           amountText(bills)}
            .join(u'|');
    }
};

TEST_F(PaymentPlanTest, EachLineAndHeaderCountedOnceOnItsPayDay)
{
    fillMay();
    const ListRun r = run();
    EXPECT_GT(r.records, 0);
    EXPECT_TRUE(r.notes.isEmpty());
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(rows(0), (QStringList{
                           "2024/05月払日別支払計画表|2024.05.31 10:20:30  Page:1",
                           "払日|金額|消費税|総支払額|安全会費|会費Ⅱ|立替|現金|手形",
                           "10|3,000|300|3,300|10|0|0|2,990|300",
                           "25|500|50|550|5|0|0|545|0",
                           // vendor 3 without a header, 4's pay day 0 and its header
                           // without one, 2's header without lines, 6 no longer on file
                           "末|1,100|110|1,210|5,020|100|50|-24,960|21,000",
                           "計|4,600|460|5,060|5,035|100|50|-21,425|21,300",
                       }))
        << dump().toStdString();
    EXPECT_EQ(rows(0).last(), totalFromTables());
}

TEST_F(PaymentPlanTest, AHeaderWithoutPayDayFollowsTheVendorsLinesOrItsMasterPayDay)
{
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM, HARAIBI) VALUES (7, '七', 20), (8, '八', NULL)"));
    const QString may = QStringLiteral("2024-05-01");
    // Vendor 7: lines on the 5th and the 20th, one header without a pay
    // day: its deductions go to the vendor's own 20th.
    line(may, 7, 5, 1000, 0);
    line(may, 7, 20, 2000, 0);
    header(may, {7, QVariant(), 0, 70, 0, 0});
    // Vendor 8: a header without a pay day and no lines; no master pay day
    // either: the month end.
    line(may, 3, 99, 10, 0);
    header(may, {8, QVariant(), 0, 80, 0, 0});
    run();
    const QStringList page = rows(0);
    EXPECT_EQ(page.mid(2), (QStringList{"5|1,000|0|1,000|0|0|0|1,000|0", "20|2,000|0|2,000|70|0|0|1,930|0",
                                        "末|10|0|10|80|0|0|-70|0", "計|3,010|0|3,010|150|0|0|2,860|0"}))
        << dump().toStdString();
}

TEST_F(PaymentPlanTest, APayDayPastTheTableIsReportedAndLeftOut)
{
    fillMay();
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (9, '九')"));
    const QString may = QStringLiteral("2024-05-01");
    line(may, 9, 120, 5000, 500);
    line(may, 9, -3, 6000, 600);
    const ListRun r = run();
    ASSERT_EQ(r.notes.size(), 2) << r.notes.join('\n').toStdString();
    EXPECT_TRUE(r.notes[0].contains("業者 9") && r.notes[0].contains("払日 -3")) << r.notes[0].toStdString();
    EXPECT_TRUE(r.notes[1].contains("払日 120"));
    EXPECT_EQ(rows(0).last(), totalFromTables(QStringLiteral("HARAIBI NOT BETWEEN 0 AND 99")));
    EXPECT_EQ(rows(0).last(), "計|4,600|460|5,060|5,035|100|50|-21,425|21,300");
}

TEST_F(PaymentPlanTest, DeductionsOfAPayDayWithoutAmountReachOnlyTheTotal)
{
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '一')"));
    header(QStringLiteral("2024-05-01"), {1, 15, 0, 1500, 0, 0});
    EXPECT_EQ(run().records, 1);  // a header alone is a plan
    EXPECT_EQ(rows(0).mid(2), (QStringList{"計|0|0|0|1,500|0|0|-1,500|0"}));
}

TEST_F(PaymentPlanTest, SumsBeyondThirtyTwoBits)
{
    line(QStringLiteral("2024-05-01"), 1, 10, 1500000000, 150000000);
    line(QStringLiteral("2024-05-01"), 2, 10, 1500000000, 150000000);
    run();
    EXPECT_EQ(rows(0).value(2), "10|3,000,000,000|300,000,000|3,300,000,000|0|0|0|3,300,000,000|0");
}

TEST_F(PaymentPlanTest, AMonthWithNeitherLinesNorHeadersAsksForNoDocument)
{
    fillMay();
    EXPECT_EQ(run(20240601).records, 0);
    EXPECT_FALSE(documentAsked);
}

TEST_F(PaymentPlanTest, ARealPdf)
{
    fillMay();
    run();
    const QString out = pdfText(QStringLiteral("plan.pdf"));
    for (const char* s : {"2024/05月払日別支払計画表", "Page:1", "払日", "総支払額", "末", "-24,960", "-21,425"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    EXPECT_TRUE(pdfInfo(QStringLiteral("plan.pdf")).contains(QStringLiteral("842 x 595")));
}

}  // namespace
