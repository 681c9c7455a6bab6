#include "platform/widgets/caption_button.h"

#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace widgets {

QString wrappedCaption(const QString& caption)
{
    const QString text = caption.trimmed();
    // The blank run before the key, the last one of two or more blanks:
    // "決    定      (Enter)" keeps its label's own spacing on the first line.
    qsizetype end = -1;
    for (qsizetype i = text.size() - 1; i > 0; --i) {
        if (text[i].isSpace() && text[i - 1].isSpace()) {
            end = i + 1;
            break;
        }
    }
    if (end < 0)
        return text;
    qsizetype start = end - 1;
    while (start > 0 && text[start - 1].isSpace())
        --start;
    return text.left(start) + u'\n' + text.mid(end);
}

namespace {

constexpr int kTextFlags = Qt::AlignCenter | Qt::TextShowMnemonic;

QSizeF textSize(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 10000, 10000), kTextFlags, text).size();
}

}  // namespace

QRect CaptionButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // A pixel inside the face on every side, so no glyph touches the bevel.
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 1, -1, -1);
}

QFont CaptionButton::captionFont() const
{
    const QString caption = wrappedCaption(text());
    const QSizeF room = captionRect().size();
    QFont f = font();
    if (f.pointSizeF() <= 0)
        return f;
    // Half a point at a time, down to a size that still reads.
    for (double size = f.pointSizeF(); size > 5.0; size -= 0.5) {
        f.setPointSizeF(size);
        const QSizeF need = textSize(f, caption);
        if (need.width() <= room.width() && need.height() <= room.height())
            break;
    }
    return f;
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.setFont(captionFont());
    style()->drawItemText(&painter, captionRect(), kTextFlags, palette(), isEnabled(), wrappedCaption(text()),
                          QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace widgets
