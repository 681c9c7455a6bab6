// What the master screen tests share: a fresh data folder the screens use,
// the shipped message catalogue, recorded message boxes, keys typed where
// the cursor is, and the database read back.
#pragma once

#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/program_data.h"
#include "support/qt_print.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace masters_test {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole data path, file name included: a test before may have pointed it elsewhere.
        testing_support::UseDataFolder(data);
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
    }
    void TearDown() override { shell::setProgramFolder(QString()); }

    // One statement on the data folder's database.
    void sql(const QString& statement, const db::Params& params = {}) { shell::ExecuteSql(statement, params); }

    // Every row of the query, each value as text ("NULL" for Null).
    QList<QStringList> query(const QString& select) const
    {
        db::Database database = db::Database::Open(data.databasePath());
        db::Recordset rs(database, select, db::ReadOnly);
        QList<QStringList> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.value(i);
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            rows << cells;
        }
        return rows;
    }

    // The catalogue's text as the screens show it.
    static QString message(const char* id, const QString& param = QString())
    {
        return shell::GetMessage(QString::fromLatin1(id), param);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes.boxes())
            texts << box.text;
        return texts;
    }

    testing_support::DataFolder data;
    shell::MessageRecorder boxes;
};

// The screen under test: keys go to its focus. A window that came and went
// (the progress window) leaves the offscreen platform with no active
// window, where a desktop gives the activation back.
inline QPointer<QWidget>& screenUnderTest()
{
    static QPointer<QWidget> screen;
    return screen;
}

inline bool showActive(QWidget* w)
{
    screenUnderTest() = w;
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

inline QWidget* focused()
{
    if (QWidget* target = QApplication::focusWidget())
        return target;
    QWidget* screen = screenUnderTest();
    if (screen && screen->isVisible()) {
        QApplication::setActiveWindow(screen);
        if (QWidget* inside = screen->focusWidget())
            return inside;
        return screen;
    }
    return QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

inline void functionKey(int n) { press(static_cast<Qt::Key>(Qt::Key_F1 + n - 1)); }

// Text as the keyboard or the input method delivers it, key by key.
inline void type(const QString& text)
{
    for (QChar ch : text) {
        const char latin = ch.toLatin1();
        if (latin >= 0x20 && latin < 0x7f) {
            QTest::keyClick(focused(), latin);
            continue;
        }
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focused(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focused(), &up);
    }
}

// A paste as the user makes it: the text on the clipboard, then the paste
// keys where the cursor is.
inline void paste(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(focused(), QKeySequence::Paste);
}

// Types the text and confirms it with Enter.
inline void enter(const QString& text = QString())
{
    if (!text.isEmpty())
        type(text);
    press(Qt::Key_Return);
}

// The user's close box: a close event from the window system. True when
// the window let itself be closed.
inline bool closeBox(QWidget* w)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() delivers it as it stands; sendEvent would make it the program's own.
    qApp->notify(w, &event);
    return event.isAccepted();
}

}  // namespace masters_test
