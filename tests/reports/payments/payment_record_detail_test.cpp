// The payment record detail on its page document: column 4 laid out by
// code-page-932 bytes, a vendor group's prior total, the break after 25
// units, pages numbered per project, work type 90 left out; one real PDF
// with its columns lined up.
#include "reports/payments/payment_record_detail.h"

#include "payments_fixture.h"
#include "platform/text/cp932.h"

#include <QRegularExpression>

using namespace reports::payments;

namespace {

// Column 4 prints as two text lines per invoice line, each padded to a fixed byte width. The first
// test checks those strings directly, the second how lines fill pages, the last where the columns
// land on paper.
class PaymentRecordDetailTest : public payments_test::ReportTest {
protected:
    // The same name goes into both name columns, so the tests don't depend on which one the report
    // reads. `workType` is stored in BUCD, where 90 keeps a project out of the report.
    static void project(double code, const QString& name, int workType = 1, int year = 2024)
    {
        sql(QStringLiteral(
                "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINAME, KOJINM, BUCD, TANTOCD) VALUES (?, ?, ?, ?, ?, 'T1')"),
            {code, year, name, name, workType});
    }
    static void vendor(int code, const QString& shortName, const QString& tel)
    {
        sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM, TEL) VALUES (?, ?, ?)"), {code, shortName, tel});
    }
    // Quantity, unit, unit price, item 7, account 5 and budget class 1 are the same for every
    // line. The amount is free of them: 1.5 × 12,000 would be 18,000, but the totals add up `kin`
    // as given.
    static void line(double project, int vendor, int no, const char* ymd, double kin, double tax = 0,
                     double advance = 0, const QString& naiyo = u"資材"_qs)
    {
        sql(QStringLiteral(
                "INSERT INTO SEIK_HYO (YMD, GYOSCD, GYONO, KOJICD, NAIYO, Suryo, TANI, TANKA, KINGAKU, Tax,"
                " TATEKAE, MITUCD, ZAIMCD, YOSANCD) VALUES (?, ?, ?, ?, ?, 1.5, '本', 12000, ?, ?, ?, 7, 5, 1)"),
            {QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), vendor, no, project, naiyo, kin, tax, advance});
    }
    bool run(const SelectionRun& r) { return write(paymentRecordDetailReport(), r); }
    // Invoice lines read back as "0012|…", while the vendor's own row is "0012 北海|…". The
    // separator after the code keeps that row out of the count.
    int detailRows(int page, const QString& vendorCode) const
    {
        int n = 0;
        for (const QString& r : rows(page))
            n += r.startsWith(vendorCode + u'|') ? 1 : 0;
        return n;
    }
};

TEST_F(PaymentRecordDetailTest, ColumnFourIsLaidOutByBytes)
{
    // In code page 932 kanji and full-width kana take two bytes and half-width kana one, so 鉄骨工事
    // and ﾃｯｺﾂｺｳｼﾞ are both 8 bytes despite 4 and 8 characters. Padding by character count would
    // pass for "ABC" and fail for the others.
    const struct {
        const char16_t* naiyo;
        const char16_t* unit;
    } cases[] = {
        {u"ABC", u"m"},
        {u"鉄骨工事", u"式"},
        {u"ﾃｯｺﾂｺｳｼﾞ", u"ﾎﾝ"},
        {u"ああああああああああああああああああああ", u"ケース"},  // 40 and 6 bytes: cut
        {u"Aあああああああああああああああ", u"Aあい"},            // a double-byte character across the cut
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString naiyo = QString::fromUtf16(c.naiyo);
        for (int budget : {0, 1, 9}) {
            // The 41 bytes are 30 for the text and 11 for the budget class: five blanks and three
            // double-byte characters, or 11 blanks for class 0. Thirteen characters take at most
            // 26 bytes, so the start compared below is never reached by the cut.
            const QString first = detailTextLine(naiyo, budget);
            EXPECT_EQ(cp932::byteLength(first), 41) << first.toStdString();
            EXPECT_TRUE(first.startsWith(naiyo.left(13))) << first.toStdString();
        }
        // The 44 bytes are 10 for the quantity, 8 for the unit with two blanks on either side, 10
        // for the unit price, 2 blanks and 14 for the amount. ケース needs 6 bytes and is cut to the
        // unit's 4.
        const QString second = detailFigureLine(1.5, QString::fromUtf16(c.unit), 12000, 18000);
        EXPECT_EQ(cp932::byteLength(second), 44) << second.toStdString();
    }
    EXPECT_TRUE(detailTextLine(u"x"_qs, 1).endsWith(u"     注文内"_qs));
    EXPECT_TRUE(detailTextLine(u"x"_qs, 9).endsWith(u"     予算外"_qs));
    EXPECT_TRUE(detailTextLine(u"x"_qs, 0).endsWith(QString(11, u' ')));
    // Quantity in 10, unit in 4 bytes, unit price in 10, amount in 14, two blanks between.
    EXPECT_EQ(detailFigureLine(1.5, u"本"_qs, 12000, -5000),
              u"      1.50"_qs + u"  本    "_qs + u"    12,000"_qs + u"  "_qs + u"        -5,000"_qs);
    // Zeros are printed, not left blank, and a missing unit still fills its 8 bytes, so the
    // figures after it keep their places.
    EXPECT_EQ(detailFigureLine(0, QString(), 0, 0),
              u"      0.00"_qs + QString(8, u' ') + u"         0"_qs + u"  "_qs + u"             0"_qs);
}

