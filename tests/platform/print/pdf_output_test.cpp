// Real PDF output, read back with poppler's tools.
#include "platform/print/page_document.h"
#include "platform/print/page_fonts.h"
#include "support/pdf_read.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using print::PageDocument;

struct PaperCase {
    int code;
    int orientation;
    const char* name;
    double widthPt, heightPt;  // as poppler reports the page
};

class PdfOutput : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PdfOutput, JapaneseTextComesBackOnTheRightPaper)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "poppler-utils (pdftotext) missing";
    const PaperCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));

    PageDocument doc;
    doc.setDocName(QStringLiteral("工種マスタリスト"));
    doc.setPreview(true);
    doc.setPaperSize(c.code);
    doc.setOrientation(c.orientation);
    doc.setTableBorder(7);
    doc.StartDoc();
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.setTextAlign(print::AlignCenter);
    doc.Text(QStringLiteral("工種マスタリスト\r"));
    doc.setFontBold(false);
    doc.setFontSize(10);
    doc.setTextAlign(print::AlignLeft);
    doc.AddTable(">+500|<+2000;", "工C|工種;", "01|基礎工事;02|鉄筋工事;");
    doc.NewPage();
    doc.setFontName(QStringLiteral("ＭＳ 明朝"));
    doc.Text(QStringLiteral("令和7年3月31日　様\r"));
    doc.EndDoc();
    ASSERT_TRUE(doc.writePdf(path));

    const QString text = testing_support::pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("工種マスタリスト"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("基礎工事")));
    EXPECT_TRUE(text.contains(QStringLiteral("鉄筋工事")));
    EXPECT_TRUE(text.contains(QStringLiteral("令和7年3月31日")));

    const QString info = testing_support::pdfInfo(path);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // The document's name is its title.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+工種マスタリスト$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const auto m = size.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), c.widthPt, 1.5) << c.name;
    EXPECT_NEAR(m.captured(2).toDouble(), c.heightPt, 1.5) << c.name;
}

// 1 mm = 72 / 25.4 points.
INSTANTIATE_TEST_SUITE_P(Papers, PdfOutput,
                         ::testing::Values(PaperCase{print::PaperA4, print::Portrait, "A4", 595.3, 841.9},
                                           PaperCase{print::PaperB4, print::Landscape, "B4", 1031.8, 728.5},
                                           PaperCase{print::PaperB5, print::Landscape, "B5", 728.5, 515.9},
                                           PaperCase{print::PaperA5, print::Portrait, "A5", 419.5, 595.3}));

TEST(PdfOutputFonts, IpaFontsAreEmbedded)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("pdffonts").isEmpty()) << "poppler-utils (pdffonts) missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fonts.pdf"));
    PageDocument doc;
    doc.setPreview(true);
    doc.StartDoc();
    doc.Text(QStringLiteral("ゴシック体\r"));
    doc.setFontName(QStringLiteral("ＭＳ 明朝"));
    doc.Text(QStringLiteral("明朝体\r"));
    doc.setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    doc.Text(QStringLiteral("Ｐゴシック\r"));
    doc.EndDoc();
    ASSERT_TRUE(doc.writePdf(path));
    const QString fonts = testing_support::pdfFonts(path);
    for (const char* family : {"IPAGothic", "IPAMincho", "IPAPGothic"}) {
        const QRegularExpression line(QStringLiteral("%1\\S*\\s+.*\\byes\\b").arg(family));
        EXPECT_TRUE(fonts.contains(line)) << family << "\n" << fonts.toStdString();
    }
}

