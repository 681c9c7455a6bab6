// The per-project payment ledger on its page document (the header line,
// the account columns, pay days, pages per project and per 45 rows, the
// month subtotals and project totals), KMEISAI.CSV byte for byte, the run
// from its screen with a file that cannot be made, and one real PDF.
#include "reports/analysis/project_payment_ledger.h"

#include "reports/analysis/range_fixture.h"

#include <QDir>
#include <QRegularExpression>

using namespace reports::analysis;
using namespace reports_test;
using testing_support::pageRows;

namespace {

// One-digit month, day, hour, minute and second, so the page head shows whether each is padded to
// two digits: 2005.06.03 09:05:07.
const QDateTime kStart(QDate(2005, 6, 3), QTime(9, 5, 7));
// The last column head of the table, handed to the base class's body() as the text where the head
// stops, so that the rows compared begin with the first detail line.
const QString kHeadEnd = QStringLiteral("総合計");

// Seeds a small ledger of two projects and draws it through write() into the shared page document
// vp. The tests then read vp back through body() for the table rows and headerLine() for the
// project line. The expected pages and totals below depend on the lines seeded here, so a line
// added to SetUp() changes the tests that draw every project.
class ProjectLedgerTest : public analysis_test::RangeReportTest {
protected:
    void SetUp() override
    {
        RangeReportTest::SetUp();
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築'), (90, '一般管理')"_qs);
        // Major accounts 1, 2, 3, 5 and 7 get a column under their name. 6 is missing on purpose,
        // which leaves its head empty, while 4, 12 and the Null code have names that must not turn
        // up as columns.
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費'), (2, '労務費'), (3, '外注費'), (4, '販売費'),"
            " (5, '機械費'), (7, '経費'), (12, '範囲外'), (NULL, '空')"_qs);
        // A payment line names an account, and the account's DAICD picks the column: account 70
        // lands under major 7, 経費. Account 40 belongs to major 4, which has no column.
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (10, '材料', 1), (20, '労務', 2), (30, '外注', 3),"
            " (40, '販管', 4), (70, '旅費', 7)"_qs);
        // Project 101 has every field of the header line filled. 12.5 has a fractional code,
        // quotation marks in its name and Null in the amounts and dates, for the blank header
        // fields and the CSV quoting.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KINGAKU, Tax, KANSEIYM, Startym, Endym) VALUES"
            " (101, 2004, 1, '一号', 1234567, 123456, '2005-03-01', '2004-04-01', '2005-03-31'),"
            " (12.5, 2005, 90, '小数\"棟\"', NULL, NULL, NULL, NULL, NULL)"_qs);
        // The blank after 相沢 is deliberate: the printed rows drop it, KMEISAI.CSV keeps it.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '相沢 '), (2, '\"二\"工')"_qs);
        // The lines are stored out of pay-day order, so the expected order can come only from the
        // ledger's own sorting. Pay day 0 stands for the month's end and prints as 末.
        line(101, "2005-04-01", 1, 0, 1, u"末払い"_qs, 10, 10000, 1000);
        line(101, "2005-04-01", 2, 31, 1, u"月末前"_qs, 30, 5000, 500);
        // Account 40 has no column, so this line is missing from the rows, the totals and the
        // file. If it slipped in, the April amount would be 18,999 instead of 18,000.
        line(101, "2005-04-01", 1, 10, 2, u"販管費"_qs, 40, 999, 99);
        // A Null tax counts as 0: the line totals 3,000 and the file shows 0 for its tax.
        line(101, "2005-04-01", 2, 25, 2, u"税なし"_qs, 20, 3000, QVariant());
        line(101, "2005-05-01", 1, 10, 1, u"五月"_qs, 70, -500, -50);
        line(12.5, "2005-04-01", 2, 10, 3, u"小数の明細"_qs, 10, 700, 70);
    }
    // Project, vendor, pay day and tax are variants so that a test can store Null or a text where
    // a number is usual. The date is stored exactly as written, blanks and time included, which
    // the sorting tests rely on.
    void line(const QVariant& project, const char* ymd, const QVariant& vendor, const QVariant& payDay, int no,
              const QString& text, int account, double amount, const QVariant& tax)
    {
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, NAIYO, ZAIMCD, KINGAKU, Tax)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {project, QString::fromLatin1(ymd), vendor, payDay, no, text, account, amount, tax});
    }
    // Without codes every project in the range is drawn, while an empty list selects none; the two
    // must not be confused. The result is false when no line is found. Without a file only the
    // pages are made.
    bool write(const QDate& first, const QDate& last, std::optional<QList<double>> codes = std::nullopt,
               DataFile* file = nullptr)
    {
        return ended(writeProjectLedger(vp, {first, last, codes}, file, kStart));
    }
    QStringList body(int page) const { return RangeReportTest::body(page, kHeadEnd); }
    // The text of the page's project header line.
    QString headerLine(int page) const
    {
        // The header line is drawn as one text, so it can be compared with its padding intact. The
        // first match is returned, or an empty string if the page has none.
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.text.startsWith(u"    工事:"_qs))
                return op.text;
        return QString();
    }
};

