// 支払手形集計 on its page document: the range edges, 【日計】 only after a
// date with more than one bill, negative and cancelling bills, vendors not on
// file, 35 lines a portrait page, sums beyond 32 bits, and one real PDF.
#include "reports/monthly/bills_payable.h"

#include "month_data.h"

using namespace reports;
using namespace reports::monthly;

namespace {

class BillsPayableTest : public testing_support::MonthData {
protected:
    void SetUp() override
    {
        MonthData::SetUp();
        exec(QStringLiteral(
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME) VALUES (1, '相沢建設'), (2, ' 井上工業'), (3, NULL)"));
    }
    void bill(const QString& month, int vendor, int payDay, double amount, const QVariant& settled) const
    {
        header(month, {vendor, payDay, amount, 0, 0, 0, settled, 1});
    }
    ListRun run(const QDate& from = QDate(2024, 5, 1), const QDate& to = QDate(2024, 10, 31))
    {
        return runBillsPayable(from, to, source(), clock());
    }
};

TEST_F(BillsPayableTest, DayTotalsOnlyAfterADateWithMoreThanOneBill)
{
    bill("2024-03-01", 1, 10, 99, "2024-04-30");     // the day before the range
    bill("2024-04-01", 1, 10, 10000, "2024-05-01");  // the first day
    bill("2024-04-01", 2, 25, 30000, "2024-06-10");
    bill("2024-05-01", 1, 10, -30000, "2024-06-10");  // cancels out: 【日計】 0 still
    bill("2024-05-01", 3, 10, 5000, "2024-07-01");    // no full name
    bill("2024-05-01", 2, 99, 0, "2024-07-01");       // no bill: not listed
    bill("2024-05-01", 9, 10, 7000, "2024-07-01");    // vendor no longer on file
    bill("2024-06-01", 1, 10, 2000, "2024-10-31");    // the last day
    bill("2024-06-01", 2, 10, 3000, "2024-10-31");
    bill("2024-06-01", 1, 25, 8000, "2024-11-01");  // the day after
    bill("2024-06-01", 2, 25, 8000, QVariant());    // no settlement date

    EXPECT_EQ(run().records, 6);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
    EXPECT_EQ(rows(0), (QStringList{
                           "支払手形集計  2024/05/01～2024/10/31",
                           "2024.05.31 10:20:30  Page:1",
                           "手形決済日|手形支払額|備考",
                           "2024/05/01|10,000|2024/04  相沢建設",
                           "2024/06/10|30,000|2024/04   井上工業",
                           "2024/06/10|-30,000|2024/05  相沢建設",
                           "【日計】|0",
                           "2024/07/01|5,000|2024/05  ",
                           "2024/10/31|2,000|2024/06  相沢建設",
                           "2024/10/31|3,000|2024/06   井上工業",
                           "【日計】|5,000",
                           "【合計】|20,000",
                       }))
        << dump().toStdString();
}

TEST_F(BillsPayableTest, ThirtyFiveLinesAPageAndTheDayRowAfterThePageTest)
{
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    // 33 dates of one bill, then two bills on the 34th date fill the page:
    // its 【日計】 opens the next page, after the page test of the next
    // date's bill.
    for (int i = 0; i < 33; ++i)
        d.Execute(
            QStringLiteral(
                "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI) VALUES ('2024-05-01', 1, ?, 100, ?)"),
            {i, QDate(2024, 6, 1).addDays(i)});
    for (int payDay : {50, 51})
        d.Execute(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI) VALUES ('2024-05-01', "
                                 "1, ?, 100, '2024-08-01')"),
                  {payDay});
    d.Execute(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI) VALUES ('2024-05-01', 1, "
                             "60, 100, '2024-08-02')"));
    d.Execute(QStringLiteral("COMMIT"));
    run();
    ASSERT_EQ(vp.PageCount(), 2) << dump().toStdString();
    EXPECT_EQ(rows(0).size(), 3 + 35);
    EXPECT_EQ(rows(0).last(), "2024/08/01|100|2024/05  相沢建設");
    EXPECT_EQ(rows(1).value(1), "2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(rows(1).mid(3), (QStringList{"【日計】|200", "2024/08/02|100|2024/05  相沢建設", "【合計】|3,600"}));
}

TEST_F(BillsPayableTest, TheGrandSumBeyondThirtyTwoBitsAndAnEmptyRange)
{
    bill("2024-05-01", 1, 10, 2000000000, "2024-06-01");
    bill("2024-05-01", 1, 25, 2000000000, "2024-06-02");
    run();
    EXPECT_EQ(rows(0).last(), "【合計】|4,000,000,000");
    documentAsked = false;
    EXPECT_EQ(run(QDate(2024, 6, 3), QDate(2024, 6, 30)).records, 0);
    EXPECT_EQ(run(QDate(2024, 6, 2), QDate(2024, 6, 1)).records, 0);  // the end before the start
    EXPECT_EQ(run(QDate(), QDate(2024, 6, 30)).records, 0);           // never every bill
    EXPECT_FALSE(documentAsked);
}

TEST_F(BillsPayableTest, ARealPdfOnA4Portrait)
{
    bill("2024-05-01", 1, 10, 123456, "2024-06-01");
    run();
    const QString out = pdfText(QStringLiteral("bills.pdf"));
    for (const char* s :
         {"支払手形集計", "2024/05/01", "2024/10/31", "Page:1", "手形決済日", "123,456", "相沢建設", "【合計】"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    EXPECT_TRUE(pdfInfo(QStringLiteral("bills.pdf")).contains(QStringLiteral("595 x 842")));
}

}  // namespace
