// The paper of a report as one value: the page control's size code, the
// orientation, the preview window's paper code and the texts the paper
// question and the screens show ("Ａ４用紙", or "A4用紙" where a screen writes
// it half-width). Screens, the report run and the page document take it
// from here, so the four never disagree.
#pragma once

#include <QString>

namespace print {

// Paper codes of the page control.
enum PaperCodes { PaperA4 = 9, PaperA5 = 11, PaperB4 = 12, PaperB5 = 13 };
enum OrientationCodes { Portrait = 0, Landscape = 1 };

// The page control's TableBorder: which rules a table row gets.
enum TableBorder {
    BorderNone = 0,
    BorderBelow = 1,
    BorderAbove = 2,
    BorderAboveBelow = 3,
    BorderBox = 4,
    BorderColumns = 5,
    BorderColumnsAboveBelow = 6,
    BorderAll = 7,
};

enum class PaperKind : unsigned char { A4, B4, B5, A5 };

// The preview window's PaperCode that names no paper in its caption: the
// screens that print on A4 without saying so give the page control's A4
// size code, which the window does not label.
inline constexpr int NoPaperLabel = PaperA4;

class Paper {
public:
    constexpr Paper() = default;
    constexpr Paper(PaperKind kind, OrientationCodes orientation = Portrait, bool halfWidthText = false)
        : kind_(kind), orientation_(orientation), halfWidth_(halfWidthText)
    {}

    constexpr PaperKind kind() const { return kind_; }
    constexpr int orientation() const { return orientation_; }
    // The page control's PaperSize.
    constexpr int size() const
    {
        switch (kind_) {
        case PaperKind::B4: return PaperB4;
        case PaperKind::B5: return PaperB5;
        case PaperKind::A5: return PaperA5;
        case PaperKind::A4: break;
        }
        return PaperA4;
    }
    // The preview window's PaperCode: 1 A4, 2 B4, 3 A5; B5 carries no
    // label and is stored as its size code.
    constexpr int code() const
    {
        switch (kind_) {
        case PaperKind::B4: return 2;
        case PaperKind::A5: return 3;
        case PaperKind::B5: return PaperB5;
        case PaperKind::A4: break;
        }
        return 1;
    }
    // "Ａ４用紙": the paper question's parameter, full-width.
    QString text() const;
    // "A4用紙", as the window captions write it.
    QString halfWidthText() const;
    // The text the paper question of this screen shows.
    QString questionText() const { return halfWidth_ ? halfWidthText() : text(); }

    constexpr Paper landscape() const { return Paper(kind_, Landscape, halfWidth_); }
    constexpr bool operator==(const Paper&) const = default;

private:
    PaperKind kind_ = PaperKind::A4;
    OrientationCodes orientation_ = Portrait;
    bool halfWidth_ = false;
};

}  // namespace print
