/*
 * Converts 0xBBGGRR integers to and from QColor, and layout sizes to and from screen pixels. The
 * size conversions all go through pixelScale, so both directions follow the same screen's dpi.
 */
#include "platform/widgets/units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace widgets {

QColor fromVbColor(int bgr)
{
    if (bgr < 0)
        return {};
    // Red is the low byte: 0xFFFF00 gives red 0, green 255, blue 255, a cyan.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int toVbColor(const QColor& color)
{
    if (!color.isValid())
        return VbColor::Default;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

double pixelScale(const QWidget* widget)
{
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

int twipsToPixels(int twips, const QWidget* widget)
{
    // At 120 dpi the scale is 1.25, so 1000 twips give 83.33, rounded to 83 pixels; converted
    // back, those are 996 twips, so a round trip can drift.
    return static_cast<int>(std::lround(twips / 15.0 * pixelScale(widget)));
}

int pixelsToTwips(int pixels, const QWidget* widget)
{
    return static_cast<int>(std::lround(pixels * 15.0 / pixelScale(widget)));
}

int unitsToPixels(int units, const QWidget* widget)
{
    return static_cast<int>(std::lround(units * pixelScale(widget)));
}

int pixelsToUnits(int pixels, const QWidget* widget)
{
    return static_cast<int>(std::lround(pixels / pixelScale(widget)));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixels(left, widget), twipsToPixels(top, widget), twipsToPixels(width, widget),
                        twipsToPixels(height, widget));
}

void placeTwips(QWidget* widget, const Place& place)
{
    placeTwips(widget, place.left, place.top, place.width, place.height);
}

}  // namespace widgets
