// Fonts of the page document: the Windows names the reports use mapped to
// the IPA fonts, and text measured once per character on a font sized in
// twips, so layout is the same offscreen, on screen and on paper.
#pragma once

#include "platform/print/page_document.h"

#include <QFont>
#include <QStringView>

#include <memory>
#include <vector>

namespace print::detail {

// "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝" (full or half
// width, with or without the blank) and their plain Latin names give the
// IPA families; any other name stands as it is.
QString substituteFamily(const QString& name);

// The font to draw with: pixel size = the size in twips.
QFont drawingFont(const PageFont& font);

class Metrics {
public:
    explicit Metrics(const PageFont& font);
    double em() const { return em_; }              // line height of a single line
    double baseline() const { return baseline_; }  // from the top of the line
    double advance(QStringView text) const;
    // How many characters of text fit in width (at least one when text is
    // not empty, so that wrapping always moves on).
    qsizetype fitting(QStringView text, double width) const;

private:
    double charAdvance(char32_t c) const;
    QFont font_;
    double em_;
    double baseline_;
    mutable std::vector<float> bmp_;
};

// Shared per font, alive for the program.
const Metrics& metricsFor(const PageFont& font);

// How many different texts a PDF's renderer keeps (laid out, or drawn
// once): past them it forgets those drawn once, and all of them when those
// laid out fill half of it, which bounds its memory on a report of few
// repeats.
inline constexpr qsizetype kKeptLayouts = 1 << 16;

}  // namespace print::detail
