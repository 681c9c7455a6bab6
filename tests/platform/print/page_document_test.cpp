#include "platform/print/page_document.h"
#include "platform/print/page_fonts.h"
#include "platform/print/printer.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <optional>

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

using print::PageDocument;
using print::PageOp;

std::vector<PageOp> ops(const PageDocument& d, int page, PageOp::Kind kind)
{
    std::vector<PageOp> out;
    for (PageOp& op : d.pageOps(page))
        if (op.kind == kind)
            out.push_back(std::move(op));
    return out;
}

std::optional<PageOp> findText(const PageDocument& d, int page, const QString& text)
{
    for (PageOp& op : d.pageOps(page))
        if (op.kind == PageOp::Text && op.text == text)
            return std::move(op);
    return std::nullopt;
}

// The page document as a report finds it after the reset of the preview.
class PageDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.setPreview(true);
        doc.setFontName(QStringLiteral("ＭＳ ゴシック"));
        doc.setFontSize(10);
        doc.setMarginTop(1008);
        doc.setSpaceBefore(20);
        doc.setSpaceAfter(20);
    }
    double bottom() const { return doc.docPageHeight() - 2 * PageDocument::printableOffset() - doc.MarginBottom(); }
    double right() const { return doc.docPageWidth() - 2 * PageDocument::printableOffset() - doc.MarginRight(); }
    PageDocument doc;
};

TEST_F(PageDocumentTest, PaperSizesInTwips)
{
    struct {
        int code;
        double width, height;
    } papers[] = {{print::PaperA4, 11906, 16838},
                  {print::PaperB4, 14570, 20636},
                  {print::PaperB5, 10318, 14570},
                  {print::PaperA5, 8391, 11906}};
    for (const auto& p : papers) {
        doc.setPaperSize(p.code);
        doc.setOrientation(print::Portrait);
        EXPECT_EQ(doc.PageWidth(), p.width) << p.code;
        EXPECT_EQ(doc.PageHeight(), p.height) << p.code;
        doc.setOrientation(print::Landscape);
        EXPECT_EQ(doc.PageWidth(), p.height) << p.code;
        EXPECT_EQ(doc.PageHeight(), p.width) << p.code;
        doc.StartDoc();
        EXPECT_EQ(doc.docPageWidth(), p.height);
        EXPECT_EQ(doc.docPageHeight(), p.width);
    }
    doc.setPaperSize(99);
    EXPECT_EQ(doc.PaperSize(), print::PaperA4);
}

TEST_F(PageDocumentTest, TextsShareALineUntilACarriageReturn)
{
    doc.setPaperSize(print::PaperA4);
    doc.setOrientation(print::Landscape);
    doc.StartDoc();
    doc.setTextAlign(print::AlignLeft);
    doc.Text(QStringLiteral("2024/03/01"));
    doc.setTextAlign(print::AlignRight);
    doc.Text(QStringLiteral("担当者:山田     \r"));
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.setTextAlign(print::AlignCenter);
    doc.Text(QStringLiteral("支払実績算定表"));
    doc.setFontBold(false);
    doc.setFontSize(10);
    doc.setTextAlign(print::AlignRight);
    doc.Text(QStringLiteral("Page:1     \r"));
    doc.EndDoc();

    const std::optional<PageOp> date = findText(doc, 0, "2024/03/01");
    const std::optional<PageOp> who = findText(doc, 0, "担当者:山田     ");
    const std::optional<PageOp> title = findText(doc, 0, "支払実績算定表");
    const std::optional<PageOp> pageNo = findText(doc, 0, "Page:1     ");
    ASSERT_TRUE(date && who && title && pageNo);
    EXPECT_EQ(date->y, who->y);
    EXPECT_DOUBLE_EQ(date->y, 1008 + 20);  // margin and space before
    EXPECT_EQ(date->x, 0);
    EXPECT_NEAR(who->x + who->w, right(), 0.01);
    // Line two: 14 points with a 10-point text on the same base line.
    EXPECT_DOUBLE_EQ(title->y, 1008 + 20 + 200 + 20 + 20);
    EXPECT_EQ(title->y, pageNo->y);
    EXPECT_EQ(title->baseline, pageNo->baseline);
    EXPECT_EQ(title->h, 280);
    EXPECT_NEAR(title->x + title->w / 2, right() / 2, 0.01);
    EXPECT_TRUE(doc.fonts()[title->font].bold);
    EXPECT_EQ(doc.fonts()[title->font].size, 14);
    EXPECT_DOUBLE_EQ(doc.CurrentY(), title->y + 280 + 20);
}

