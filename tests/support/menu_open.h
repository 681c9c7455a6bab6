// Opens screens through the main menu, as the user does: the item's action,
// then the one window that came up, which must be the one the main window
// opened for the screen code.
#pragma once

#include "shell/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace testing_support {

// Chooses the menu item; it must bring up one new window, the screen of
// `code`. The window is closed again.
inline ::testing::AssertionResult opensScreen(shell::Koji_Main& main, const char* item, const char* code)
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
    }
    for (QWidget* w : opened)
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

}  // namespace testing_support
