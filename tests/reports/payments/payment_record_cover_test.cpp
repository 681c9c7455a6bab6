// The payment record cover on its page document: 完成区分 against the
// month, the prices per tsubo, the three payment lines, the batch's gate
// and the individual run that prints every project found; one real PDF.
#include "reports/payments/payment_record_cover.h"

#include "payments_fixture.h"

using namespace reports::payments;

namespace {

// The base fixture supplies the data folder, the runs and the page reading; this class adds the
// rows a cover needs. Customer K01 and employee T1 are written on each project, but their names
// print only in a test that also puts in their master rows.
class PaymentRecordCoverTest : public payments_test::ReportTest {
protected:
    // With `kanseiym` left out the completion month is stored as null, which the cover prints as
    // 未完成.
    static void project(double code, const QString& name, const QVariant& kanseiym = {}, int year = 2024,
                        double area = 0, double contract = 0, double tax = 0, double budget = 0)
    {
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KANSEIYM, MENSEKI, KINGAKU, Tax, ZIKKOKIN,"
                           " KKYACD, TANTOCD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'K01', 'T1')"),
            {code, year, name, kanseiym, area, contract, tax, budget});
    }
    static void line(double project, const char* ymd, double kin, double tax, double advance = 0)
    {
        sql(QStringLiteral(
                "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, KINGAKU, Tax, TATEKAE) VALUES (?, 1, ?, ?, ?, ?)"),
            {QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), project, kin, tax, advance});
    }
    static void deposit(double project, const char* ymd, double kin)
    {
        sql(QStringLiteral("INSERT INTO NYUK_HYO (YMD, KOJICD, KINGAKU) VALUES (?, ?, ?)"),
            {QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), project, kin});
    }
    // batch() and individual() start out with May 2024, so the tests pass their runs through here
    // to move the month and leave the year and codes alone.
    static SelectionRun april(SelectionRun run)
    {
        run.month = reports::monthOf(20240401);
        return run;
    }
    bool run(const SelectionRun& r) { return write(paymentRecordCoverReport(), r); }
    // The project table's body row of a page.
    QString projectRow(int page) const { return rowStarting(page, u"2024|"_qs); }
};

TEST_F(PaymentRecordCoverTest, PricesPerTsuboAreExact)
{
    // The price is amount / area × 3.3, rounded with halves going up: 500 / 100 × 3.3 = 16.5 gives
    // 17, and -16.5 gives -16, not -17. 3.3 has no exact binary form, so the halves are where an
    // inexact result could be one yen off. An area of zero or less gives 0 instead of a division.
    const struct {
        double amount, area;
        qint64 price;
    } cases[] = {
        {500, 100, 17},                           // 16.5: the half goes up
        {1500, 300, 17},                          // 16.5 again
        {-500, 100, -16},                         // -16.5 rounds up too
        {33000000, 100, 1089000}, {165, 10, 54},  // 54.45
        {1005, 100.5, 33},        {1000, 0, 0},  {1000, -5, 0}, {0, 100, 0}, {1234567, 123.45, 33002},  // 33001.8...
    };
    for (const auto& c : cases)
        EXPECT_EQ(tsuboPrice(c.amount, c.area), c.price) << c.amount << " over " << c.area;
}

TEST_F(PaymentRecordCoverTest, CompletionAgainstTheMonthAndAPageForEveryProjectFound)
{
    // March and April count as complete in an April run, so the run's own month is included; May
    // and a missing month do not.
    project(2024001, u"三月完成"_qs, QDate(2024, 3, 1));
    project(2024002, u"四月完成"_qs, QDate(2024, 4, 1));
    project(2024003, u"五月完成"_qs, QDate(2024, 5, 1));
    project(2024004, u"工事中"_qs);
    project(2023001, u"昨年度"_qs, {}, 2023);
    // Individual: grid order, no invoice line needed, another year's code left out.
    ASSERT_TRUE(run(april(individual({2024004, 2023001, 2024001, 2024002, 2024003}))));
    ASSERT_EQ(vp.PageCount(), 4);
    // Both arrays follow the order of the codes passed to individual(), with 2023001 taken out,
    // not the order of the inserts.
    const QString completion[] = {u"未完成"_qs, u"完　成"_qs, u"完　成"_qs, u"未完成"_qs};
    const QString names[] = {u"工事中"_qs, u"三月完成"_qs, u"四月完成"_qs, u"五月完成"_qs};
    for (int page = 0; page < 4; ++page) {
        // The year cell with its separator, "2024|", picks out the project row; the title begins
        // "2024/04" and so is not mistaken for it.
        const QString row = projectRow(page);
        EXPECT_TRUE(row.contains(completion[page] + u"   |"_qs + names[page])) << page << ": " << row.toStdString();
        // The title shares its line with the employee, as the flow puts them.
        EXPECT_TRUE(rows(page).contains(u"2024/04月支払調書|担当者:     "_qs)) << rows(page).join(u'\n').toStdString();
    }
    // With only another year's code chosen no page is left, and the run reports that it drew
    // nothing.
    EXPECT_FALSE(run(april(individual({2023001}))));
}