TEST_F(ProjectLedgerTest, AProjectUnderItsHeaderLineWithOneAccountColumnFilledPerLine)
{
    // Five lines of project 101 fall in the range and four are printed, since the one of account
    // 40 drops out. With two month subtotals and the project total that makes seven rows.
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), QList<double>{101}));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2005/04月～2005/05月まで 工事別支払明細台帳|2005.06.03 09:05:07  Page:1"_qs);
    // The code is padded to 13 characters before 工事名: 101.00 is followed by seven blanks. The same
    // width holds for the other codes compared below.
    EXPECT_EQ(headerLine(0),
              u"    工事:101.00       工事名:一号  契約金:1,234,567  消費税:123,456          着工:2004/04/01"
              "  完工:2005/03/31    完成月:2005/03    工種:建築"_qs);
    // The heads: the names of the major accounts 1, 2, 3, 5, 6, 7 (6 has none).
    EXPECT_TRUE(pageRows(vp, 0).contains(
        u"年月日|No|支払先|支払内容（備考）|材料費|労務費|外注費|機械費|経費|合計|消費税|総合計"_qs));
    // Pay days in order, the month's end (0) after day 31; account 4 left out;
    // a line without tax totals its amount.
    EXPECT_EQ(body(0), (QStringList{
                           u"05/04/25|2|\"二\"工|税なし|3,000|3,000|0|3,000"_qs,
                           u"05/04/31|2|\"二\"工|月末前|5,000|5,000|500|5,500"_qs,
                           u"05/04/末|1|相沢|末払い|10,000|10,000|1,000|11,000"_qs,
                           u"*  4月小計  *|10,000|3,000|5,000|0|0|0|18,000|1,500|19,500"_qs,
                           u"05/05/10|1|相沢|五月|-500|-500|-50|-550"_qs,
                           u"*  5月小計  *|0|0|0|0|0|-500|-500|-50|-550"_qs,
                           u"*** 合  計 ***|10,000|3,000|5,000|0|0|-500|17,500|1,450|18,950"_qs,
                       }));
    // The amount stands in its account's column: 労務 between the heads 労務費 and 外注費.
    auto xOf = [&](const QString& t, int nth = 0) -> double {
        // The count goes down only on a matching text, because && stops before it otherwise; nth =
        // 0 therefore finds the first match in drawing order. A text not found gives -1, which
        // would pass a "less than" check alone, so each amount is checked against the heads on
        // both sides.
        for (const print::PageOp& op : vp.pageOps(0))
            if (op.text == t && nth-- == 0)
                return op.x;
        return -1.0;
    };
    EXPECT_GT(xOf(u"3,000"_qs), xOf(u"労務費"_qs));
    EXPECT_LT(xOf(u"3,000"_qs), xOf(u"外注費"_qs));
    EXPECT_GE(xOf(u"-500"_qs), xOf(u"経費"_qs));
    EXPECT_LT(xOf(u"-500"_qs), xOf(u"合計"_qs));

    // With the first and last month equal, the title names the one month with 月分 instead of a
    // range.
    write(QDate(2005, 4, 1), QDate(2005, 4, 1), QList<double>{101});
    EXPECT_TRUE(pageRows(vp, 0).value(0).startsWith(u"2005/04月分 工事別支払明細台帳|"_qs));
}

