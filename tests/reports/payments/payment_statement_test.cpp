// The payment statement on its page document: the addressee, the summary box
// on page 1 only, 40 project rows a page with the page total, the grand
// total, the vendors left out, the batch's name fallback; one real PDF.
#include "reports/payments/payment_statement.h"

#include "payments_fixture.h"

using namespace reports::payments;

namespace {

class PaymentStatementTest : public payments_test::ReportTest {
protected:
    static void vendor(int code, const QVariant& name, const QVariant& shortName, const QVariant& sihakb = {})
    {
        sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, SIHAKB) VALUES (?, ?, ?, ?)"),
            {code, name, shortName, sihakb});
    }
    static void line(int vendor, double project, double kin, double tax, const char* ymd = "2024-05-01",
                     int payDay = 25)
    {
        sql(QStringLiteral(
                "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, KOJICD, KINGAKU, Tax) VALUES (?, ?, ?, ?, ?, ?)"),
            {QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), vendor, payDay, project, kin, tax});
    }
    static void header(int vendor, double tegata, double anzen, double kaihi2, double tatekae, int payDay = 25)
    {
        sql(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, KAIHI2, TATEKAE)"
                           " VALUES ('2024-05-01', ?, ?, ?, ?, ?, ?)"),
            {vendor, payDay, tegata, anzen, kaihi2, tatekae});
    }
    static void project(double code, const QString& name)
    {
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (?, 2024, ?)"), {code, name});
    }
    bool run(const SelectionRun& r) { return write(paymentStatementReport(), r); }
    // Project rows of a page: the lines that start with a project code.
    QStringList projectRows(int page) const
    {
        QStringList out;
        for (const QString& r : rows(page))
            if (r.size() > 7 && r.at(0).isDigit() && r.contains(u'.'))
                out << r;
        return out;
    }
};

TEST_F(PaymentStatementTest, FortyRowsAPageTheSummaryOnPageOneAndTheTotals)
{
    vendor(1, u"北海建設株式会社"_qs, u"北海"_qs);
    // Written in reverse: the rows still come in project code order.
    for (int i = 41; i >= 1; --i) {
        project(2024000 + i, QStringLiteral("工事%1").arg(i));
        line(1, 2024000 + i, 1000, 100);
    }
    header(1, 10000, 3000, 500, 200);
    ASSERT_TRUE(run(batch()));
    ASSERT_EQ(vp.PageCount(), 2);

    const QStringList p1 = rows(0);
    EXPECT_EQ(p1.value(0), u"2024/05月 支払明細書|Page:1"_qs);
    EXPECT_TRUE(p1.contains(u"(0001)|北海建設株式会社|殿"_qs)) << p1.join(u'\n').toStdString();
    EXPECT_TRUE(p1.contains(u"総支払額|現    金|支払手形|安全会費|立 替 金|会 費 Ⅱ"_qs));
    EXPECT_TRUE(p1.contains(u"45,100|31,400|10,000|3,000|200|500"_qs)) << p1.join(u'\n').toStdString();
    EXPECT_TRUE(p1.contains(u"明           細"_qs));
    const QStringList r1 = projectRows(0);
    ASSERT_EQ(r1.size(), 40);
    EXPECT_EQ(r1.first(), u"2024001.00|工事1|1,000|100|1,100"_qs);
    EXPECT_EQ(r1.last(), u"2024040.00|工事40|1,000|100|1,100"_qs);
    EXPECT_EQ(p1.last(), u"【  1頁計 】|40,000|4,000|44,000"_qs);

    // Page 2: the head again, the labels without amounts, row 41 and both totals.
    const QStringList p2 = rows(1);
    EXPECT_EQ(p2.value(0), u"2024/05月 支払明細書|Page:2"_qs);
    EXPECT_TRUE(p2.contains(u"総支払額|現    金|支払手形|安全会費|立 替 金|会 費 Ⅱ"_qs));
    EXPECT_FALSE(p2.contains(u"45,100|31,400|10,000|3,000|200|500"_qs));
    EXPECT_EQ(projectRows(1), QStringList{u"2024041.00|工事41|1,000|100|1,100"_qs});
    EXPECT_EQ(p2.value(p2.size() - 2), u"【  2頁計 】|1,000|100|1,100"_qs);
    EXPECT_EQ(p2.last(), u"【 総  計 】|41,000|4,100|45,100"_qs);
    savePng(QStringLiteral("h30_statement"), 1);
}

