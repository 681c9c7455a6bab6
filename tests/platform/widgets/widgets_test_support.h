// Showing a window on the offscreen platform so keys reach its focus.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <ostream>
#include "support/drop.h"
#include "support/qt_print.h"

namespace widgets_test {

using testing_support::drop;

inline bool showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// A key typed where the cursor is, as the user types it.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

// Text typed key by key, each character as the keyboard or the input
// method delivers it (a surrogate pair as one key).
inline void type(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            one += text[++i];
        QWidget* target = QApplication::focusWidget();
        const char latin = one.size() == 1 ? one[0].toLatin1() : 0;
        if (latin >= 0x20 && latin < 0x7f) {
            QTest::keyClick(target, latin);
            continue;
        }
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(target, &up);
    }
}

// A paste as the user makes it: the text on the clipboard, then the paste
// keys where the cursor is.
inline void paste(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
}

}  // namespace widgets_test