TEST_F(ProjectLedgerTest, EachProjectOpensAPageAndTheNumbersRunOn)
{
    // Listed twice, drawn once; 102 has no line; a line without a project is project 0.
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), QList<double>{101, 12.5, 101, 102}));
    // Project 12.5 comes first although 101 was listed first: pages follow the project code, not
    // the order of the list. The project without lines gets no page.
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_TRUE(pageRows(vp, 0).value(0).endsWith(u"Page:1"_qs));
    EXPECT_TRUE(pageRows(vp, 1).value(0).endsWith(u"Page:2"_qs));
    // Null amounts and dates leave their labels standing with nothing after them, rather than
    // printing 0 or dropping the label.
    EXPECT_TRUE(
        headerLine(0).startsWith(u"    工事:12.50        工事名:小数\"棟\"  契約金:  消費税:          着工:  完工:"_qs))
        << headerLine(0).toStdString();
    EXPECT_TRUE(headerLine(0).endsWith(u"    完成月:    工種:一般管理"_qs));
    EXPECT_TRUE(headerLine(1).startsWith(u"    工事:101.00 "_qs));
    EXPECT_EQ(body(0).value(0), u"05/04/10|2|\"二\"工|小数の明細|700|700|70|770"_qs);

    // No project master row with code 0 exists here, so the page of this line has no code to show.
    // It still sorts as 0, ahead of 12.5, and makes the third page.
    line(QVariant(), "2005-04-01", 1, 10, 9, u"工事なし"_qs, 10, 1, 0);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    ASSERT_EQ(vp.PageCount(), 3);
    // The label takes 7 characters and the next 11 are blank where a code would stand.
    EXPECT_EQ(headerLine(0).left(18), u"    工事:"_qs + QString(11, u' '));
    EXPECT_EQ(body(0).value(0), u"05/04/10|1|相沢|工事なし|1|1|0|1"_qs);
    // Under 指定 an empty cell is no code: nothing of project 0.
    EXPECT_FALSE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), QList<double>{}));
    // A first month after the last finds nothing.
    EXPECT_FALSE(write(QDate(2005, 5, 1), QDate(2005, 4, 1)));
}

// A new page is opened by a detail line that no longer fits, not by the closing rows. 45 lines
// with their subtotal and total stay on one page as 47 rows. When a May line follows 45 April
// lines, the April subtotal is itself the 46th row and moves to page 2 ahead of it.
TEST_F(ProjectLedgerTest, FortyFiveRowsAPageWithTheMonthSubtotalsCounted)
{
    const struct {
        const char* name;
        int april, may;                       // lines of project 200
        std::vector<QStringList> pageStarts;  // the first rows under each page's heads
    } cases[] = {
        {"45 lines", 45, 0, {{u"明細1"_qs}}},
        {"a 46th line opens page 2", 46, 0, {{u"明細1"_qs}, {u"明細46"_qs, u"*  4月小計  *"_qs, u"*** 合  計 ***"_qs}}},
        {"45 April lines, then May",
         45,
         1,
         {{u"明細1"_qs}, {u"*  4月小計  *"_qs, u"明細46"_qs, u"*  5月小計  *"_qs, u"*** 合  計 ***"_qs}}},
    };
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (200, '大口')"_qs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share project 200, so the lines of the previous case must go first. Those of
        // the seeded projects may stay, as the code list leaves them out.
        sql(u"DELETE FROM SEIK_HYO WHERE KOJICD = 200"_qs);
        // The numbering runs on from April into May, so with 45 and 1 lines 明細46 is the May line.
        // The line number also settles the order, the other sort keys being equal within a month.
        for (int i = 1; i <= c.april + c.may; ++i)
            line(200, i <= c.april ? "2005-04-01" : "2005-05-01", 1, 10, i, QStringLiteral("明細%1").arg(i), 10, 100,
                 10);
        ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), QList<double>{200}));
        ASSERT_EQ(vp.PageCount(), int(c.pageStarts.size()));
        for (int p = 0; p < vp.PageCount(); ++p) {
            const QStringList rows = body(p);
            // Every page carries the full head.
            EXPECT_TRUE(pageRows(vp, p).value(0).endsWith(QStringLiteral("Page:%1").arg(p + 1)));
            EXPECT_TRUE(headerLine(p).startsWith(u"    工事:200.00"_qs));
            const QStringList& start = c.pageStarts[size_t(p)];
            // Only the listed first rows are checked, and by a part of their text. A row that is
            // missing reads as an empty string and fails the check instead of running past the
            // end.
            for (qsizetype i = 0; i < start.size(); ++i)
                EXPECT_TRUE(rows.value(i).contains(start[i])) << p << ": " << rows.join(u'\n').toStdString();
        }
        // 45 counted rows on a full page, the closing rows beyond them.
        EXPECT_EQ(body(0).size(), c.pageStarts.size() == 1 ? 47 : 45);
    }
}

