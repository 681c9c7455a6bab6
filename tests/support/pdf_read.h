// A PDF read back with poppler's tools, as a viewer would show it. A tool
// that cannot be run, or fails, fails the test: poppler-utils is a declared
// dependency.
#pragma once

#include <QString>

namespace testing_support {

enum class PdfLayout {
    Kept,     // pdftotext -layout: the texts where they stand on the page
    Flowing,  // pdftotext: in reading order
};

QString pdfText(const QString& pdf, PdfLayout layout = PdfLayout::Kept);
// pdfinfo's lines: "Pages:", "Page size:" and the rest.
QString pdfInfo(const QString& pdf);
// pdffonts' table of the fonts, embedded or not.
QString pdfFonts(const QString& pdf);
// pdftotext -bbox: every word with its box, in points, as HTML.
QString pdfWordBoxes(const QString& pdf);
// The pages (only page `page`, from 1, when given) as pictures
// "<prefix>-N.png", to be looked at.
void pdfPictures(const QString& pdf, const QString& prefix, int page = 0, int dpi = 60);

}  // namespace testing_support