TEST_F(PaymentStatementTest, WhoGetsAStatementInABatch)
{
    vendor(1, QString(), u"南部"_qs);          // no full name: the short one
    vendor(2, u"西部工業"_qs, u"西部"_qs, 1);  // wants none
    vendor(3, u"東部"_qs, QString(), 0);
    vendor(4, u"手形のみ"_qs, QString());  // deductions but no invoice line
    vendor(5, u"差引ゼロ"_qs, QString());  // lines summing to 0 and nothing else
    vendor(6, u"会費のみ"_qs, QString());  // lines summing to 0 and a safety fee
    project(2024001, u"本社"_qs);
    line(1, 2024001, 500, 50, "2024-05-01", 10);
    line(1, 2024001, 700, 70, "2024-05-01", 25);  // two pay days: one project row
    line(2, 2024001, 1000, 100);
    line(3, 2024009, 300, 30);                // a project not on file
    line(3, 2024001, 300, 30, "2024-06-01");  // another month
    header(4, 5000, 0, 0, 0);
    line(5, 2024001, 1000, 0);
    line(5, 2024001, -1000, 0);
    line(6, 2024001, 1000, 0);
    line(6, 2024001, -1000, 0);
    header(6, 0, 3000, 0, 0);
    ASSERT_TRUE(run(batch()));
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_EQ(rowStarting(0, u"(0001)"_qs), u"(0001)|南部|殿"_qs);
    EXPECT_EQ(projectRows(0), QStringList{u"2024001.00|本社|1,200|120|1,320"_qs});
    EXPECT_TRUE(rows(0).contains(u"1,320|1,320|0|0|0|0"_qs));  // no header: cash is all of it
    EXPECT_EQ(rows(1).value(0), u"2024/05月 支払明細書|Page:1"_qs);
    EXPECT_EQ(rowStarting(1, u"(0003)"_qs), u"(0003)|東部|殿"_qs);
    EXPECT_EQ(projectRows(1), QStringList{u"2024009.00|300|30|330"_qs});  // the name cell empty
    EXPECT_EQ(rowStarting(2, u"(0006)"_qs), u"(0006)|会費のみ|殿"_qs);
    EXPECT_TRUE(rows(2).contains(u"0|-3,000|0|3,000|0|0"_qs)) << rows(2).join(u'\n').toStdString();
    // A page of rows summing to 0 has no page total, only the grand total.
    EXPECT_FALSE(rows(2).join(u'\n').contains(u"頁計"_qs));
    EXPECT_EQ(rows(2).last(), u"【 総  計 】|0|0|0"_qs);
}

TEST_F(PaymentStatementTest, AnIndividualRunInGridOrder)
{
    vendor(1, u"一番"_qs, u"一"_qs);
    vendor(2, QString(), u"二"_qs);
    vendor(3, u"三番"_qs, u"三"_qs, 1);
    project(2024001, u"本社"_qs);
    for (int v = 1; v <= 3; ++v)
        line(v, 2024001, 100 * v, 10 * v);
    ASSERT_TRUE(run(individual({2, 3, 1})));
    ASSERT_EQ(vp.PageCount(), 2);
    // No fallback to the short name here; the vendor that wants none is skipped.
    EXPECT_EQ(rowStarting(0, u"(0002)"_qs), u"(0002)|殿"_qs);
    EXPECT_EQ(rowStarting(1, u"(0001)"_qs), u"(0001)|一番|殿"_qs);

    EXPECT_FALSE(run(individual({3})));
    EXPECT_FALSE(run(individual({})));
}

TEST_F(PaymentStatementTest, ARealPdf)
{
    vendor(12, u"北海建設株式会社"_qs, u"北海"_qs);
    project(1234.5, u"駅前ビル"_qs);
    line(12, 1234.5, 123456, 12345);
    ASSERT_TRUE(run(batch()));
    const QString out = pdfText(QStringLiteral("statement.pdf"));
    for (const char* s : {"2024/05月 支払明細書", "Page:1", "(0012)", "北海建設株式会社", "殿", "総支払額", "135,801",
                          "1234.50", "駅前ビル", "123,456", "12,345", "【 1頁計 】", "【 総 計 】"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
}

}  // namespace
