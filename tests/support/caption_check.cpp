/*
 * Measures a button's caption by rendering the button with and without its text and comparing the
 * two images pixel by pixel. The differing pixels give the caption's bounding box, and the rows
 * they lie in give its number of lines. The check built on this returns the first fault it finds,
 * with the measurements in its message.
 */
#include "support/caption_check.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>

namespace testing_support {

RenderedCaption renderCaption(QPushButton* button, const QString& png)
{
    const QString caption = button->text();
    const QImage with = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The button is emptied only for the second image and gets its caption back right after, so
    // the caller finds it unchanged.
    button->setText(QString());
    const QImage without = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setText(caption);
    if (!png.isEmpty())
        with.save(png);

    RenderedCaption r;
    r.button = with.size();
    std::vector<bool> rowInk(size_t(with.height()), false);
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            const int diff = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                             + std::abs(qBlue(a) - qBlue(b));
            // The difference is summed over three channels: 19 in each makes 57 and is ignored, 20
            // in each makes 60 and counts as ink.
            if (diff < 60)
                continue;
            r.ink = r.ink.united(QRect(x, y, 1, 1));
            rowInk[size_t(y)] = true;
        }
    }
    // A band of one or two rows is the key letter's underline, not a line.
    int band = 0;
    // The loop runs one step past the last row, so a band reaching the bottom is closed and
    // counted too.
    for (size_t y = 0; y <= rowInk.size(); ++y) {
        if (y < rowInk.size() && rowInk[y]) {
            ++band;
            continue;
        }
        if (band > 2)
            ++r.lines;
        band = 0;
    }
    return r;
}

::testing::AssertionResult captionFits(QPushButton* button, int lines, const QString& png)
{
    const RenderedCaption r = renderCaption(button, png);
    const QString what = QStringLiteral("\"%1\" on %2x%3: ink %4,%5 %6x%7, %8 lines")
                             .arg(button->text())
                             .arg(r.button.width())
                             .arg(r.button.height())
                             .arg(r.ink.x())
                             .arg(r.ink.y())
                             .arg(r.ink.width())
                             .arg(r.ink.height())
                             .arg(r.lines);
    // Tested first, so a blank button is told as such and not as a wrong number of lines.
    if (r.ink.isEmpty())
        return ::testing::AssertionFailure() << "no caption: " << what.toStdString();
    if (r.lines != lines)
        return ::testing::AssertionFailure() << "expected " << lines << " lines: " << what.toStdString();
    const QRect inside = QRect(QPoint(0, 0), r.button).adjusted(2, 2, -2, -2);
    if (!inside.contains(r.ink))
        return ::testing::AssertionFailure() << "caption runs onto the edge: " << what.toStdString();
    // right() is the last ink column, hence the -1: on a width of 100, ink from 20 to 78 leaves 20
    // and 21.
    const int left = r.ink.left(), right = r.button.width() - 1 - r.ink.right();
    if (std::abs(left - right) > 3)
        return ::testing::AssertionFailure() << "not centred: " << what.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
