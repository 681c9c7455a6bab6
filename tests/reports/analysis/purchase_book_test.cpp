// The purchase book on its page document (the vendor's head line, 35
// lines a page, the 【計】 rows, the tax classes and quantities), SIIRE.CSV
// byte for byte, 指定 without a listed vendor from the screen, and one PDF.
#include "reports/analysis/purchase_book.h"

#include "reports/analysis/range_fixture.h"

#include "support/raw_read.h"

#include <QRegularExpression>

using namespace reports::analysis;
using namespace reports_test;
using testing_support::pageRows;

namespace {

const QDateTime kStart(QDate(2005, 6, 3), QTime(9, 5, 7));
const QString kHeadEnd = QStringLiteral("課税区分");

class PurchaseBookTest : public analysis_test::RangeReportTest {
protected:
    void SetUp() override
    {
        RangeReportTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (1, '相沢', '相沢建設株式会社'),"
            " (2, '二工', '株式会社\"二\"工業'), (3, '零', '零細商店')"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM, BUCD) VALUES (101, '一号', 90), (12.5, '小数', 1)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (10, '材料'), (20, '外注')"_qs);
        line(1, "2005-04-01", 1, u"鉄筋"_qs, 101, 10, 2.5, u"ｔ"_qs, 40000, 100000, 10000, 0);
        line(1, "2005-05-01", 1, u"運搬"_qs, 12.5, 20, 1, u"式"_qs, 5000, 5000, 500, 1);
        line(1, "2005-04-01", 2, u"値引"_qs, 101, 10, {}, {}, {}, -300, -30, {});
        line(2, "2005-04-01", 1, u"\"特\"注"_qs, 101, 150, 0, QString(), 0, 0, 800, 5);
    }
    void line(int vendor, const char* ymd, int no, const QString& text, double project, int account,
              const QVariant& quantity, const QVariant& unit, const QVariant& price, double amount, double tax,
              const QVariant& taxClass)
    {
        sql(u"INSERT INTO SEIK_HYO (GYOSCD, YMD, HARAIBI, GYONO, NAIYO, KOJICD, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, KAZEI) VALUES (?, ?, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {vendor, QString::fromLatin1(ymd), no, text, project, account, quantity, unit, price, amount, tax,
             taxClass});
    }
    bool write(const QDate& first, const QDate& last, std::optional<QList<double>> codes = std::nullopt,
               DataFile* file = nullptr)
    {
        return ended(writePurchaseBook(vp, {first, last, codes}, file, kStart));
    }
    QStringList body(int page) const { return RangeReportTest::body(page, kHeadEnd); }
};

TEST_F(PurchaseBookTest, EachVendorOnItsPagesUnderItsCodeAndNameWithItsTotal)
{
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(pageRows(vp, 0).value(0), u"2005/04月～2005/05月まで 仕入帳|2005.06.03 09:05:07  Page:1"_qs);
    EXPECT_TRUE(pageRows(vp, 0).contains(u"          1:相沢建設株式会社"_qs))
        << pageRows(vp, 0).join(u'\n').toStdString();
    EXPECT_EQ(body(0), (QStringList{
                           u"2005/04|鉄筋|101.00|材料|2.50|ｔ|40,000|100,000|10,000|課税"_qs,
                           u"2005/04|値引|101.00|材料|0.00|0|-300|-30|課税"_qs,
                           u"2005/05|運搬|12.50|外注|1.00|式|5,000|5,000|500|非課税"_qs,
                           u"【計】|104,700|10,470"_qs,
                       }));
    // Amounts that add up to nothing still show the tax billed; an account
    // and a tax class without a name show none.
    EXPECT_TRUE(pageRows(vp, 1).value(0).endsWith(u"Page:2"_qs));
    EXPECT_TRUE(pageRows(vp, 1).contains(u"          2:株式会社\"二\"工業"_qs));
    EXPECT_EQ(body(1), (QStringList{u"2005/04|\"特\"注|101.00|0.00|0|0|800"_qs, u"【計】|0|800"_qs}));

    // One vendor of the grid, one month.
    ASSERT_TRUE(write(QDate(2005, 5, 1), QDate(2005, 5, 1), QList<double>{1, 1}));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_TRUE(pageRows(vp, 0).value(0).startsWith(u"2005/05月分 仕入帳|"_qs));
    EXPECT_EQ(body(0).size(), 2);
}