TEST_F(PaymentRecordDetailTest, VendorGroupsPagesAndTheirNumbers)
{
    project(2024001, u"駅前ビル"_qs);
    project(2024002, u"郊外倉庫"_qs);
    project(2024003, u"本社経費"_qs, 90);
    project(2024004, u"今月なし"_qs);
    vendor(12, u"北海"_qs, u"011-111-1111"_qs);
    vendor(3, u"南部"_qs, u"099-999-9999"_qs);
    line(2024001, 12, 1, "2024-03-01", 1000, 100, 50);  // earlier: its total with tax, no advance
    // A vendor row takes one unit and an invoice line two, so 1 + 12 × 2 = 25 fills the page and
    // the 13th line goes to the next.
    for (int i = 1; i <= 13; ++i)
        line(2024001, 12, i, "2024-04-01", 1000, 100, i == 1 ? 300 : 0);
    line(2024002, 3, 1, "2024-04-01", 7000, 700);
    line(2024003, 3, 1, "2024-04-01", 9000, 900);
    line(2024004, 3, 1, "2024-03-01", 9000, 900);
    SelectionRun april = batch();
    april.month = reports::monthOf(20240401);
    ASSERT_TRUE(run(april));
    ASSERT_EQ(vp.PageCount(), 3);

    // Page 1: the vendor row and 12 lines, then the footnote.
    const QStringList p1 = rows(0);
    const QString all1 = p1.join(u'\n');
    EXPECT_TRUE(all1.contains(u"2024/04月支払調書明細"_qs));
    EXPECT_TRUE(p1.contains(u"工事№|2024001.00|工事名|駅前ビル|№|1"_qs)) << all1.toStdString();
    // Thirteen lines of 1,000 make 13,000, and 14,300 with tax. The vendor row shows the whole
    // group's total although its last line stands on page 2.
    EXPECT_TRUE(p1.contains(u"0012 北海|13,000|14,300|011-111-1111"_qs)) << all1.toStdString();
    // From left to right: the March line with tax, 1,000 + 100 without its advance of 50; April's
    // tax, 13 × 100; and April's advance, which only the first line has.
    EXPECT_TRUE(p1.contains(u"         1,100|1,300|300"_qs)) << all1.toStdString();
    EXPECT_EQ(detailRows(0, u"0012"_qs), 12);
    EXPECT_TRUE(all1.contains(u"※1 不明工事種目は担当者にて記入して下さい。"_qs));
    EXPECT_TRUE(all1.contains(u"0012|資材                               注文内|0007|05"_qs)) << all1.toStdString();

    // Page 2: № 2, no vendor row, the 13th line and the total.
    const QStringList p2 = rows(1);
    const QString all2 = p2.join(u'\n');
    EXPECT_TRUE(p2.contains(u"工事№|2024001.00|工事名|駅前ビル|№|2"_qs)) << all2.toStdString();
    EXPECT_FALSE(all2.contains(u"0012 北海"_qs));
    EXPECT_EQ(detailRows(1, u"0012"_qs), 1);
    // The total covers the project's 13 lines over both pages, not just the one on this page.
    EXPECT_TRUE(all2.contains(u"【 合  計 】                          13,000"_qs)) << all2.toStdString();
    EXPECT_TRUE(all2.contains(u"※2 予算区分  1=注文書内　9=予算外"_qs));

    // The next project starts over at № 1; work type 90 and a month without lines print nothing.
    const QString all3 = rows(2).join(u'\n');
    EXPECT_TRUE(rows(2).contains(u"工事№|2024002.00|工事名|郊外倉庫|№|1"_qs)) << all3.toStdString();
    EXPECT_TRUE(all3.contains(u"0003 南部|7,000|7,700|099-999-9999"_qs)) << all3.toStdString();
    EXPECT_FALSE(all3.contains(u"本社経費"_qs));
    // Saved here because the individual run below resets the document.
    savePng(QStringLiteral("h30_detail"), 1);

    // Individual: grid order; work type 90 and another year left out.
    ASSERT_TRUE(run([&] {
        // individual() starts out with May, so the month is carried over from the April run; the
        // rows of this test lie in March and April.
        SelectionRun r = individual({2024003, 2024002, 2024001});
        r.month = april.month;
        return r;
    }()));
    // One page for 2024002, which now comes first as in the grid, and two for 2024001.
    ASSERT_EQ(vp.PageCount(), 3);
    EXPECT_TRUE(rows(0).join(u'\n').contains(u"郊外倉庫"_qs));
    EXPECT_FALSE(run(individual({2024003})));
}

