// Sizes and colours as the screens are laid out: twips (1440 an inch, 15 a
// pixel at 96 dpi) and colours written &HBBGGRR.
#pragma once

#include <QColor>
#include <QRect>

class QWidget;

namespace widgets {

// Colours the screens name.
namespace VbColor {
inline constexpr int Default = -1;  // the control's own colour
inline constexpr int White = 0xFFFFFF;
inline constexpr int LightCyan = 0xFFFF00;  // &HFFFF00
inline constexpr int Stripe = 0xBBFFBB;     // light green of every other grid row
inline constexpr int TotalsGrey = 0xE0E0E0;
}  // namespace VbColor

// &HBBGGRR to a QColor (an invalid colour for -1); and back.
QColor fromVbColor(int bgr);
int toVbColor(const QColor& color);

// Screen pixels per grid unit / per 15 twips: 1 at 96 dpi, scaled with the
// logical dpi of the widget's screen (or the primary screen).
double pixelScale(const QWidget* widget = nullptr);

int twipsToPixels(int twips, const QWidget* widget = nullptr);
int pixelsToTwips(int pixels, const QWidget* widget = nullptr);
// A grid's widths and heights are pixels at 96 dpi.
int unitsToPixels(int units, const QWidget* widget = nullptr);
int pixelsToUnits(int pixels, const QWidget* widget = nullptr);

// A control's place and size in twips, as the screens are laid out.
struct Place {
    int left = 0, top = 0, width = 0, height = 0;
    bool sized() const { return width != 0 || height != 0; }
};

// Places a control at left, top, width, height given in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);
void placeTwips(QWidget* widget, const Place& place);

}  // namespace widgets
