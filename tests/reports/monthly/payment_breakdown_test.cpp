// 工事別支払内訳明細 on its page document: a row per line in project,
// vendor, date and line order, the cells, lines without a project or vendor
// code, project totals, 45 lines a B4 page, and one real PDF.
#include "reports/monthly/payment_breakdown.h"

#include "month_data.h"

using namespace reports;
using namespace reports::monthly;

namespace {

class PaymentBreakdownTest : public testing_support::MonthData {
protected:
    void SetUp() override
    {
        MonthData::SetUp();
        exec(QStringLiteral(
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '相沢'), (2, '井上');"
            "INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (2024001.5, '駅前ビル'), (2024002, '市民会館');"
            "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (0, '未設定'), (12, '仮設工事'), (2345, '電気')"));
    }
    void detail(const QString& ymd, int gyono, const QVariant& project, const QVariant& vendor, const QString& text,
                double qty, double price, double amount, double tax, const QVariant& item, int budget) const
    {
        exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYONO, KOJICD, GYOSCD, NAIYO, Suryo, TANKA, KINGAKU, Tax,"
                            " MITUCD, YOSANCD, HARAIBI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 99)"),
             {ymd, gyono, project, vendor, text, qty, price, amount, tax, item, budget});
    }
    ListRun run(int yyyymmdd = 20240501) { return runPaymentBreakdown(monthOf(yyyymmdd), source(), clock()); }
};

TEST_F(PaymentBreakdownTest, ARowPerLineInAStatedOrderWithProjectTotals)
{
    const QVariant none;
    const QString may = QStringLiteral("2024-05-01");
    detail(may, 2, 2024001.5, 1, "足場 2", 1.5, 1000.4, 1500, 150, 12, 1);
    detail(may, 1, 2024001.5, 1, "足場 1", 0, 0, 200, 20, 123456, 9);
    detail(may, 1, 2024001.5, 2, "配線", 3, 100, 300, 30, 2345, 0);
    detail(may, 1, 2024002.0, 1, "撤去", 1, 100, 100, 10, none, 0);
    detail(may, 2, 2024002.0, 1, "戻し", 1, -100, -100, -10, 0, 0);  // 市民会館 sums to 0: no 【計】
    detail(may, 3, none, none, "不明", 1, 5, 5, 0, 12, 1);           // no project, no vendor
    detail("2024-04-01", 1, 2024001.5, 1, "四月", 1, 1, 9999, 0, 12, 1);

    EXPECT_EQ(run().records, 6);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(rows(0), (QStringList{
                           "2024/05月工事別支払内訳明細|2024.05.31 10:20:30  Page:1",
                           "工事C|工事名|業者C|業者名|支払内訳名|数量|単価|支払金額|消費税|見積科目名|予算",
                           "不明|1.00|5|5|0|  12 仮設工事|注文内",
                           "【計】|5|0",
                           "2024001.50|駅前ビル|1|相沢|足場 1|0.00|0|200|20|3456 |予算外",
                           "2024001.50|駅前ビル|1|相沢|足場 2|1.50|1,000|1,500|150|  12 仮設工事|注文内",
                           "2024001.50|駅前ビル|2|井上|配線|3.00|100|300|30|2345 電気",
                           "【計】|2,000|200",
                           "2024002.00|市民会館|1|相沢|撤去|1.00|100|100|10|     未設定",
                           "2024002.00|市民会館|1|相沢|戻し|1.00|-100|-100|-10|     未設定",
                           "【総計】|2,005|200",
                       }))
        << dump().toStdString();
}

TEST_F(PaymentBreakdownTest, FortyFiveLinesABFourPage)
{
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 46; ++i)
        d.Execute(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYONO, KOJICD, GYOSCD, KINGAKU, Tax)"
                                 " VALUES ('2024-05-01', ?, 2024002, 1, 10, 1)"),
                  {i});
    d.Execute(QStringLiteral("COMMIT"));
    run();
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(rows(0).size(), 2 + 45);
    EXPECT_EQ(rows(1).value(0), "2024/05月工事別支払内訳明細|2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(rows(1).mid(2).size(), 3);
    EXPECT_EQ(rows(1).last(), "【総計】|460|46");
}

TEST_F(PaymentBreakdownTest, SumsBeyondThirtyTwoBitsAndAnEmptyMonth)
{
    const QString may = QStringLiteral("2024-05-01");
    detail(may, 1, 2024002.0, 1, "大", 1, 0, 2000000000, 200000000, 12, 1);
    detail(may, 2, 2024002.0, 1, "大", 1, 0, 2000000000, 200000000, 12, 1);
    run();
    EXPECT_EQ(rows(0).last(), "【総計】|4,000,000,000|400,000,000");
    documentAsked = false;
    EXPECT_EQ(run(20240601).records, 0);
    EXPECT_FALSE(documentAsked);
}

TEST_F(PaymentBreakdownTest, ARealPdfOnB4Landscape)
{
    detail(QStringLiteral("2024-05-01"), 1, 2024001.5, 1, "足場", 2, 61728, 123456, 12345, 12, 1);
    run();
    const QString out = pdfText(QStringLiteral("breakdown.pdf"));
    for (const char* s :
         {"2024/05月工事別支払内訳明細", "Page:1", "支払内訳名", "駅前ビル", "123,456", "仮設工事", "注文内"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    const QString info = pdfInfo(QStringLiteral("breakdown.pdf"));
    EXPECT_TRUE(info.contains(QStringLiteral("1032 x 729"))) << info.toStdString();  // 364 x 257 mm
}

}  // namespace
