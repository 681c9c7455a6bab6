// Address seals: twelve to a sheet at the stock's places (checked on the
// page document and once in a real PDF), the seals of one run filling the
// sheets on from class to class, a class typed twice warned of and printed
// twice, and the two screens' outputs: 印刷 straight to the printer for the
// customer master, always the preview for the certificate customers.
#include "evaluation/address_seals.h"

#include "certificate_fixture.h"

#include <cmath>
#include <map>

using namespace certificate_test;
using namespace reports_test;
namespace Sheet = evaluation::SealSheet;

namespace {

class AddressSeals : public CertificateTest {
protected:
    // The document's first lines ("〒...") with their places from the paper's edges.
    struct Placed {
        int page;
        double x, y;
        QString text;
    };
    static std::vector<Placed> firstLines(const print::PageDocument& vp)
    {
        std::vector<Placed> out;
        const double offset = print::PageDocument::printableOffset();
        for (int p = 0; p < vp.PageCount(); ++p)
            for (const print::PageOp& op : vp.pageOps(p))
                if (op.kind == print::PageOp::Text && op.text.startsWith(u'〒'))
                    out.push_back({p, op.x + offset, op.y + offset, op.text});
        return out;
    }
    static std::unique_ptr<print::PageDocument> sheet(int seals)
    {
        auto vp = std::make_unique<print::PageDocument>();
        vp->setPaper(print::Paper(print::PaperKind::A4));
        evaluation::setUpSealDocument(*vp);
        vp->StartDoc();
        evaluation::SealWriter writer(*vp);
        for (int i = 1; i <= seals; ++i)
            writer.add({QString::number(i), QStringLiteral("住所%1").arg(i), QString(), QStringLiteral("客%1").arg(i),
                        QStringLiteral("(%1)").arg(i)});
        EXPECT_TRUE(vp->EndDoc());
        return vp;
    }
    static double top(int row) { return Sheet::FirstRowTop + row * Sheet::RowPitch; }
};

TEST_F(AddressSeals, TwelveFillASheetLeftThenRightRowByRow)
{
    struct Case {
        int seals, pages;
        int lastPage;
        double lastX, lastY;
    } cases[] = {
        {12, 1, 0, Sheet::RightColumn, top(5)},
        {13, 2, 1, Sheet::LeftColumn, top(0)},
        {11, 1, 0, Sheet::LeftColumn, top(5)},
        {24, 2, 1, Sheet::RightColumn, top(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seals);
        auto vp = sheet(c.seals);
        EXPECT_EQ(vp->PageCount(), c.pages);
        const auto lines = firstLines(*vp);
        ASSERT_EQ(int(lines.size()), c.seals);
        EXPECT_EQ(lines.back().page, c.lastPage);
        EXPECT_NEAR(lines.back().x, c.lastX, 0.5);
        EXPECT_NEAR(lines.back().y, c.lastY, 0.5);
        EXPECT_NEAR(lines[1].x - lines[0].x, 5379, 0.5);
    }
    // One seal's five lines, the empty address line kept so the name stands fourth.
    auto vp = sheet(1);
    EXPECT_EQ(testing_support::pageRows(*vp, 0), (QStringList{"〒1", "住所1", "客1 様", "(1)"}));
    std::vector<double> ys;
    for (const print::PageOp& op : vp->pageOps(0))
        if (op.kind == print::PageOp::Text)
            ys.push_back(op.y);
    ASSERT_EQ(ys.size(), 4u);
    EXPECT_NEAR(ys[2] - ys[1], 2 * (ys[1] - ys[0]), 0.5);  // the name on the fourth line
}

TEST_F(AddressSeals, ASheetInRealPdfStandsOnTheStocksPlaces)
{
    auto vp = sheet(12);
    const QString pdf = testing_support::testFile(QStringLiteral("seals.pdf"));
    ASSERT_TRUE(vp->writePdf(pdf));
    picture(pdf, QStringLiteral("seals"));
    std::vector<Word> left, right;
    for (const Word& w : pdfWords(pdf)) {
        if (!w.text.startsWith(u'〒'))
            continue;
        (w.xMin < 200 ? left : right).push_back(w);
    }
    ASSERT_EQ(left.size(), 6u);
    ASSERT_EQ(right.size(), 6u);
    const double mm = 72 / 25.4;  // points
    EXPECT_NEAR(left[0].yMin, Sheet::FirstRowTop / 20, 0.3 * mm);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_NEAR(left[i].yMin - left[i - 1].yMin, 42.3 * mm, 0.3 * mm) << i;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(right[i].xMin - left[i].xMin, 5379 / 20.0, 0.3 * mm) << i;
}

// Values longer than a seal's line (a 300-character name written by another
// tool, long addresses): every line stays in its seal, drawn smaller down to
// 6 points where that is enough, else cut at the seal's edge with "…", the
// name keeping its " 様"; the neighbour's seal and the stock's pitch as they were.
TEST_F(AddressSeals, EveryLineStaysInItsSeal)
{
    QString longName;
    while (longName.size() < 300)
        longName += QStringLiteral("株式会社長い名前の建設");
    longName.truncate(300);
    const QString forty = QString(40, QChar(u'あ'));  // at 6 points it fits
    const QString fifty = QString(50, QChar(u'い'));  // not even so
    auto vp = std::make_unique<print::PageDocument>();
    vp->setPaper(print::Paper(print::PaperKind::A4));
    evaluation::setUpSealDocument(*vp);
    vp->StartDoc();
    evaluation::SealWriter writer(*vp);
    writer.add({QStringLiteral("100-0001"), forty, fifty, longName, QStringLiteral("(0000003)")});
    writer.add({QStringLiteral("100-0004"), QStringLiteral("港区4"), QString(), QStringLiteral("高橋不動産"),
                QStringLiteral("(0000004)")});
    writer.add({QStringLiteral("100-0005"), QStringLiteral("港区5"), QString(), longName + QStringLiteral("\r\n二行目"),
                QStringLiteral("(0000005)")});
    ASSERT_TRUE(vp->EndDoc());

    const double offset = print::PageDocument::printableOffset();
    // Each seal's lines by where they stand: the column and the row of the stock.
    std::map<std::pair<int, int>, QStringList> seals;
    for (const print::PageOp& op : vp->pageOps(0)) {
        if (op.kind != print::PageOp::Text)
            continue;
        const double x = op.x + offset, y = op.y + offset;
        const bool right = x >= Sheet::RightColumn - 0.5;
        const double left = right ? Sheet::RightColumn : Sheet::LeftColumn;
        const int row = int(std::floor((y - Sheet::FirstRowTop + 100) / Sheet::RowPitch));
        SCOPED_TRACE(op.text.toStdString());
        EXPECT_GE(x, left - 0.5);
        EXPECT_LE(x + op.w, left + Sheet::LineWidth + 0.5);
        EXPECT_GE(vp->fonts()[op.font].size, print::kSmallestPoints);
        // Within the seal's height, below its first line's top.
        EXPECT_GE(y, Sheet::FirstRowTop + row * Sheet::RowPitch - 0.5);
        EXPECT_LE(y + op.h, Sheet::FirstRowTop + (row + 1) * Sheet::RowPitch);
        seals[{row, right ? 1 : 0}] << op.text;
    }
    const QStringList first = seals[{0, 0}];
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[1], forty);  // smaller, whole
    EXPECT_TRUE(first[2].endsWith(u"…"_qs) && fifty.startsWith(first[2].chopped(1))) << first[2].toStdString();
    EXPECT_TRUE(first[3].endsWith(u"… 様"_qs)) << first[3].toStdString();
    EXPECT_TRUE(longName.startsWith(first[3].chopped(3)));
    EXPECT_EQ(first[4], u"(0000003)"_qs);
    EXPECT_EQ(seals[(std::pair{0, 1})], (QStringList{u"〒100-0004"_qs, u"港区4"_qs, u"高橋不動産 様"_qs, u"(0000004)"_qs}));
    EXPECT_TRUE(seals[(std::pair{1, 0})].value(2).endsWith(u"… 様"_qs));
    // The first lines still on the stock's places.
    const auto lines = firstLines(*vp);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[1].x - lines[0].x, 5379, 0.5);
    EXPECT_NEAR(lines[2].y - lines[0].y, Sheet::RowPitch, 0.5);
    const QString pdf = testing_support::testFile(QStringLiteral("long_seals.pdf"));
    ASSERT_TRUE(vp->writePdf(pdf));
    picture(pdf, QStringLiteral("long_seals"));
}