// The subtotal breaks on year and month together: May 2004 and May 2005 follow each other
// directly, and comparing the month number alone would merge them into one subtotal of 300. A
// project whose lines sum to 0 still keeps its page, subtotal and total.
TEST_F(ProjectLedgerTest, MonthsOfTwoYearsAndProjectsThatCancelOutKeepTheirRows)
{
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (300, '年跨ぎ'), (400, '相殺')"_qs);
    line(300, "2004-05-01", 1, 10, 1, u"去年"_qs, 10, 100, 10);
    line(300, "2005-05-01", 1, 10, 1, u"今年"_qs, 10, 200, 20);
    line(400, "2005-05-01", 1, 10, 1, u"請求"_qs, 10, 100, 10);
    line(400, "2005-05-01", 1, 10, 2, u"取消"_qs, 10, -100, -10);
    ASSERT_TRUE(write(QDate(2004, 5, 1), QDate(2005, 5, 1), QList<double>{300, 400}));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(body(0), (QStringList{
                           u"04/05/10|1|相沢|去年|100|100|10|110"_qs,
                           u"*  5月小計  *|100|0|0|0|0|0|100|10|110"_qs,
                           u"05/05/10|1|相沢|今年|200|200|20|220"_qs,
                           u"*  5月小計  *|200|0|0|0|0|0|200|20|220"_qs,
                           u"*** 合  計 ***|300|0|0|0|0|0|300|30|330"_qs,
                       }));
    // Skips the two detail lines, 100 and -100, to compare just the closing rows of zeros.
    EXPECT_EQ(body(1).mid(2),
              (QStringList{u"*  5月小計  *|0|0|0|0|0|0|0|0|0"_qs, u"*** 合  計 ***|0|0|0|0|0|0|0|0|0"_qs}));
}

TEST_F(ProjectLedgerTest, KmeisaiCsvByteForByte)
{
    const QString path = folder() + u"KMEISAI.CSV"_qs;
    DataFile file(path);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), std::nullopt, &file));
    // The file is committed before its bytes are read back for the comparison.
    file.commit();
    // The file holds detail lines only, without subtotals. Quotation marks inside a text are not
    // doubled, and the head of major 6 is an empty text. The last column has a blank on both
    // sides, the first giving way to a minus sign: " 770 " but "-550 ".
    const QByteArray expected = cp932::encode(
        u"\"工事CD\",\"工事名\",\"年月日\",\"No\",\"支払先\",\"支払内容（備考）\",\"材料費\",\"労務費\",\"外注費\","
        u"\"機械費\",\"\",\"経費\","
        "\"合計\",\"消費税\",\"総合計\"\r\n"
        "12.5,\"小数\"棟\"\",\"2005/04/10\",2,\"\"二\"工\",\"小数の明細\",700,0,0,0,0,0,700,70, 770 \r\n"
        "101,\"一号\",\"2005/04/25\",2,\"\"二\"工\",\"税なし\",0,3000,0,0,0,0,3000,0, 3000 \r\n"
        "101,\"一号\",\"2005/04/31\",2,\"\"二\"工\",\"月末前\",0,0,5000,0,0,0,5000,500, 5500 \r\n"
        "101,\"一号\",\"2005/04/末\",1,\"相沢 \",\"末払い\",10000,0,0,0,0,0,10000,1000, 11000 \r\n"
        "101,\"一号\",\"2005/05/10\",1,\"相沢 \",\"五月\",0,0,0,0,0,-500,-500,-50,-550 \r\n"_qs);
    EXPECT_EQ(fileBytes(path), expected);
}