// A tab is measured and drawn as one blank, in a text and in a cell; a
// stored value put on one line shows each of its breaks as a blank.
TEST_F(PageDocumentTest, ATabIsOneBlankInTheMeasureAndTheDrawing)
{
    doc.StartDoc();
    doc.Text(QStringLiteral("担当\t者\r"));
    doc.AddTable(QStringLiteral("<+1400|<+1400;"), QString(), print::TableRows({u"a\tb"_qs, u"c"_qs}));
    doc.EndDoc();
    const auto& fonts = doc.fonts();
    for (const char* drawn : {"担当 者", "a b"}) {
        const std::optional<PageOp> found = findText(doc, 0, QString::fromUtf8(drawn));
        ASSERT_TRUE(found) << drawn;
        EXPECT_NEAR(found->w, print::detail::metricsFor(fonts[found->font]).advance(QString::fromUtf8(drawn)), 0.01);
    }
    EXPECT_EQ(print::oneLine(u"上町\r\n建設\n工業\r店"_qs), u"上町 建設 工業 店"_qs);
    EXPECT_EQ(print::oneLine(u"上町建設"_qs), u"上町建設"_qs);
}

TEST_F(PageDocumentTest, LongTextWrapsBetweenTheIndents)
{
    doc.StartDoc();
    doc.setIndentLeft(2000);
    doc.setIndentRight(1000);
    doc.setFontSize(12);
    const QString body = QString(60, QChar(u'あ')) + "\r" + QStringLiteral("次の段落");
    doc.Text(body);
    doc.EndDoc();
    const auto texts = ops(doc, 0, PageOp::Text);
    ASSERT_GE(texts.size(), 3u);
    double lastY = -1;
    QString joined;
    for (const PageOp& t : texts) {
        EXPECT_GE(t.x, 2000 - 0.01);
        EXPECT_LE(t.x + t.w, right() - 1000 + 0.5);
        EXPECT_GT(t.y, lastY);
        lastY = t.y;
        joined += t.text;
    }
    EXPECT_EQ(joined, QString(60, QChar(u'あ')) + QStringLiteral("次の段落"));
    EXPECT_EQ(texts.front().x, 2000);
}

TEST_F(PageDocumentTest, TableOfTwoHundredRowsBreaksPagesWithItsHeader)
{
    doc.setPaperSize(print::PaperA4);
    doc.setOrientation(print::Portrait);
    doc.setTableBorder(7);
    doc.StartDoc();
    const QString format = QStringLiteral("<+2000|>+800;");
    const QString header = QStringLiteral("名前|金額;");
    QString body;
    for (int i = 1; i <= 200; ++i)
        body += QStringLiteral("行%1|%2;").arg(i).arg(i * 100);
    doc.AddTable(format, header, body);
    doc.EndDoc();

    ASSERT_GT(doc.PageCount(), 3);
    int next = 1;
    for (int p = 0; p < doc.PageCount(); ++p) {
        const auto texts = ops(doc, p, PageOp::Text);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "名前") << "page " << p + 1;
        EXPECT_EQ(texts[1].text, "金額");
        EXPECT_DOUBLE_EQ(texts[0].y, 1008 + 20);  // header at the top margin, padded
        for (size_t i = 2; i < texts.size(); i += 2) {
            EXPECT_EQ(texts[i].text, QStringLiteral("行%1").arg(next));
            EXPECT_EQ(texts[i + 1].text, QString::number(next * 100));
            EXPECT_LE(texts[i].y + texts[i].h + 20, bottom() + 0.5);
            // right-aligned in its 800-twip column after the 2000 one
            EXPECT_NEAR(texts[i + 1].x + texts[i + 1].w, 2000 + 800 - 40, 0.01);
            ++next;
        }
    }
    EXPECT_EQ(next, 201);
    // The last row of a full page leaves no room for one more.
    const auto first = ops(doc, 0, PageOp::Text);
    EXPECT_GT(first.back().y + first.back().h + 20 + 240, bottom());
}

TEST_F(PageDocumentTest, AppendedRowsRepeatTheTableHeaderOnANewPage)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.setTextAlign(print::AlignCenter);
    doc.AddTable("^+1400|^+1800;", "\r借方科目\r|金  額;", "");
    int rows = 0;
    while (doc.PageCount() == 1) {
        doc.AddTable("<+1400|>+1800;", "x|y;", QStringLiteral("科目|%1;").arg(++rows), 0, 0, true);
    }
    doc.EndDoc();
    const auto texts = ops(doc, 1, PageOp::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "借方科目");  // the stored header, not the appended call's
    EXPECT_EQ(texts[1].text, "金  額");
    EXPECT_EQ(texts[3].text, QString::number(rows));
    // Centred table on the new page as on the first.
    EXPECT_EQ(findText(doc, 0, "借方科目")->x, texts[0].x);
}