TEST_F(PaymentRecordCoverTest, TheMoneyTableAndTheProjectLine)
{
    sql(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('K01', '駅前商事')"));
    sql(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田')"));
    // An update, not an insert, so it relies on the data folder already holding the CONS_MST row.
    // Only the three stamps set here appear as cells.
    sql(QStringLiteral("UPDATE CONS_MST SET STAMP1 = '社長', STAMP2 = '専務', STAMP8 = '担当'"));
    project(2024001, u"駅前ビル"_qs, {}, 2024, 100, 10000000, 1000000, 8000000);
    line(2024001, "2024-03-01", 1000000, 100000);
    line(2024001, "2024-04-01", 2000000, 200000, 30000);
    line(2024001, "2024-05-01", 5000000, 500000);  // after the month: not read
    deposit(2024001, "2024-03-01", 1000000);
    // Deposits have no month limit, unlike the invoice lines: 1,000,000 + 234,567 = 1,234,567 even
    // though the run is for April.
    deposit(2024001, "2024-06-01", 234567);  // after the month: counted
    ASSERT_TRUE(run(april(batch())));
    ASSERT_EQ(vp.PageCount(), 1);
    const QStringList r = rows(0);
    const QString all = r.join(u'\n');
    EXPECT_TRUE(all.contains(u"2024年度"_qs));
    EXPECT_TRUE(all.contains(u"担当者:山田"_qs)) << all.toStdString();
    EXPECT_TRUE(r.contains(u"社長|専務|担当"_qs)) << all.toStdString();
    // 3,000,000 paid to date over 100 m²: 99,000; the contract 330,000.
    EXPECT_EQ(projectRow(0), u"2024|2024001.00|未完成   |駅前ビル|駅前商事|100.0|99,000|330,000"_qs);
    // March gives the 1,000,000 before the month, April the 2,000,000 in it, together 3,000,000;
    // the 5,000,000 after that equals the 8,000,000 budget less those 3,000,000. The deposit
    // stands after one blank, right-aligned in 14 places, so its nine characters leave five more
    // blanks.
    EXPECT_TRUE(r.contains(u"10,000,000|8,000,000|税抜|1,000,000|2,000,000|3,000,000|5,000,000|入金      1,234,567"_qs))
        << all.toStdString();
    EXPECT_TRUE(r.contains(u"1,000,000|消費税|100,000|200,000|300,000"_qs)) << all.toStdString();
    // Each figure is the sum of the two rows above it, as 10,000,000 + 1,000,000 = 11,000,000. The
    // last cell is April's advance of 30,000, which is not part of the 3,300,000.
    EXPECT_TRUE(r.contains(u"11,000,000|(税込)|1,100,000|2,200,000|3,300,000|30,000"_qs)) << all.toStdString();
    for (const char* s : {"検討欄", "通信欄", "工務部の変更修正後、監査捺印お願い致します。"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(s))) << s;
    // The picture has to be taken before the next run, which resets the document.
    savePng(QStringLiteral("h30_cover"), 1);

    // The individual run prints the deposits unpadded.
    ASSERT_TRUE(run(april(individual({2024001}))));
    EXPECT_TRUE(rows(0).join(u'\n').contains(u"入金 1,234,567"_qs));
}

TEST_F(PaymentRecordCoverTest, TheBatchSkipsProjectsWithNothingInTheMonth)
{
    project(2024001, u"先月のみ"_qs);
    project(2024002, u"立替のみ"_qs);
    project(2024003, u"相殺"_qs);
    project(2024004, u"今月"_qs);
    project(2023001, u"昨年度"_qs, {}, 2023);
    // What counts is the month's sums, not whether lines exist. An advance of 500 alone earns a
    // page, while 100,000 and -100,000 cancel out and the project is skipped.
    line(2024001, "2024-03-01", 1000, 100);
    line(2024002, "2024-04-01", 0, 0, 500);
    line(2024003, "2024-04-01", 100000, 0);
    line(2024003, "2024-04-01", -100000, 0);
    line(2024004, "2024-04-01", 100, 10);
    line(2023001, "2024-04-01", 100, 10);
    ASSERT_TRUE(run(april(batch())));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_TRUE(projectRow(0).contains(u"立替のみ"_qs));
    EXPECT_TRUE(projectRow(1).contains(u"今月"_qs));
    // Batch remark with no deposit: thirteen blanks, then 0.
    EXPECT_TRUE(rows(1).join(u'\n').contains(u"入金              0"_qs)) << rows(1).join(u'\n').toStdString();
    // No project belongs to 2022, so the batch has nothing to print.
    EXPECT_FALSE(run(april(batch(2022))));
}

TEST_F(PaymentRecordCoverTest, ARealPdf)
{
    // A project code may have a fraction; 1234.5 must print as 1234.50. The amount with tax is
    // 123,456 + 12,345 = 135,801.
    project(1234.5, u"駅前ビル"_qs, {}, 2024, 100, 500);
    line(1234.5, "2024-04-01", 123456, 12345);
    ASSERT_TRUE(run(april(batch())));
    const QString out = pdfText(QStringLiteral("cover.pdf"));
    for (const char* s :
         {"2024/04月支払調書", "1234.50", "駅前ビル", "123,456", "12,345", "135,801", "検討欄", "通信欄"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    EXPECT_EQ(vp.PageCount(), 1);
}

}  // namespace