TEST(PdfOutputPrinter, ThePrinterPathDrawsTheSamePages)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "poppler-utils (pdftotext) missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printer.pdf"));
    PageDocument doc;
    doc.setPreview(true);
    doc.setPaperSize(print::PaperB4);
    doc.setOrientation(print::Landscape);
    doc.StartDoc();
    doc.Text(QStringLiteral("工事台帳\r"));
    doc.EndDoc();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(doc.print(printer));
    EXPECT_TRUE(
        testing_support::pdfText(path, testing_support::PdfLayout::Flowing).contains(QStringLiteral("工事台帳")));
    EXPECT_TRUE(testing_support::pdfInfo(path).contains(QRegularExpression(QStringLiteral("Page size:\\s+103[12]"))));
}

// The texts of an A4 portrait document as a plain QPainter draws them on a
// PDF writer or a printer, each by drawText at its place in its font and
// colour, the painter in twips.
template <typename Device>
bool drawWithDrawText(const PageDocument& doc, Device& device, double scale)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.scale(scale, scale);
    for (int i = 0; i < doc.PageCount(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.translate(PageDocument::printableOffset(), PageDocument::printableOffset());
        for (const print::PageOp& op : doc.pageOps(i)) {
            if (op.kind != print::PageOp::Text)
                continue;
            painter.setFont(print::detail::drawingFont(doc.fonts()[op.font]));
            painter.setPen(QColor::fromRgb(op.color));
            painter.drawText(QPointF(op.x, op.baseline), op.text);
        }
        painter.restore();
    }
    return painter.end();
}

QPageLayout a4() { return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()); }

bool writeWithDrawText(const PageDocument& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(int(print::kTwipsPerInch));
    writer.setPageLayout(a4());
    return drawWithDrawText(doc, writer, 1);
}

// A PDF printer as PageDocument::print sets it up.
void setUpPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFullPage(true);
    printer.setPageLayout(a4());
}

// The pages as poppler draws them, at 150 dpi; only page `page` when given.
std::vector<QImage> pagePictures(const QString& pdf, const QString& folder, int page = 0)
{
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    testing_support::pdfPictures(pdf, prefix, page, 150);
    QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    std::vector<QImage> pictures;
    for (const QString& f : files) {
        pictures.emplace_back(dir.filePath(f));
        QFile::remove(dir.filePath(f));
    }
    return pictures;
}

QImage pagePicture(const QString& pdf, int page, const QString& folder)
{
    const std::vector<QImage> pictures = pagePictures(pdf, folder, page);
    return pictures.size() == 1 ? pictures[0] : QImage();
}

// How many pixels differ; -1 for pictures of different sizes or none.
qsizetype differingPixels(const QImage& x, const QImage& y)
{
    if (x.isNull() || x.size() != y.size())
        return -1;
    if (x == y)
        return 0;
    qsizetype differ = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            differ += x.pixel(col, row) != y.pixel(col, row);
    return differ;
}

qsizetype differingPixels(const QString& a, const QString& b, int page, const QString& folder)
{
    return differingPixels(pagePicture(a, page, folder), pagePicture(b, page, folder));
}

// Each word of a PDF with its box, in points, as poppler reads them.
QStringList words(const QString& pdf)
{
    QStringList out;
    for (const QString& line : testing_support::pdfWordBoxes(pdf).split(u'\n'))
        if (line.contains(QStringLiteral("<word")))
            out << line.trimmed();
    return out;
}

struct TextCase {
    const char* what;
    QString text;
    QString font;
    double size;
    bool bold, italic, underline, strikeout;
    long color;
};