TEST_F(PageDocumentTest, CarriageReturnInACellMakesTwoLines)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.AddTable(">+1200|<+4050;", "カナ\r業者C|業者名;", "ﾔﾏﾀﾞ\r0001|山田建設;");
    doc.EndDoc();
    const std::optional<PageOp> kana = findText(doc, 0, "ﾔﾏﾀﾞ");
    const std::optional<PageOp> code = findText(doc, 0, "0001");
    const std::optional<PageOp> name = findText(doc, 0, "山田建設");
    ASSERT_TRUE(kana && code && name);
    EXPECT_EQ(code->y - kana->y, 200);
    EXPECT_EQ(name->y, kana->y);
    // Header two lines high, so the body row starts 2 × 200 + padding lower.
    const std::optional<PageOp> headTop = findText(doc, 0, "カナ");
    EXPECT_EQ(kana->y - headTop->y, 400 + 40);
    EXPECT_DOUBLE_EQ(doc.CurrentY(), kana->y - 20 + 400 + 40);
}

// The drawn lines of a page by position, top down: each line's offset from
// the first line's top, and its texts from the left, joined.
QStringList linesByPosition(const PageDocument& d, int page)
{
    std::vector<PageOp> texts = ops(d, page, PageOp::Text);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageOp& a, const PageOp& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    QStringList lines;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i == 0 || texts[i].y != texts[i - 1].y)
            lines << QStringLiteral("%1:").arg(double(texts[i].y - texts.front().y));
        lines.last() += texts[i].text;
    }
    return lines;
}

// A CR LF is one line break, as a CR alone and an LF alone are: the line
// after it is one line's pitch lower (240 twips at 12 points), in a text, in
// a table's cell and in the measure of a text's height. An LF CR is two.
TEST(PageDocumentBreaks, ACarriageReturnAndLineFeedIsOneLineBreak)
{
    struct Case {
        const char16_t* text;
        const char* lines;  // by position, joined by " "
    };
    const Case cases[] = {
        {u"一\r\n二", "0:一 240:二"},     {u"一\r二", "0:一 240:二"},   {u"一\n二", "0:一 240:二"},
        {u"一\r\n\r\n二", "0:一 480:二"}, {u"一\n\r二", "0:一 480:二"}, {u"一\r\r\n二\r\n三", "0:一 480:二 720:三"},
        {u"一二\r\n", "0:一二"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QString(text).replace(u'\r', u"CR"_qs).replace(u'\n', u"LF"_qs).toStdString());
        const auto setUp = [](PageDocument& d) {
            d.setPreview(true);
            d.setFontName(QStringLiteral("ＭＳ ゴシック"));
            d.setFontSize(12);
            d.setSpaceBefore(0);
            d.setSpaceAfter(0);
        };
        PageDocument drawn;
        setUp(drawn);
        drawn.StartDoc();
        drawn.Text(text);
        drawn.Text(QStringLiteral("終\r"));
        drawn.EndDoc();
        QStringList lines = linesByPosition(drawn, 0);
        ASSERT_FALSE(lines.isEmpty());
        // The closing text starts the line after the last break.
        const QString last = lines.takeLast();
        EXPECT_TRUE(last.endsWith(u"終"_qs)) << last.toStdString();
        if (!text.endsWith(u'\n') && !text.endsWith(u'\r'))
            lines << last.chopped(1);
        EXPECT_EQ(lines.join(u' '), QString::fromUtf8(c.lines));

        // A table cell with the text: its lines one pitch apart too.
        PageDocument table;
        setUp(table);
        table.StartDoc();
        table.AddTable(QStringLiteral("<+3000;"), QString(), print::TableRows({text}));
        table.EndDoc();
        EXPECT_EQ(linesByPosition(table, 0).join(u' '), QString::fromUtf8(c.lines));

        // The measure: as many lines as the text breaks into.
        const qsizetype breaks = text.count(u'\r') + text.count(u'\n') - text.count(u"\r\n"_qs);
        EXPECT_DOUBLE_EQ(drawn.TextHeight(text), 240.0 * double(breaks + 1));
    }
}