// The lines come by their stored project code (none counts as 0), date,
// pay day (the month's end after day 31), vendor, pay day as stored and
// line number, as the engine orders stored values: numbers by value, texts
// after every number by their bytes, Null first; lines equal in all of
// them in the order they were stored. Each run of one project's lines
// opens a page under the header of its first line.
TEST_F(ProjectLedgerTest, LinesByTheirStoredKeysThenInTheOrderStored)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (0, '零号'), (-3, '負号'), ('T1', '文字号')"_qs);
    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (-2, '負業者'), ('V', '文字業者')"_qs);
    // This line, the next one and the last one stored below agree in every sort key, so they must
    // come out in the order they were stored: 1, 2, 20.
    line(101, "2005-04-01", 1, 10, 7, u"同じ一"_qs, 10, 1, 0);
    line(101, "2005-04-01", 1, 10, 7, u"同じ二"_qs, 10, 2, 0);
    line(101, "2005-04-01", 1, 10, 6, u"行番号六"_qs, 10, 3, 0);
    line(101, "2005-04-01", 1, 99, 1, u"九十九日"_qs, 10, 4, 0);
    line(101, "2005-04-01", 1, 0, 1, u"月末"_qs, 10, 5, 0);
    line(101, "2005-04-01", 1, 0, 0, u"月末行零"_qs, 10, 6, 0);
    // A Null pay day sorts ahead of day 10 in spite of the higher vendor code, and prints as a
    // date without a day: 2005/04/.
    line(101, "2005-04-01", 2, QVariant(), 1, u"払日なし"_qs, 10, 7, 0);
    line(101, "2005-04-01", u"V"_qs, 10, 1, u"文字の業者"_qs, 10, 8, 0);
    line(101, "2005-04-01", -2, 10, 1, u"負の業者"_qs, 10, 9, 0);
    // Four ways of storing April 30 that differ only in what follows the day. They sort as texts:
    // the bare date, the one with a trailing blank, the one with a time after a blank, then the
    // one with T. The date ranks above the pay day, so all four follow the month-end lines of
    // April 1.
    line(101, "2005-04-30 23:59:00", 1, 10, 1, u"時刻"_qs, 10, 10, 0);
    line(101, "2005-04-30T10:00", 1, 10, 1, u"T付き"_qs, 10, 11, 0);
    line(101, "2005-04-30 ", 1, 10, 1, u"空白付き"_qs, 10, 12, 0);
    line(101, "2005-04-30", 1, 10, 1, u"日付のみ"_qs, 10, 13, 0);
    // Null ties with 0 as project code, so this line falls between the two lines of project 0:
    // after day 5, and before the other day 10 line, which was stored later. In the file its
    // project name stays empty.
    line(QVariant(), "2005-04-01", 1, 10, 1, u"工事なし"_qs, 10, 14, 0);
    line(0, "2005-04-01", 1, 5, 1, u"零号の五日"_qs, 10, 15, 0);
    line(0, "2005-04-01", 1, 10, 1, u"零号の十日"_qs, 10, 16, 0);
    // The project outranks the date: this May line comes before every April line because -3 is the
    // lowest code.
    line(-3, "2005-05-01", 1, 10, 1, u"負の工事"_qs, 10, 17, 0);
    line(u"T1"_qs, "2005-04-01", 1, 10, 1, u"文字の工事"_qs, 10, 18, 0);
    line(12.5, "2005-05-01", 1, 10, 1, u"小数の工事"_qs, 10, 19, 0);
    line(101.0, "2005-04-01", 1, 10, 7, u"同じ三"_qs, 10, 20, 0);
    const QString path = folder() + u"KMEISAI.CSV"_qs;
    DataFile file(path);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), std::nullopt, &file));
    file.commit();
    // A line of account 10 (材料費) without tax.
    const auto csv = [](const char* project, const char* name, const char* day, const char* vendor,
                        const char* vendorName, const char* text, int amount) {
        // The six texts go in with one call, so a percent sign in one of them would not be taken
        // for a placeholder. The amount then fills %7 in all three places: the 材料費 column, the sum
        // and the total, which are equal as the tax is 0. The fixed blank before the total suits
        // amounts that are not negative. A text vendor code must be passed with its quotation
        // marks.
        return QStringLiteral("%1,\"%2\",\"%3\",%4,\"%5\",\"%6\",%7,0,0,0,0,0,%7,0, %7 \r\n")
            .arg(QString::fromLatin1(project), QString::fromUtf8(name), QString::fromUtf8(day),
                 QString::fromLatin1(vendor), QString::fromUtf8(vendorName), QString::fromUtf8(text))
            .arg(amount);
    };
    const QString expected = u"\"工事CD\",\"工事名\",\"年月日\",\"No\",\"支払先\",\"支払内容（備考）\",\"材料費\","
                             "\"労務費\",\"外注費\",\"機械費\",\"\",\"経費\",\"合計\",\"消費税\",\"総合計\"\r\n"_qs
                             + csv("-3", "負号", "2005/05/10", "1", "相沢 ", "負の工事", 17)
                             + csv("0", "零号", "2005/04/05", "1", "相沢 ", "零号の五日", 15)
                             + csv("0", "", "2005/04/10", "1", "相沢 ", "工事なし", 14)
                             + csv("0", "零号", "2005/04/10", "1", "相沢 ", "零号の十日", 16)
                             + csv("12.5", "小数\"棟\"", "2005/05/10", "1", "相沢 ", "小数の工事", 19)
                             + csv("101", "一号", "2005/04/", "2", "\"二\"工", "払日なし", 7)
                             + csv("101", "一号", "2005/04/10", "-2", "負業者", "負の業者", 9)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "行番号六", 3)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "同じ一", 1)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "同じ二", 2)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "同じ三", 20)
                             + csv("101", "一号", "2005/04/10", "\"V\"", "文字業者", "文字の業者", 8)
                             + csv("101", "一号", "2005/04/末", "1", "相沢 ", "月末行零", 6)
                             + csv("101", "一号", "2005/04/末", "1", "相沢 ", "月末", 5)
                             + csv("101", "一号", "2005/04/末", "1", "相沢 ", "九十九日", 4)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "日付のみ", 13)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "空白付き", 12)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "時刻", 10)
                             + csv("101", "一号", "2005/04/10", "1", "相沢 ", "T付き", 11)
                             + csv("\"T1\"", "文字号", "2005/04/10", "1", "相沢 ", "文字の工事", 18);
    EXPECT_EQ(fileBytes(path), cp932::encode(expected)) << cp932::decode(fileBytes(path)).toStdString();
    // One page each: -3, then 0 under the header of its first line (KOJICD 0,
    // not the line without a project), 12.5, 101, and the text code "T1".
    QStringList heads;
    // Cuts each header line before the contract amount, leaving code and name. Code 0 prints as
    // .00 without a leading zero, and a text code prints as stored, without decimals.
    for (int p = 0; p < vp.PageCount(); ++p)
        heads << headerLine(p).section(u"  契約金"_qs, 0, 0);
    EXPECT_EQ(heads, (QStringList{u"    工事:-3.00        工事名:負号"_qs, u"    工事:.00          工事名:零号"_qs,
                                  u"    工事:12.50        工事名:小数\"棟\""_qs,
                                  u"    工事:101.00       工事名:一号"_qs, u"    工事:T1           工事名:文字号"_qs}));
    EXPECT_EQ(body(1).mid(0, 3),
              (QStringList{u"05/04/05|1|相沢|零号の五日|15|15|0|15"_qs, u"05/04/10|1|相沢|工事なし|14|14|0|14"_qs,
                           u"05/04/10|1|相沢|零号の十日|16|16|0|16"_qs}));
}

