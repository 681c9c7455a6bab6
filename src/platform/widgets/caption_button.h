// Button captions as the screens write them, "　終了　     ( &X )": a label,
// a run of blanks, the key in brackets. On the button they show as two
// centred lines, the label over the key, broken at that blank run, in the
// button's font or, where that would not fit, a smaller one: nothing is cut
// at any size a screen gives the button.
#pragma once

#include <QPushButton>
#include <QString>

namespace widgets {

// The caption as the button shows it: trimmed, broken at its last run of
// two or more blanks (full-width blanks count); a caption without one stays
// one line. The mnemonic "&" is kept.
QString wrappedCaption(const QString& caption);

// A push button that paints its text() as wrappedCaption, centred, shrunk
// to fit its face. text() stays the caption as written, so its "&" letter
// works as with any button.
class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    explicit CaptionButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    CaptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

    // The font the caption is painted in at the button's present size.
    QFont captionFont() const;
    // Where the caption is painted (the face inside the bevel).
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