TEST_F(PageDocumentTest, CellsGivenOneByOneKeepTheirSeparators)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    const QString format = QStringLiteral("<+2000|<+2000|>+1000;");
    doc.AddTable(format, print::TableRows({QStringLiteral("山田;建材"), QStringLiteral("名前|")}), print::TableRows());
    print::TableRows body({QStringLiteral("型枠|鉄筋"), QStringLiteral("a;b\rc"), QStringLiteral("1")});
    body.addRow({QStringLiteral(";"), QString(), QStringLiteral("|")});
    doc.AddTable(format, QStringLiteral("x|y|z;"), body, 0, 0, true);
    // An empty row of no cells is a row all the same.
    doc.AddTable(format, QStringLiteral("x|y|z;"), print::TableRows(QStringList()), 0, 0, true);
    doc.AddTable(format, QStringLiteral("x|y|z;"), {QStringLiteral("last")}, 0, 0, true);
    doc.EndDoc();
    EXPECT_EQ(doc.pageTexts(0), (QStringList{"山田;建材", "名前|", "型枠|鉄筋", "a;b", "c", "1", ";", "|", "last"}));
    const std::optional<PageOp> item = findText(doc, 0, "型枠|鉄筋");
    const std::optional<PageOp> second = findText(doc, 0, "a;b");
    const std::optional<PageOp> third = findText(doc, 0, "c");
    const std::optional<PageOp> alone = findText(doc, 0, ";");
    const std::optional<PageOp> last = findText(doc, 0, "last");
    ASSERT_TRUE(item && second && third && alone && last);
    EXPECT_EQ(item->x, 40);
    EXPECT_EQ(second->x, 2040);
    EXPECT_EQ(second->y, item->y);
    EXPECT_EQ(third->y, item->y + 200);             // the carriage return still breaks the line
    EXPECT_EQ(alone->y, item->y + 400 + 40);        // the next row, under the two-line one
    EXPECT_EQ(last->y, alone->y + 2 * (200 + 40));  // after the empty row
    EXPECT_NEAR(findText(doc, 0, "|")->x + findText(doc, 0, "|")->w, 5000 - 40, 0.01);
}

TEST_F(PageDocumentTest, HeaderCellsStandInTheMiddleOfTheirRow)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.AddTable("^+1000|<+2000|<+2000|<+2000;", "\r業者C\r|業者名|カナ\r名前|上\r中\r下;", "1|相沢|ｱｲｻﾞﾜ|x;");
    doc.EndDoc();
    const double top = findText(doc, 0, "上")->y;
    EXPECT_EQ(findText(doc, 0, "業者C")->y, top + 200);
    EXPECT_EQ(findText(doc, 0, "業者名")->y, top + 200);  // one line, on the middle one
    EXPECT_EQ(findText(doc, 0, "カナ")->y, top + 100);    // two lines, around the middle
    EXPECT_EQ(findText(doc, 0, "名前")->y, top + 300);
    // Body rows keep their cells at the top.
    EXPECT_EQ(findText(doc, 0, "相沢")->y, top + 600 + 40);
    EXPECT_EQ(findText(doc, 0, "1")->y, top + 600 + 40);
}

TEST_F(PageDocumentTest, ATextTooWideForItsCellShrinksToFit)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    const double width = 1400;
    const QString format = QStringLiteral(">+1400|<+1400|^+1400|<+600;");
    const QString amount = QStringLiteral("130,507,700,006");  // 15 half-width characters: 1,500 twips at 10 points
    const QString tooLong = QString(30, u'工');                // 6,000 twips: not even at 6 points
    doc.AddTable(format, print::TableRows({amount, QStringLiteral("支払累計金額合計"), amount, QStringLiteral("ab")}),
                 print::TableRows());
    doc.AddTable(format, QString(), {amount, amount, QStringLiteral("1,000"), tooLong}, 0, 0, true);
    doc.EndDoc();
    const auto& fonts = doc.fonts();
    double cellLeft[] = {0, 1400, 2800, 4200};
    double cellWidth[] = {width, width, width, 600};
    int shrunk = 0;
    for (const PageOp& t : ops(doc, 0, PageOp::Text)) {
        const int column = int(std::upper_bound(std::begin(cellLeft), std::end(cellLeft), t.x + 1) - cellLeft) - 1;
        ASSERT_GE(column, 0);
        const double size = fonts[t.font].size;
        SCOPED_TRACE(t.text.toStdString());
        // Whole, inside the cell less its padding, in a size that fits; a
        // wrapped text's every line inside the same padding.
        EXPECT_GE(t.x, cellLeft[column] + 40 - 0.5);
        EXPECT_LE(t.x + t.w, cellLeft[column] + cellWidth[column] - 40 + 0.5);
        if (t.text.startsWith(u'工')) {
            EXPECT_EQ(size, 10) << "a text too long at 6 points wraps at its size";
            continue;
        }
        EXPECT_GE(size, 6);
        EXPECT_NEAR(t.w, print::detail::metricsFor(fonts[t.font]).advance(t.text), 0.01);
        if (t.text == amount || t.text == u"支払累計金額合計") {
            EXPECT_LT(size, 10);
            print::PageFont larger = fonts[t.font];
            larger.size += 0.5;
            EXPECT_GT(print::detail::metricsFor(larger).advance(t.text), cellWidth[column] - 80)
                << "no smaller than it needs";
            // On the base line of the row's other texts.
            EXPECT_NEAR(t.baseline - t.y, 200 * 0.86, 0.01);
            ++shrunk;
        } else {
            EXPECT_EQ(size, 10);
        }
    }
    EXPECT_EQ(shrunk, 5);
    QStringList pieces;
    for (const PageOp& t : ops(doc, 0, PageOp::Text))
        if (t.text.startsWith(u'工'))
            pieces << t.text;
    EXPECT_EQ(pieces.join(QString()), tooLong);
    EXPECT_GT(pieces.size(), 1);
}

