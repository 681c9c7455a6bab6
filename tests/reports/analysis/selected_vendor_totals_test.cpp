// The selected-vendor totals on their page document (one row per vendor,
// project and account, the lines left out, 【計】 and 【総計】, 45 rows a
// page) and the run from the screen that finds nothing to draw.
#include "reports/analysis/selected_vendor_totals.h"

#include "reports/analysis/range_fixture.h"

using namespace reports::analysis;
using namespace reports_test;
using testing_support::pageRows;

namespace {

const QDateTime kStart(QDate(2005, 7, 3), QTime(9, 5, 7));
const QString kHeadEnd = QStringLiteral("総支払額");

class VendorTotalsTest : public analysis_test::RangeReportTest {
protected:
    void SetUp() override
    {
        RangeReportTest::SetUp();
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM) VALUES (101, 2005, 1, '一号'), (102, 2005, 90, "
            u"'管理'),"
            " (103, 2004, 1, '去年'), (104, 2005, 2, '二号'), (105, 2005, NULL, '工種なし')"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '相沢'), (2, '二工'), (3, '三栄')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (10, '材料'), (20, '外注')"_qs);
        line(1, 101, "2005-04-01", 10, 1000, 100);
        line(1, 101, "2005-05-01", 10, 2000, 200);
        line(1, 101, "2004-12-01", 10, 500, 50);  // before the fiscal year, of its project
        line(1, 101, "2005-07-01", 10, 9999, 0);  // after the month
        line(1, 102, "2005-04-01", 10, 7777, 0);  // work type 90
        line(1, 103, "2005-04-01", 10, 8888, 0);  // another year
        line(1, 109, "2005-04-01", 10, 6666, 0);  // no such project
        line(1, 104, "2005-04-01", 20, 0, 80);
        line(1, 104, "2005-04-01", 10, 100, 10);
        line(1, 104, "2005-05-01", 10, -100, -10);
        line(2, 101, "2005-04-01", 10, 100, 10);
        line(2, 104, "2005-04-01", 10, -100, -10);
        line(3, 101, "2005-04-01", 10, 5, 0);
    }
    void line(int vendor, double project, const char* ymd, int account, double amount, double tax)
    {
        sql(u"INSERT INTO SEIK_HYO (GYOSCD, KOJICD, YMD, HARAIBI, GYONO, ZAIMCD, KINGAKU, Tax)"
            " VALUES (?, ?, ?, 10, 1, ?, ?, ?)"_qs,
            {vendor, project, QString::fromLatin1(ymd), account, amount, tax});
    }
    bool write(const QList<double>& vendors, int year = 2005)
    {
        return ended(writeVendorTotals(vp, {year, QDate(2005, 6, 1), vendors}, kStart));
    }
    QStringList body(int page) const { return RangeReportTest::body(page, kHeadEnd); }
};

TEST_F(VendorTotalsTest, OneRowPerVendorProjectAndAccountOfTheListedVendors)
{
    ASSERT_TRUE(write({1, 2, 1}));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2005年度 2005/06月まで 指定業者支払集計|2005.07.03 09:05:07  Page:1"_qs);
    // Months up to June of the year's projects in one row; a group of tax
    // alone is drawn, one of nothing is not; vendor 2 nets to nothing and
    // has no 【計】.
    const QStringList rows = body(0);
    ASSERT_EQ(rows.size(), 6) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows[0], u"1|相沢|101.00|一号|10|材料|3,500|350|3,850"_qs);
    EXPECT_EQ(rows[1], u"1|相沢|104.00|二号|20|外注|0|80|80"_qs);
    EXPECT_EQ(rows[2].trimmed(), u"【計】|3,500|430|3,930"_qs);
    EXPECT_EQ(rows[3], u"2|二工|101.00|一号|10|材料|100|10|110"_qs);
    EXPECT_EQ(rows[4], u"2|二工|104.00|二号|10|材料|-100|-10|-110"_qs);
    EXPECT_EQ(rows[5].trimmed(), u"【総計】|3,500|430|3,930"_qs);
    // A picture of the page, to look at.
    const QString pdf = testing_support::testFile(u"KJP0280.pdf"_qs);
    ASSERT_TRUE(vp.writePdf(pdf));
    testing_support::pdfPictures(pdf, testing_support::testFile(u"KJP0280_page"_qs));
}

TEST_F(VendorTotalsTest, FortyFiveRowsAPageAndATotalAfterTheLastStaysOnIt)
{
    const struct {
        const char* name;
        int first, second;      // groups of vendor 5, then of vendor 6
        std::vector<int> rows;  // rows under each page's heads
        QString pageTwo;        // the first row of page 2
    } cases[] = {
        {"45 rows and the closing ones", 45, 0, {47}, {}},
        {"a 46th row opens page 2", 46, 0, {45, 3}, u"5|101.00|一号|45|100"_qs},
        {"a vendor's total after the 45th row", 45, 1, {46, 3}, u"6|101.00|一号|0|100"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(u"DELETE FROM SEIK_HYO"_qs);
        for (int i = 0; i < c.first; ++i)
            line(5, 101, "2005-04-01", i, 100, 10);
        for (int i = 0; i < c.second; ++i)
            line(6, 101, "2005-04-01", i, 100, 10);
        ASSERT_TRUE(write({5, 6}));
        ASSERT_EQ(vp.PageCount(), int(c.rows.size()));
        for (int p = 0; p < vp.PageCount(); ++p) {
            EXPECT_EQ(body(p).size(), c.rows[size_t(p)]) << p;
            EXPECT_TRUE(pageRows(vp, p).value(0).endsWith(QStringLiteral("Page:%1").arg(p + 1)));
        }
        if (!c.pageTwo.isEmpty())
            EXPECT_TRUE(body(1).value(0).startsWith(c.pageTwo)) << body(1).value(0).toStdString();
        EXPECT_TRUE(body(vp.PageCount() - 1).last().contains(u"【総計】"_qs));
    }
}

TEST_F(VendorTotalsTest, NothingToDrawIsMsg0070AndNoDocument)
{
    QPointer<reports::ReportScreen> s = open(kjp0280());
    yearBox(s.data())->setValue(2004);
    monthBox(s.data())->setText(u"2005/06"_qs);
    EXPECT_TRUE(run(s.data(), {u"3"_qs}).empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_EQ(shell::PRN0000::loaded() ? shell::PRN0000::loaded()->vsPrinter().PageCount() : 0, 0);

    yearBox(s.data())->setValue(2005);
    const auto seen = run(s.data());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].caption.startsWith(u"指定業者支払集計"_qs));
    EXPECT_TRUE(seen[0].pages[0].contains(u"3|三栄|101.00|一号|10|材料|5|0|5"_qs))
        << seen[0].pages[0].join(u'\n').toStdString();
    delete s.data();
}

}  // namespace
