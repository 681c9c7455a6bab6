// What a user reads on a caption button, taken from the rendered button:
// the caption's ink (the pixels where the button with its caption differs
// from the same button without it), its lines, and whether any of it runs
// onto the button's edge.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QString>

class QPushButton;

namespace testing_support {

struct RenderedCaption {
    QRect ink;      // bounding box of the caption's pixels; empty for none
    int lines = 0;  // bands of ink rows with blank rows between them
    QSize button;
};

// Renders the button (saving it to `png` when given) and measures its caption.
RenderedCaption renderCaption(QPushButton* button, const QString& png = QString());

// The caption is there, in `lines` lines, its ink clear of a 2-pixel edge
// (no glyph cut by the button's border), centred within 3 pixels.
::testing::AssertionResult captionFits(QPushButton* button, int lines, const QString& png = QString());

}  // namespace testing_support