TEST_F(PurchaseBookTest, ThirtyFiveLinesAPageAndTheTotalUnderTheLast)
{
    for (const int count : {35, 36}) {
        SCOPED_TRACE(count);
        sql(u"DELETE FROM SEIK_HYO"_qs);
        for (int i = 1; i <= count; ++i)
            line(3, "2005-04-01", i, QStringLiteral("明細%1").arg(i), 101, 10, 1, u"個"_qs, 100, 100, 10, 0);
        ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 4, 1)));
        ASSERT_EQ(vp.PageCount(), count == 35 ? 1 : 2);
        EXPECT_EQ(body(0).size(), count == 35 ? 36 : 35);
        EXPECT_TRUE(body(0).last().startsWith(count == 35 ? u"【計】"_qs : u"2005/04|明細35"_qs));
        if (count == 36) {
            EXPECT_TRUE(pageRows(vp, 1).contains(u"          3:零細商店"_qs));
            EXPECT_EQ(body(1),
                      (QStringList{u"2005/04|明細36|101.00|材料|1.00|個|100|100|10|課税"_qs, u"【計】|3,600|360"_qs}));
        }
    }
}

TEST_F(PurchaseBookTest, SiireCsvByteForByte)
{
    const QString path = folder() + u"SIIRE.CSV"_qs;
    DataFile file(path);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1), std::nullopt, &file));
    file.commit();
    EXPECT_EQ(
        fileBytes(path),
        cp932::encode(
            u"\"仕入先CD\",\"仕入先名\",\"日付\",\"品名\",\"工事CD\",\"工事名\",\"科目CD\",\"科目名\",\"数量\","
            "\"単位\",\"単価\",\"金額\",\"消費税\",\"課税区分CD\",\"課税区分\"\r\n"
            "1,\"相沢建設株式会社\",\"2005/"
            "04\",\"鉄筋\",101,\"一号\",10,\"材料\",2.5,\"ｔ\",40000,100000,10000,0,\"課税\"\r\n"
            "1,\"相沢建設株式会社\",\"2005/04\",\"値引\",101,\"一号\",10,\"材料\",0,\"\",0,-300,-30,0,\"課税\"\r\n"
            "1,\"相沢建設株式会社\",\"2005/"
            "05\",\"運搬\",12.5,\"小数\",20,\"外注\",1,\"式\",5000,5000,500,1,\"非課税\"\r\n"
            "2,\"株式会社\"二\"工業\",\"2005/04\",\"\"特\"注\",101,\"一号\",150,\"\",0,\"\",0,0,800,5,\"\"\r\n"_qs));
}

// The lines come by their stored vendor (none counts as 0), date, pay day
// and line number as the engine orders stored values: numbers by value
// whatever their form, texts after every number by their bytes (a date
// stored with a time or a blank after the day stored plain), Null first;
// lines equal in all of them in the order they were stored.
TEST_F(PurchaseBookTest, LinesByTheirStoredKeysThenInTheOrderStored)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"INSERT INTO SEIK_HYO (GYOSCD, YMD, HARAIBI, GYONO, NAIYO, KINGAKU) VALUES"
        " (2, '2005-04-10', 10, 1, 'A', 1), (NULL, '2005-04-05', 10, 1, 'B', 1), (-1, '2005-04-20', 10, 1, 'C', 1),"
        " ('1x', '2005-04-01', 10, 1, 'D', 1), (1, '2005-04-30 23:59:00', 10, 1, 'E', 1),"
        " (1, '2005-04-30T10:00', 10, 1, 'F', 1), (1, '2005-04-30 ', 10, 1, 'G', 1), (1, '2005-04-30', 10, 2, 'H', 1),"
        " (1, '2005-04-30', 10, 2, 'I', 1), (1, '2005-04-30', 'x', 1, 'J', 1), (1.0, '2005-04-30', 10, 1, 'K', 1),"
        " (1, '2005-04-30', 10.0, 2, 'L', 1), (0, '2005-04-05', 10, 1, 'M', 1)"_qs);
    const QString path = folder() + u"SIIRE.CSV"_qs;
    DataFile file(path);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 4, 1), std::nullopt, &file));
    file.commit();
    QStringList texts, vendors;
    for (const QString& l : cp932::decode(fileBytes(path)).split(u"\r\n"_qs).mid(1)) {
        if (l.isEmpty())
            continue;
        vendors << l.section(u',', 0, 0);
        texts << l.section(u',', 3, 3).remove(u'"');
    }
    EXPECT_EQ(texts.join(u' '), u"C B M K H I L J G E F A D"_qs);
    EXPECT_EQ(vendors.join(u' '), u"-1 0 0 1 1 1 1 1 1 1 1 2 \"1x\""_qs);
    // Each run of one vendor's lines under its head; the text-stored vendor
    // (a code of no number, shown as stored) after every number.
    QStringList heads;
    static const QRegularExpression head(u"^ {10}[-\\w]+:"_qs);
    for (int page = 0; page < vp.PageCount(); ++page)
        for (const QString& row : pageRows(vp, page))
            if (head.match(row).hasMatch())
                heads << row.trimmed();
    EXPECT_EQ(heads,
              (QStringList{u"-1:"_qs, u"0:"_qs, u"1:相沢建設株式会社"_qs, u"2:株式会社\"二\"工業"_qs, u"1x:"_qs}));
}