// Project codes another tool stored as texts are projects of their own,
// after every number: each on its pages under its header with its own
// totals, written to KMEISAI.CSV as stored, as is a vendor's text code; the
// grid's codes select none of them, not even its 0.
TEST_F(ProjectLedgerTest, ProjectsStoredAsTextsAreEachAProjectOfItsOwn)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES ('T1', '文字一'), ('T2', '文字二')"_qs);
    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES ('X', '文字業者')"_qs);
    line(u"T1"_qs, "2005-04-01", 1, 10, 1, u"一の一"_qs, 10, 500, 50);
    line(u"T1"_qs, "2005-04-01", 1, 10, 2, u"一の二"_qs, 10, 100, 10);
    line(u"T2"_qs, "2005-04-01", u"X"_qs, 10, 1, u"二の一"_qs, 30, 600, 60);
    // The numeric project 0 sorts before the text codes and takes the first page, so T1 and T2 are
    // on pages 1 and 2 counted from 0.
    line(0, "2005-04-01", 1, 10, 1, u"零"_qs, 10, 1, 0);
    const QStringList written = withFile(u"KMEISAI.CSV"_qs, [&](DataFile* file) {
        return write(QDate(2005, 4, 1), QDate(2005, 4, 1), std::nullopt, file);
    });
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_TRUE(headerLine(1).startsWith(u"    工事:T1           工事名:文字一  "_qs)) << headerLine(1).toStdString();
    EXPECT_TRUE(headerLine(2).startsWith(u"    工事:T2           工事名:文字二  "_qs)) << headerLine(2).toStdString();
    EXPECT_EQ(body(1), (QStringList{
                           u"05/04/10|1|相沢|一の一|500|500|50|550"_qs,
                           u"05/04/10|1|相沢|一の二|100|100|10|110"_qs,
                           u"*  4月小計  *|600|0|0|0|0|0|600|60|660"_qs,
                           u"*** 合  計 ***|600|0|0|0|0|0|600|60|660"_qs,
                       }));
    EXPECT_EQ(body(2), (QStringList{
                           u"05/04/10|X|文字業者|二の一|600|600|60|660"_qs,
                           u"*  4月小計  *|0|0|600|0|0|0|600|60|660"_qs,
                           u"*** 合  計 ***|0|0|600|0|0|0|600|60|660"_qs,
                       }));
    // Skips the heads and the line of project 0.
    EXPECT_EQ(written.mid(2),
              (QStringList{
                  u"\"T1\",\"文字一\",\"2005/04/10\",1,\"相沢 \",\"一の一\",500,0,0,0,0,0,500,50, 550 "_qs,
                  u"\"T1\",\"文字一\",\"2005/04/10\",1,\"相沢 \",\"一の二\",100,0,0,0,0,0,100,10, 110 "_qs,
                  u"\"T2\",\"文字二\",\"2005/04/10\",\"X\",\"文字業者\",\"二の一\",0,0,600,0,0,0,600,60, 660 "_qs,
              }));
    // A text such as T1 read as a number would give 0, so selecting 0 must find the one numeric
    // line and a single page.
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 4, 1), QList<double>{0}));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(body(0).value(0), u"05/04/10|1|相沢|零|1|1|0|1"_qs);
}

