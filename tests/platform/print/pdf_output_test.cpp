// Real PDF output, read back with poppler's tools.
#include "platform/print/page_document.h"
#include "support/pdf_read.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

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

TEST(PdfOutputEmpty, NoPagesWritesNothing)
{
    QTemporaryDir dir;
    PageDocument doc;
    EXPECT_FALSE(doc.writePdf(dir.filePath("none.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
}

}  // namespace