TEST_F(PageDocumentTest, AHeaderGivenByItsCellsRepeatsOnANewPage)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.AddTable("<+3000|>+1000;", print::TableRows({QStringLiteral("工事|名;"), QStringLiteral("金額")}),
                 print::TableRows());
    int rows = 0;
    while (doc.PageCount() == 1)
        doc.AddTable("<+3000|>+1000;", QString(), {QStringLiteral("行"), QString::number(++rows)}, 0, 0, true);
    doc.EndDoc();
    EXPECT_EQ(doc.pageTexts(1), (QStringList{"工事|名;", "金額", "行", QString::number(rows)}));
}

TEST_F(PageDocumentTest, EveryTableBorderDrawsItsRules)
{
    struct {
        int border;
        int horizontal, vertical;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 3, 0}, {4, 3, 2},
                 {5, 1, 4},  {6, 3, 4}, {7, 4, 4}, {8, 4, 2}, {9, 3, 4}, {10, 0, 0}};
    for (const auto& c : cases) {
        PageDocument d;
        d.setPreview(true);
        d.setTableBorder(c.border);
        d.StartDoc();
        // a header and two body rows in three columns
        d.AddTable("<+1000|<+1000|<+1000;", "a|b|c;", "1|2|3;4|5|6;");
        d.EndDoc();
        int h = 0, v = 0;
        for (const PageOp& l : ops(d, 0, PageOp::Line))
            (l.y == l.y2 ? h : v)++;
        EXPECT_EQ(h, c.horizontal) << "border " << c.border;
        EXPECT_EQ(v, c.vertical) << "border " << c.border;
    }
}

TEST_F(PageDocumentTest, RowsAddedOneByOneShareTheirColumnRules)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.AddTable("<+1000|>+1000;", "a|b;", "");
    for (int i = 0; i < 40; ++i)
        doc.AddTable("<+1000|>+1000;", "a|b;", QStringLiteral("%1|%2;").arg(i).arg(i), 0, 0, true);
    doc.setTableBorder(4);
    doc.AddTable("<+1000|>+1000;", "a|b;", "計|999;", 0, 0, true);
    doc.EndDoc();
    int vertical = 0, horizontal = 0;
    for (const PageOp& l : ops(doc, 0, PageOp::Line))
        (l.x == l.x2 ? vertical : horizontal)++;
    EXPECT_EQ(vertical, 3);         // one rule per column edge, lengthened row by row
    EXPECT_EQ(horizontal, 42 + 1);  // a rule between rows, none twice
    // The total's box has no middle rule: that one stops above it.
    const std::optional<PageOp> total = findText(doc, 0, "計");
    for (const PageOp& l : ops(doc, 0, PageOp::Line))
        if (l.x == 1000 && l.x2 == 1000)
            EXPECT_NEAR(l.y2, total->y - 20, 0.01);
        else if (l.x == l.x2)
            EXPECT_NEAR(l.y2, total->y - 20 + 240, 0.01);
}

TEST_F(PageDocumentTest, TableFollowsTheAlignmentAndMargins)
{
    doc.setMarginLeft(288);
    doc.setMarginRight(288);
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.setTextAlign(print::AlignRight);
    doc.AddTable("^+1000|^+1000;", "担当者|電算;", "");
    doc.AddTable("^+1000|^+1000;", "", "\r\r|\r\r;", 0, 0, true);
    doc.setTextAlign(print::AlignLeft);
    doc.Text("工事名:\r");
    doc.EndDoc();
    const std::optional<PageOp> stamp = findText(doc, 0, "担当者");
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(stamp->x + stamp->w / 2, right() - 2000 + 500, 0.01);
    const std::optional<PageOp> line = findText(doc, 0, "工事名:");
    EXPECT_EQ(line->x, 288);
    // Under the three-line seal row.
    EXPECT_DOUBLE_EQ(line->y, stamp->y - 20 + 240 + 640 + 20);
}