// A date another tool stored with blanks before it is read as its day, and
// takes its place among the range's days: its month's lines stay together
// under one subtotal.
TEST_F(ProjectLedgerTest, ADateStoredWithBlanksBeforeItTakesItsDaysPlace)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    line(101, "2005-04-05", 1, 10, 1, u"四月"_qs, 10, 100, 0);
    // A blank sorts before any digit, so by its raw text this line would come ahead of April and
    // split May into two groups. Taken as May 10 it stands before the line of May 20.
    line(101, " 2005-05-10", 1, 10, 1, u"空白付き"_qs, 10, 200, 0);
    line(101, "2005-05-20", 1, 10, 2, u"五月"_qs, 10, 300, 0);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    ASSERT_EQ(vp.PageCount(), 1);
    // The day printed is the pay day, 10 on every line here, not the day of the stored date. May
    // is closed once, with 200 + 300 = 500.
    EXPECT_EQ(body(0), (QStringList{
                           u"05/04/10|1|相沢|四月|100|100|0|100"_qs,
                           u"*  4月小計  *|100|0|0|0|0|0|100|0|100"_qs,
                           u"05/05/10|1|相沢|空白付き|200|200|0|200"_qs,
                           u"05/05/10|1|相沢|五月|300|300|0|300"_qs,
                           u"*  5月小計  *|500|0|0|0|0|0|500|0|500"_qs,
                           u"*** 合  計 ***|600|0|0|0|0|0|600|0|600"_qs,
                       }));
}