// A PDF takes a text that comes again by its glyphs, laid out once for the
// document: every text must look as QPainter::drawText draws it, whatever
// it holds, the first time (drawText), the second (laid out) and after.
TEST(PdfOutputTexts, EveryTextLooksAsDrawTextDrawsIt)
{
    const QString gothic = QStringLiteral("ＭＳ ゴシック");
    const std::vector<TextCase> cases = {
        {"kanji and kana", QStringLiteral("工事別支払明細台帳　ｺｳｼﾞ ﾀﾞｲﾁｮｳ"), gothic, 10, false, false, false, false, 0},
        {"digits and marks", QStringLiteral("2024/03/31 ¥1,234,567 -98.5% 〒100-0001 ①②"), gothic, 9, false, false,
         false, false, 0},
        {"blanks before and after", QStringLiteral("   前後に空白   "), gothic, 10, false, false, false, false, 0},
        {"Latin that ligates", QStringLiteral("office affluent ffl Type"), QStringLiteral("ＭＳ 明朝"), 12, false,
         false, false, false, 0},
        {"a combining mark", QStringLiteral("か\u3099き\u309Aー"), gothic, 10, false, false, false, false, 0},
        {"a character past the basic plane", QStringLiteral("𠮷野家 様"), gothic, 10, false, false, false, false, 0},
        {"right to left inside", QStringLiteral("名前 \u05E9\u05DC\u05D5\u05DD abc 123"), gothic, 10, false, false,
         false, false, 0},
        {"zero width and soft hyphen", QStringLiteral("A\u200BB\u00ADC\u200DD"), gothic, 10, false, false, false,
         false, 0},
        {"a line separator", QStringLiteral("上\u2028下"), gothic, 10, false, false, false, false, 0},
        {"bold, proportional, large", QStringLiteral("御見積書 Ｐゴシック"), QStringLiteral("ＭＳ Ｐゴシック"), 18,
         true, false, false, false, 0},
        {"italic", QStringLiteral("斜体 Italic"), gothic, 11, false, true, false, false, 0},
        {"underlined", QStringLiteral("下線付き 金額"), gothic, 10, false, false, true, false, 0},
        {"struck out", QStringLiteral("取消線 1,000"), gothic, 10, false, false, false, true, 0},
        {"in red", QStringLiteral("赤字 -12,345"), gothic, 10, false, false, false, false, 0x0000FF},
        {"a font the office lacks", QStringLiteral("Courier 工事"), QStringLiteral("Courier New"), 10, false, false,
         false, false, 0},
    };
    QTemporaryDir dir;
    PageDocument doc;
    doc.setPreview(true);
    doc.StartDoc();
    auto write = [&](const TextCase& c) {
        doc.setFontName(c.font);
        doc.setFontSize(c.size);
        doc.setFontBold(c.bold);
        doc.setFontItalic(c.italic);
        doc.setFontUnderline(c.underline);
        doc.setFontStrikethru(c.strikeout);
        doc.setTextColor(c.color);
        doc.Text(c.text + u'\r');
    };
    // All of them on the first page, three times over; then each case on a
    // page of its own, looked at to name the texts that differ.
    for (int pass = 0; pass < 3; ++pass)
        for (const TextCase& c : cases)
            write(c);
    for (const TextCase& c : cases) {
        doc.NewPage();
        write(c);
        write(c);
    }
    doc.EndDoc();
    ASSERT_EQ(doc.PageCount(), int(cases.size()) + 1);
    const QString program = dir.filePath(QStringLiteral("program.pdf"));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    auto compare = [&](const char* how) {
        // Every word where drawText puts it, to the millionth of a point.
        EXPECT_EQ(words(program), words(plain)) << how;
        const qsizetype differ = differingPixels(program, plain, 1, dir.path());
        EXPECT_EQ(differ, 0) << how;
        if (differ == 0)
            return;
        const std::vector<QImage> ours = pagePictures(program, dir.path());
        const std::vector<QImage> theirs = pagePictures(plain, dir.path());
        ASSERT_EQ(ours.size(), cases.size() + 1) << how;
        ASSERT_EQ(theirs.size(), ours.size()) << how;
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(differingPixels(ours[i + 1], theirs[i + 1]), 0) << how << ": " << cases[i].what;
    };
    ASSERT_TRUE(doc.writePdf(program));
    ASSERT_TRUE(writeWithDrawText(doc, plain));
    compare("written");
    EXPECT_EQ(testing_support::pdfText(program), testing_support::pdfText(plain));
    // Through a printer, whose painter is scaled to its resolution.
    QPrinter printer(QPrinter::HighResolution), plainPrinter(QPrinter::HighResolution);
    setUpPrinter(printer, program);
    ASSERT_TRUE(doc.print(printer));
    setUpPrinter(plainPrinter, plain);
    ASSERT_TRUE(drawWithDrawText(doc, plainPrinter, plainPrinter.resolution() / print::kTwipsPerInch));
    compare("printed");
}