// Vendor codes another tool stored as texts are vendors of their own, each
// under its head as stored with its name looked up by that code, its own
// 【計】, and written to SIIRE.CSV as stored, as is a project's text code;
// the grid's codes select none of them, not even its 0.
TEST_F(PurchaseBookTest, VendorsStoredAsTextsAreEachAVendorOfItsOwn)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES ('X', 'エ', 'エックス商会'), (0, '零', '零番')"_qs);
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES ('T1', '文字号')"_qs);
    sql(u"INSERT INTO SEIK_HYO (GYOSCD, YMD, HARAIBI, GYONO, NAIYO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
        " ('X', '2005-04-01', 10, 1, 'エの一', 'T1', 10, 500, 50),"
        " ('X', '2005-04-01', 10, 2, 'エの二', 101, 10, 100, 10),"
        " ('Y', '2005-04-01', 10, 1, 'ワイ', 101, 10, 600, 60), (0, '2005-04-01', 10, 1, '零の', 101, 10, 1, 0)"_qs);
    const QStringList written = withFile(u"SIIRE.CSV"_qs, [&](DataFile* file) {
        return write(QDate(2005, 4, 1), QDate(2005, 4, 1), std::nullopt, file);
    });
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_TRUE(pageRows(vp, 1).contains(u"          X:エックス商会"_qs)) << pageRows(vp, 1).join(u'\n').toStdString();
    EXPECT_EQ(body(1), (QStringList{u"2005/04|エの一|T1|材料|0.00|0|500|50|課税"_qs,
                                    u"2005/04|エの二|101.00|材料|0.00|0|100|10|課税"_qs, u"【計】|600|60"_qs}));
    EXPECT_TRUE(pageRows(vp, 2).contains(u"          Y:"_qs)) << pageRows(vp, 2).join(u'\n').toStdString();
    EXPECT_EQ(body(2), (QStringList{u"2005/04|ワイ|101.00|材料|0.00|0|600|60|課税"_qs, u"【計】|600|60"_qs}));
    EXPECT_EQ(
        written.mid(2),
        (QStringList{
            u"\"X\",\"エックス商会\",\"2005/04\",\"エの一\",\"T1\",\"文字号\",10,\"材料\",0,\"\",0,500,50,0,\"課税\""_qs,
            u"\"X\",\"エックス商会\",\"2005/04\",\"エの二\",101,\"一号\",10,\"材料\",0,\"\",0,100,10,0,\"課税\""_qs,
            u"\"Y\",\"\",\"2005/04\",\"ワイ\",101,\"一号\",10,\"材料\",0,\"\",0,600,60,0,\"課税\""_qs,
        }));
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 4, 1), QList<double>{0}));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_TRUE(pageRows(vp, 0).contains(u"          0:零番"_qs));
}