// Adds nothing to the fixture; it gives the screen test a suite name of its own while keeping the
// same seeded data.
class ProjectLedgerScreenTest : public ProjectLedgerTest {};

TEST_F(ProjectLedgerScreenTest, AFileInAMissingFolderIsToldAndTheLedgerShowsAllTheSame)
{
    QPointer<reports::ReportScreen> s = open(kjp0310());
    setMonths(s.data(), u"2005/04"_qs, u"2005/05"_qs);
    control<QRadioButton>(s.data(), "Option3")->click();
    const QString path = folder() + u"無い/KMEISAI.CSV"_qs;
    control<widgets::ImText>(s.data(), "txtPath")->setText(path);
    const auto seen = run(s.data());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].caption.startsWith(u"工事別支払明細台帳"_qs));
    // One page each for 12.5 and 101, as no project is picked: failing to make the file costs one
    // message, not the preview.
    EXPECT_EQ(seen[0].pages.size(), 2u);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(folder() + u"無い"_qs).exists());

    // Written where asked, complete once the preview shows.
    control<widgets::ImText>(s.data(), "txtPath")->setText(folder() + u"台帳.CSV"_qs);
    run(s.data());
    // The line of heads and five detail lines, one of 12.5 and four of 101. The line of account 40
    // is not written.
    EXPECT_EQ(cp932::decode(fileBytes(folder() + u"台帳.CSV"_qs)).count(u"\r\n"_qs), 6);
    // A QPointer does not own its object, so the screen has to be deleted by hand.
    delete s.data();
}

TEST_F(ProjectLedgerTest, OnePdfOnB4Landscape)
{
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (200, '大口')"_qs);
    // 50 lines spill over the 45 rows of a page, so project 200 takes two pages. Odd lines go to
    // 材料費 and even ones to 経費, which fills the first and the last account column.
    for (int i = 1; i <= 50; ++i)
        line(200, "2005-04-01", 1, 10, i, QStringLiteral("明細%1").arg(i), i % 2 ? 10 : 70, 1000 * i, 100 * i);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    const QString pdf = folder() + u"ledger.pdf"_qs;
    ASSERT_TRUE(vp.writePdf(pdf));
    QString info;
    const QString out = pdfText(pdf, &info).join(u'\n');
    // JIS B4 (257 × 364 mm) on its side.
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+103[12](\\.\\d+)? x 72[89](\\.\\d+)? pts"_qs)))
        << info.toStdString();
    // One page for 12.5, one for 101 and two for project 200.
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+4"_qs))) << info.toStdString();
    for (const QString& expected : {u"工事別支払明細台帳"_qs, u"工事:101.00"_qs, u"契約金:1,234,567"_qs, u"Page:4"_qs,
                                    u"4月小計"_qs, u"***"_qs, u"支払内容（備考）"_qs, u"05/04/末"_qs})
        EXPECT_TRUE(out.contains(expected)) << expected.toStdString();
    testing_support::pdfPictures(pdf, testing_support::testFile(u"KJP0310_page"_qs));
}

}  // namespace