// The texts kept are bounded: past the bound the renderer forgets those
// drawn once, then all of them when those laid out fill it, and lays the
// first ones out anew, drawing them as before.
TEST(PdfOutputTexts, TextsPastTheKeptLayoutsLookTheSame)
{
    QTemporaryDir dir;
    PageDocument doc;
    doc.setPreview(true);
    doc.setTableBorder(0);
    doc.StartDoc();
    const QString format = QStringLiteral("<+1100|<+1100|<+1100|<+1100|<+1100|<+1100|<+1100|<+1100|<+1100|<+1100;");
    // Rows of ten different texts from `from` on, each row `times` over.
    auto rows = [](int from, int count, int times) {
        print::TableRows table;
        for (int r = 0; r < count; ++r) {
            QStringList cells;
            for (int c = 0; c < 10; ++c)
                cells << QStringLiteral("工%1").arg(from + r * 10 + c);
            for (int t = 0; t < times; ++t)
                table.addRow(cells);
        }
        return table;
    };
    const print::TableRows first = rows(0, 25, 2);
    doc.AddTable(format, QString(), first);
    // More different texts than are kept: first drawn once, then twice.
    const int past = int(print::detail::kKeptLayouts) / 10 + 100;
    doc.NewPage();
    doc.AddTable(format, QString(), rows(1000, past, 1));
    doc.AddTable(format, QString(), rows(1000 + past * 10, past, 2));
    doc.NewPage();
    doc.AddTable(format, QString(), first);
    doc.EndDoc();
    const QString program = dir.filePath(QStringLiteral("program.pdf"));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(doc.writePdf(program));
    ASSERT_TRUE(writeWithDrawText(doc, plain));
    const int last = doc.PageCount();
    ASSERT_GT(last, 3);
    // The first page, drawn under the bound, and the last, the same texts
    // drawn past it.
    ASSERT_EQ(doc.pageTexts(0), doc.pageTexts(last - 1));
    const QImage firstPage = pagePicture(program, 1, dir.path());
    EXPECT_EQ(differingPixels(firstPage, pagePicture(plain, 1, dir.path())), 0);
    EXPECT_EQ(differingPixels(pagePicture(program, last, dir.path()), firstPage), 0);
    EXPECT_EQ(differingPixels(program, plain, last - 1, dir.path()), 0);
}

TEST(PdfOutputEmpty, NoPagesWritesNothing)
{
    QTemporaryDir dir;
    PageDocument doc;
    EXPECT_FALSE(doc.writePdf(dir.filePath("none.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
}

// While a PDF is written the heap keeps up to 64 MB free at its top, the
// PDF engine's page buffers, for the next page; once the file is written
// its top goes back to the system as glibc hands it back by itself, at the
// next block freed there.
TEST(PdfOutputHeap, OnceWrittenTheHeapKeepsNoFreeTopOfItsOwn)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "glibc's heap only";
#else
    QTemporaryDir dir;
    PageDocument doc;
    doc.setPreview(true);
    doc.StartDoc();
    doc.Text(QStringLiteral("工事別支払明細台帳\r"));
    doc.EndDoc();
    ASSERT_TRUE(doc.writePdf(dir.filePath("report.pdf")));
    auto block = std::make_unique<char[]>(1 << 20);
    static_cast<volatile char*>(block.get())[0] = 1;
    block.reset();
    EXPECT_LT(mallinfo2().keepcost, size_t(1 << 20));
#endif
}

}  // namespace