class SealScreens : public AddressSeals {
protected:
    void SetUp() override
    {
        AddressSeals::SetUp();
        exec(QStringLiteral(
            "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (1, '建設業'), (2, '不動産');"
            "INSERT INTO KKYA_MST (KKYACD, KKYANM, POST, ADDR1, ADDR2, BUNCD) VALUES"
            " ('1003', '丙工業', '100-0003', '港区3', NULL, 2), ('1001', '甲建設', NULL, '港区1', '1F', 1),"
            " ('1002', '乙商事', '100-0002', '港区2', NULL, 2);"
            "INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, POST, ADDR1, KEISKB) VALUES"
            " (2, '1002', '乙商事', '100-0002', '港区2', 2), (1, '1001', '甲建設', NULL, '港区1', 2),"
            " (NULL, '1003', '丙工業', '100-0003', '港区3', 1), (2, '1002', '乙商事（別）', NULL, NULL, 2),"
            " (5, '1003', '丙工業', NULL, NULL, 1)"));
    }
    // The seals' names by page, as the document shows them.
    static std::vector<QStringList> names(const print::PageDocument& vp)
    {
        std::vector<QStringList> pages;
        for (int p = 0; p < vp.PageCount(); ++p) {
            QStringList row;
            for (const QString& line : testing_support::pageRows(vp, p))
                if (line.contains(u'様'))
                    row << line;
            pages.push_back(row);
        }
        return pages;
    }
};