// A date another tool stored with blanks before it is read as its day, and
// takes its place among the vendor's days.
TEST_F(PurchaseBookTest, ADateStoredWithBlanksBeforeItTakesItsDaysPlace)
{
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"INSERT INTO SEIK_HYO (GYOSCD, YMD, HARAIBI, GYONO, NAIYO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
        " (1, '2005-04-05', 10, 1, '四月', 101, 10, 100, 0),"
        " (1, ' 2005-05-10', 10, 1, '空白付き', 101, 10, 200, 0),"
        " (1, '2005-05-20', 10, 2, '五月', 101, 10, 300, 0)"_qs);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(body(0), (QStringList{u"2005/04|四月|101.00|材料|0.00|0|100|0|課税"_qs,
                                    u"2005/05|空白付き|101.00|材料|0.00|0|200|0|課税"_qs,
                                    u"2005/05|五月|101.00|材料|0.00|0|300|0|課税"_qs, u"【計】|600|0"_qs}));
}

TEST_F(PurchaseBookTest, ListedVendorsWithoutLinesGiveNoDocumentAndTheFileItsCaptionsAlone)
{
    QPointer<reports::ReportScreen> s = open(kjp0300());
    setMonths(s.data(), u"2005/04"_qs, u"2005/05"_qs);
    control<QRadioButton>(s.data(), "Option2")->click();
    control<QRadioButton>(s.data(), "Option3")->click();
    const QString path = folder() + u"SIIRE.CSV"_qs;
    const auto seen = run(s.data(), {u"3"_qs});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_EQ(cp932::decode(fileBytes(path)).count(u"\r\n"_qs), 1);
    // The same vendor typed as "03" is vendor 3 too; vendor 2 draws.
    EXPECT_EQ(run(s.data(), {u"03"_qs, u"2"_qs}).size(), 1u);
    EXPECT_EQ(cp932::decode(fileBytes(path)).count(u"\r\n"_qs), 2);
    delete s.data();
}

// A vendor's name and a line's text another tool stored in code page
// 932's own bytes (建築資材, 足場) show as the texts they spell, on the page
// and in the PDF.
TEST_F(PurchaseBookTest, TextsInCodePage932sOwnBytesShowAsTheirTextOnThePageAndInThePdf)
{
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "UPDATE GYOS_MST SET GYOSNAME = CAST(X'8C9A927A8E918DDE' AS TEXT)"
                                          " WHERE GYOSCD = 2;"
                                          "UPDATE SEIK_HYO SET NAIYO = CAST(X'91AB8FEA' AS TEXT) WHERE GYOSCD = 2"),
              QString());
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_TRUE(pageRows(vp, 1).contains(u"          2:建築資材"_qs)) << pageRows(vp, 1).join(u'\n').toStdString();
    EXPECT_EQ(body(1), (QStringList{u"2005/04|足場|101.00|0.00|0|0|800"_qs, u"【計】|0|800"_qs}));
    const QString pdf = folder() + u"KJP0300_codepage932.pdf"_qs;
    ASSERT_TRUE(vp.writePdf(pdf));
    QString info;
    const QString out = pdfText(pdf, &info).join(u'\n');
    for (const QString& expected : {u"2:建築資材"_qs, u"足場"_qs})
        EXPECT_TRUE(out.contains(expected)) << expected.toStdString() << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains(QChar(0xFFFD)));
    testing_support::keepShot(pdf);
}

TEST_F(PurchaseBookTest, OnePdfOnA4Landscape)
{
    for (int i = 1; i <= 40; ++i)
        line(3, "2005-04-01", i, QStringLiteral("明細%1").arg(i), 101, 10, 1.5, u"個"_qs, 100, 150, 15, i % 2);
    ASSERT_TRUE(write(QDate(2005, 4, 1), QDate(2005, 5, 1)));
    const QString pdf = folder() + u"book.pdf"_qs;
    ASSERT_TRUE(vp.writePdf(pdf));
    QString info;
    const QString out = pdfText(pdf, &info).join(u'\n');
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+842 x 595 pts"_qs))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+4"_qs))) << info.toStdString();
    for (const QString& expected : {u"仕入帳"_qs, u"1:相沢建設株式会社"_qs, u"株式会社\"二\"工業"_qs, u"Page:4"_qs,
                                    u"【計】"_qs, u"104,700"_qs, u"課税区分"_qs, u"非課税"_qs})
        EXPECT_TRUE(out.contains(expected)) << expected.toStdString();
    testing_support::pdfPictures(pdf, testing_support::testFile(u"KJP0300_page"_qs));
}

}  // namespace