TEST_F(PageDocumentTest, UnruledTablesKeepTheLinePitch)
{
    doc.setFontName("ＭＳ明朝");
    doc.setFontSize(12);
    doc.StartDoc();
    doc.AddTable("898|4939|440|4939;", "|||;", "\r\r|一\r二\r三\r四\r五||一\r二\r三\r四\r五;\r\r\r\r", 0, 0, true);
    doc.AddTable("898|4939|440|4939;", "|||;", "\r\r|六||七;", 0, 0, true);
    doc.EndDoc();
    EXPECT_DOUBLE_EQ(findText(doc, 0, "六")->y - findText(doc, 0, "一")->y, 2400);
    EXPECT_EQ(findText(doc, 0, "一")->x, 898 + 40);
    EXPECT_EQ(ops(doc, 0, PageOp::Line).size(), 0u);
}

TEST_F(PageDocumentTest, LinesBoxesAndMeasures)
{
    doc.StartDoc();
    doc.setPenWidth(30);
    doc.DrawLine(100, 200, 3000, 200);
    doc.setBrushStyle(1);
    doc.DrawRectangle(100, 300, 2000, 900);
    doc.setPenStyle(5);
    doc.DrawLine(0, 0, 10, 10);
    doc.EndDoc();
    const auto lines = ops(doc, 0, PageOp::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].penWidth, 30);
    const auto boxes = ops(doc, 0, PageOp::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(qAlpha(boxes[0].fill), 0);
    // Half-width characters of the fixed-pitch Gothic are half an em.
    EXPECT_DOUBLE_EQ(doc.TextWidth("ABCD"), 400);
    EXPECT_DOUBLE_EQ(doc.TextWidth("漢字\r漢"), 400);
    EXPECT_DOUBLE_EQ(doc.TextHeight("a\rb"), 400);
}

TEST_F(PageDocumentTest, DocumentLifecycle)
{
    int printed = 0;
    print::setPrintHandler([&](const PageDocument& d) {
        printed += d.PageCount();
        return true;
    });
    doc.setPreview(false);
    doc.StartDoc();
    doc.Text("1\r");
    doc.NewPage();
    doc.Text("2");
    doc.EndDoc();
    EXPECT_EQ(printed, 2);  // a direct print goes at EndDoc
    EXPECT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(doc.pageTexts(1), QStringList{"2"});
    doc.setPreviewPage(5);
    EXPECT_EQ(doc.PreviewPage(), 2);
    doc.setPreviewPage(0);
    EXPECT_EQ(doc.PreviewPage(), 1);
    EXPECT_TRUE(doc.PrintDoc());
    EXPECT_EQ(printed, 4);
    doc.KillDoc();
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_FALSE(doc.PrintDoc());
    print::setPrintHandler({});

    doc.setPreview(true);
    doc.StartDoc();
    for (int i = 0; i < 200; ++i)
        doc.Text("line\r");
    doc.EndDoc();
    EXPECT_GT(doc.PageCount(), 1);  // text runs on to a new page by itself
    EXPECT_EQ(printed, 4);
}

TEST_F(PageDocumentTest, MembersByName)
{
    EXPECT_TRUE(doc.setByName("FontName", "ＭＳ 明朝"));
    EXPECT_TRUE(doc.setByName("MarginTop", 300));
    EXPECT_TRUE(doc.setByName("TableSep", "|;"));
    EXPECT_TRUE(doc.setByName("EmptyColor", qint64(2147483660LL)));
    EXPECT_TRUE(doc.setByName("Zoom", 100));
    EXPECT_FALSE(doc.setByName("NoSuchMember", 1));
    EXPECT_EQ(doc.FontName(), "ＭＳ 明朝");
    EXPECT_EQ(doc.MarginTop(), 300);
    EXPECT_EQ(doc.byName("emptycolor").toLongLong(), 2147483660LL);
    doc.setZoom(1000);
    EXPECT_EQ(doc.Zoom(), 400);
}

TEST(PageFonts, WindowsNamesBecomeIpaFonts)
{
    using print::detail::substituteFamily;
    EXPECT_EQ(substituteFamily("ＭＳ ゴシック"), "IPAGothic");
    EXPECT_EQ(substituteFamily("ＭＳ Ｐゴシック"), "IPAPGothic");
    EXPECT_EQ(substituteFamily("ＭＳ 明朝"), "IPAMincho");
    EXPECT_EQ(substituteFamily("ＭＳ明朝"), "IPAMincho");
    EXPECT_EQ(substituteFamily("ＭＳ Ｐ明朝"), "IPAPMincho");
    EXPECT_EQ(substituteFamily("MS Gothic"), "IPAGothic");
    EXPECT_EQ(QFontInfo(print::detail::drawingFont({"ＭＳ 明朝", 10})).family(), "IPAMincho");
}