TEST_F(SealScreens, ClassesTypedTwiceAreWarnedOfAndPrintedTwiceStraightToThePrinter)
{
    reports::ReportScreen* w = openReport("mnuMast_Item_Kkya(2)", "KSP0060");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "ＤＭシール出力  【 A4用紙 】");
    auto* g = control<widgets::Grid>(w, "pfgGyos");
    EXPECT_EQ(g->items(), 12);
    w->grab().save(testing_support::testFile(QStringLiteral("KSP0060.png")));

    individual(w);
    enterCode(w, 0, QStringLiteral("1"));
    EXPECT_EQ(g->cellText(0, 1), "建設業");
    enterCode(w, 1, QStringLiteral("01"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("顧客分類№が重複しています。")});
    EXPECT_EQ(g->row(), 1);
    enterCode(w, 2, QStringLiteral("2"));
    // Not on file over a good class: its name goes.
    enterCode(w, 3, QStringLiteral("2"));
    texts();
    enterCode(w, 3, QStringLiteral("7"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("入力されたコードは登録されていません。　顧客分類№")});
    EXPECT_EQ(g->cellText(3, 1), "");
    enterCode(w, 3, QString());
    QTest::mouseClick(button(w, "CmdF9"), Qt::LeftButton);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    EXPECT_EQ(shell::SRC0000::openPicker()->windowTitle(), "顧客分類検索");
    shell::SRC0000::openPicker()->close();
    settle();

    std::vector<QStringList> sent;
    print::setPrintHandler([&](const print::PageDocument& vp) {
        sent = names(vp);
        return true;
    });
    boxes.queueAnswer(shell::AnswerYes);
    EXPECT_TRUE(testing_support::previewing([&] { fkey(w, 7); }, w).empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ａ４用紙をセットしてください。印刷してよろしいですか？")});
    // Class 1 twice, then class 2 going on in the right half of the row the second left half-filled.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (QStringList{"甲建設 様|甲建設 様", "乙商事 様|丙工業 様"}));
    EXPECT_TRUE(optSelect(w, 0)->isChecked());
    EXPECT_EQ(g->cellText(0, 0), "");

    // 一括出力 in preview: every customer by code, the print button as it stands.
    auto shown = testing_support::previewing([&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "DMｼｰﾙ出力【 A4用紙 】");
    EXPECT_TRUE(shown[0].printEnabled);
    ASSERT_EQ(shown[0].pages.size(), 1u);
    EXPECT_EQ(shown[0].pages[0], (QStringList{"〒|〒100-0002", "港区1|港区2", "1F", "甲建設 様|乙商事 様",
                                              "(1001)|(1002)", "〒100-0003", "港区3", "丙工業 様", "(1003)"}));
}

TEST_F(SealScreens, CertificateCustomersAreAlwaysPreviewed)
{
    reports::ReportScreen* w = openReport("mnuKeisin_Item(7)", "KSP0050");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "ＤＭシール出力  【 A4用紙 】   ※工事証明書を発送する顧客用");
    w->grab().save(testing_support::testFile(QStringLiteral("KSP0050.png")));

    boxes.queueAnswer(shell::AnswerYes);
    auto all = testing_support::previewing([&] { fkey(w, 7); }, w,
                                           [](shell::PRN0000* prn, size_t) {
                                               prn->grab().save(
                                                   testing_support::testFile(QStringLiteral("KSP0050_preview.png")));
                                           });
    EXPECT_EQ(texts().size(), 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].caption, "DMｼｰﾙ出力【 A4用紙 】");
    EXPECT_FALSE(all[0].printEnabled);
    EXPECT_EQ(all[0].pages[0], (QStringList{"〒|〒100-0002", "港区1|港区2", "甲建設 様|乙商事 様", "(1)|(2)"}));
    EXPECT_EQ(printed, 0);

    // Chosen customers: one seal each from its first row, any class; none for one without rows.
    exec(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('1009', '己商店')"));
    individual(w);
    enterCode(w, 0, QStringLiteral("1003"));
    enterCode(w, 1, QStringLiteral("1009"));
    enterCode(w, 2, QStringLiteral("1002"));
    EXPECT_TRUE(texts().isEmpty());
    auto chosen = testing_support::previewing([&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(chosen[0].printEnabled);
    EXPECT_EQ(chosen[0].pages[0],
              (QStringList{"〒100-0003|〒100-0002", "港区3|港区2", "丙工業 様|乙商事 様", "(0)|(2)"}));
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
}

}  // namespace