TEST_F(PaymentRecordDetailTest, ARealPdfWithItsColumnsLinedUp)
{
    project(1234.5, u"駅前ビル"_qs);
    vendor(12, u"北海"_qs, u"011"_qs);
    // Three texts that differ in both character count and byte length, so a budget class column
    // padded by characters would not line up.
    const QString texts[] = {u"ABC"_qs, u"鉄骨工事一式"_qs, u"ﾃｯｺﾂｺｳｼﾞ"_qs};
    for (int i = 0; i < 3; ++i)
        line(1234.5, 12, i + 1, "2024-05-01", 123456 * (i + 1), 0, 0, texts[i]);
    ASSERT_TRUE(run(batch()));
    const QString out = pdfText(QStringLiteral("detail.pdf"));
    for (const char* s : {"2024/05月支払調書明細", "1234.50", "駅前ビル", "0012 北海", "123,456", "246,912", "370,368",
                          "注文内", "鉄骨工事一式", "ﾃｯｺﾂｺｳｼﾞ"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();

    // The byte layout lines up on paper: every amount ends where 税抜合計金額
    // ends, every budget class starts at one place.
    const QString html = testing_support::pdfWordBoxes(folder.file(QStringLiteral("detail.pdf")));
    // Captures a word's left edge, its right edge and its text, in that order, from the word boxes
    // read out of the PDF.
    const QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    QList<double> amountEnds, classStarts;
    // Stays at -1 if the head word isn't found, which the check after the loop turns into a
    // failure with the word boxes shown.
    double headEnd = -1;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        const QString t = w.captured(3);
        if (t == u"税抜合計金額"_qs)
            headEnd = w.captured(2).toDouble();
        // The amounts are 123,456 times 1, 2 and 3. Their sum, 740,736, is a different word, so a
        // total can't slip in among the three right edges.
        if (t == u"123,456"_qs || t == u"246,912"_qs || t == u"370,368"_qs)
            amountEnds << w.captured(2).toDouble();
        if (t == u"注文内"_qs)
            classStarts << w.captured(1).toDouble();
    }
    ASSERT_GT(headEnd, 0) << html.toStdString();
    ASSERT_EQ(amountEnds.size(), 3) << html.toStdString();
    ASSERT_EQ(classStarts.size(), 3);
    // Amounts are right-aligned, so their right edges are compared with the head's; the budget
    // class is compared by its left edge. A difference of one unit is allowed, since glyph widths
    // needn't give exactly equal positions.
    for (double end : amountEnds)
        EXPECT_NEAR(end, headEnd, 1.0);
    for (double start : classStarts)
        EXPECT_NEAR(start, classStarts.first(), 1.0);
}

}  // namespace
