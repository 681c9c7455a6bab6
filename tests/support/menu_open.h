// Opens screens through the main menu, as the user does: the item's action,
// then the one window that came up, which must be the one the main window
// opened for the screen code; or the screen opened and active, for a test to
// go on in.
#pragma once

#include "shell/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Chooses the menu item; it must bring up one new window, the screen of
// `code`, named so (and with the window caption `caption`, when given). The
// window is closed again.
inline ::testing::AssertionResult opensScreen(shell::Koji_Main& main, const char* item, const char* code,
                                              const char* caption = nullptr)
{
    QAction* action = main.menuAction(QString::fromLatin1(item));
    if (!action)
        return ::testing::AssertionFailure() << item << " is not in the menu";
    if (!action->isEnabled())
        return ::testing::AssertionFailure() << item << " is disabled";
    const QWidgetList before = QApplication::topLevelWidgets();
    action->trigger();
    QWidgetList opened;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            opened.append(w);
    QWidget* screen = main.openedScreen(QString::fromLatin1(code));
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (opened.size() != 1 || opened.front() != screen) {
        result = ::testing::AssertionFailure() << item << " did not open " << code << " alone; it opened";
        for (QWidget* w : opened)
            result << " \"" << w->windowTitle().toStdString() << '"';
    } else if (screen->objectName() != QString::fromLatin1(code)) {
        result = ::testing::AssertionFailure()
                 << item << " opened a screen named \"" << screen->objectName().toStdString() << '"';
    } else if (caption && screen->windowTitle() != QString::fromUtf8(caption)) {
        result = ::testing::AssertionFailure()
                 << item << " opened " << code << " captioned \"" << screen->windowTitle().toStdString() << '"';
    }
    for (QWidget* w : opened)
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

// Chooses the menu item, which must be enabled, and waits until the screen
// of `code` it opened, named so, is the active window. Null, the test
// failed, when none opened.
template <class Screen = QWidget>
Screen* openFromMenu(shell::Koji_Main& main, const char* item, const char* code)
{
    QAction* action = main.menuAction(QString::fromLatin1(item));
    EXPECT_NE(action, nullptr) << item;
    if (!action)
        return nullptr;
    EXPECT_TRUE(action->isEnabled()) << item;
    action->trigger();
    auto* w = qobject_cast<Screen*>(main.openedScreen(QString::fromLatin1(code)));
    EXPECT_NE(w, nullptr) << code;
    if (!w)
        return nullptr;
    EXPECT_EQ(w->objectName(), QString::fromLatin1(code));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << code;
    return w;
}

}  // namespace testing_support