// A page keeps its operations in a few words each and its texts once: read
// back, every field is the one put in, to the bit (-0, a NaN's payload),
// a text that came before is the same text, a rule lengthened after later
// texts ends where it was last told, and a rule or box carries no text.
TEST(StoredPage, GivesBackEveryOperationToTheBit)
{
    print::detail::OpStyles styles;
    print::detail::StoredPage page;
    const float nan = std::bit_cast<float>(0x7fc01234u);
    std::vector<PageOp> put;
    auto add = [&](PageOp op) {
        const quint32 style = styles.id({op.penStyle, op.font, op.color, op.fill, std::bit_cast<quint32>(op.penWidth)});
        const size_t end = page.add(op, style, op.text);
        if (op.kind != PageOp::Text)
            op.text.clear();
        put.push_back(op);
        return end;
    };
    auto text = [](const QString& t, float x, float y, quint16 font = 0) {
        PageOp op;
        op.text = t;
        op.font = font;
        op.x = x;
        op.y = y;
        op.w = 123.25f;
        op.h = 200;
        op.baseline = y + 172;
        return op;
    };
    PageOp rule;
    rule.kind = PageOp::Line;
    rule.penStyle = 2;
    rule.penWidth = 10;
    rule.color = 0xff102030;
    rule.x = rule.x2 = 500;
    rule.y = 1000;
    rule.y2 = 1240;
    const size_t ruleEnd = add(rule);
    add(text(u"20/04/末"_qs, 540, 1020));
    add(text(u"山田建設"_qs, 1800, 1020, 3));
    add(text(u"20/04/末"_qs, 540, 1260));  // again: the same text
    add(text(QString(), -0.0f, nan));
    add(text(u"20/04/末"_qs, std::numeric_limits<float>::denorm_min(), 1260));
    PageOp box = rule;
    box.kind = PageOp::Box;
    box.fill = 0xffe0e0e0;
    box.penStyle = 5;
    box.text = u"none"_qs;  // not kept
    add(box);
    PageOp fill;
    fill.kind = PageOp::Fill;
    fill.fill = 0xff00ff00;
    fill.x2 = fill.y2 = -0.0f;
    add(fill);
    page.setY2(ruleEnd, 1480.5f);
    put[0].y2 = 1480.5f;
    page.finish();

    const std::vector<PageOp> got = page.read(styles);
    ASSERT_EQ(got.size(), put.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const PageOp &a = got[i], &b = put[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.penStyle, b.penStyle);
        EXPECT_EQ(a.font, b.font);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.fill, b.fill);
        EXPECT_EQ(a.text, b.text);
        for (const auto field : {&PageOp::x, &PageOp::y, &PageOp::w, &PageOp::h, &PageOp::x2, &PageOp::y2,
                                 &PageOp::baseline, &PageOp::penWidth})
            EXPECT_EQ(std::bit_cast<quint32>(a.*field), std::bit_cast<quint32>(b.*field));
    }
}

// The text cell of a stored page's row: rows a line apart, one column.
PageOp rowCell(int row)
{
    PageOp op;
    op.x = 540;
    op.y = float(1000 + row * 240);
    op.w = 800;
    op.h = 200;
    op.baseline = op.y + 172;
    return op;
}

// A text that came before on the page is kept once at every length about
// the four characters a step the page's index hashes (1 to 9), before the
// index grows (at its 33rd text) and after, and one that differs from it in
// its first or its last character alone is a text of its own: two pages of
// the same operations differ in bytes by the one text of the same length
// that only the second page draws anew.
TEST(StoredPage, KeepsATextOnceAtEveryLength)
{
    // 30 texts before: the repeat is looked up among 32, before the index
    // grows; 31: among 33, after.
    for (const int before : {30, 31})
        for (qsizetype size = 1; size <= 9; ++size) {
            SCOPED_TRACE(testing::Message() << before << " texts before, " << size << " characters");
            const QString text = u"支払済12345678"_qs.left(size);
            QString last = text, first = text;
            last[size - 1] = u'X';
            first[0] = u'X';
            const QString other(size, u'Y');
            const auto page = [&](const QString& third, std::vector<PageOp>& got) {
                print::detail::OpStyles styles;
                print::detail::StoredPage stored;
                int row = 0;
                for (; row < before; ++row)
                    stored.add(rowCell(row), styles.id({}), QStringLiteral("業者%1").arg(row));
                // The repeat from another string, as a report's cells are.
                const QString again(text.constData(), text.size());
                for (const QString& t : {text, last, third == text ? again : third, first})
                    stored.add(rowCell(row++), styles.id({}), t);
                stored.finish();
                got = stored.read(styles);
                return stored.bytes();
            };
            std::vector<PageOp> again, anew;
            const size_t onceBytes = page(text, again), anewBytes = page(other, anew);
            EXPECT_EQ(anewBytes - onceBytes, size_t(size) * sizeof(char16_t) + sizeof(quint32));
            ASSERT_EQ(again.size(), size_t(before) + 4);
            ASSERT_EQ(anew.size(), size_t(before) + 4);
            EXPECT_EQ(again[size_t(before)].text, text);
            EXPECT_EQ(again[size_t(before) + 1].text, last);
            EXPECT_EQ(again[size_t(before) + 2].text, text);
            EXPECT_EQ(again[size_t(before) + 3].text, first);
            EXPECT_EQ(anew[size_t(before) + 2].text, other);
        }
}

// A full page of a long ledger (a 13-column table ruled everywhere, 45 rows
// of dates, names and amounts) keeps within 28 KB.
TEST_F(PageDocumentTest, ALedgerPageKeepsWithinItsBytes)
{
    const QString format = QStringLiteral(
        "^+1008|>+720|<+1872|<+2880|>+1152|>+1152|>+1152|>+1152|>+1152|>+1152|>+1296|>+1152|>+1440;");
    doc.setPaperSize(print::PaperB4);
    doc.setOrientation(print::Landscape);
    doc.setTableBorder(7);
    doc.StartDoc();
    const print::TableRows head({u"年月日"_qs, u"No"_qs, u"支払先"_qs, u"支払内容（備考）"_qs, u"材料費"_qs,
                                 u"労務費"_qs, u"外注費"_qs, u"経費"_qs, u"諸経費"_qs, u"その他"_qs, u"合計"_qs,
                                 u"消費税"_qs, u"総合計"_qs});
    doc.AddTable(format, head, print::TableRows());
    for (int r = 0; doc.PageCount() < 4; ++r) {
        const QString amount = QString::number(100000 + r * 7919);
        doc.AddTable(format, head,
                     {QStringLiteral("20/%1/末").arg(r % 12 + 1), QString::number(r % 40),
                      QStringLiteral("業者%1建設").arg(r % 40), QStringLiteral("第%1回 出来高").arg(r), QString(),
                      amount, QString(), QString(), QString(), QString(), amount, QString::number(r * 10),
                      QString::number(100000 + r * 7929)},
                     0, 0, true);
    }
    doc.EndDoc();
    EXPECT_LE(doc.approximateBytes() / size_t(doc.PageCount()), 28u * 1024);
}

TEST_F(PageDocumentTest, RendersAPageOntoAnImage)
{
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.AddTable("<+3000;", "見出し;", "本文;");
    doc.EndDoc();
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.scale(794.0 / doc.docPageWidth(), 794.0 / doc.docPageWidth());
        doc.renderPage(0, p);
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
}

// The text that makes a page's text index grow (its 33rd, its 129th) is in
// the grown index: coming again at once it is kept once, as one that comes
// again when the index did not grow (the 32nd, the 128th) and an earlier one
// are. Two pages of the same operations whose last text is the newest or
// the first are the same bytes.
TEST(StoredPage, ATextAgainRightAfterTheIndexGrewIsKeptOnce)
{
    for (const int texts : {32, 33, 128, 129}) {
        SCOPED_TRACE(testing::Message() << texts << " texts before");
        const auto name = [](int row) { return QStringLiteral("業者%1").arg(row, 3, 10, QLatin1Char('0')); };
        const auto page = [&](int repeated, std::vector<PageOp>& got) {
            print::detail::OpStyles styles;
            print::detail::StoredPage stored;
            for (int row = 0; row < texts; ++row)
                stored.add(rowCell(row), styles.id({}), name(row));
            stored.add(rowCell(texts), styles.id({}), name(repeated));
            stored.finish();
            got = stored.read(styles);
            return stored.bytes();
        };
        std::vector<PageOp> newest, first;
        EXPECT_EQ(page(texts - 1, newest), page(0, first));
        ASSERT_EQ(newest.size(), size_t(texts) + 1);
        EXPECT_EQ(newest.back().text, name(texts - 1));
        EXPECT_EQ(first.back().text, name(0));
    }
}

}  // namespace
