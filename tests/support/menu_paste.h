// The paste of the context menu a right click brings up on a widget, as
// the user finds it: the menu shown where the click was, its paste (the
// edit's translated "&Paste", `context` naming its translation context)
// found, the menu closed. Null, the test failed, when there is none.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace testing_support {

inline QAction* contextMenuPaste(QWidget* target, const char* context)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QMenu* menu = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    if (!menu)
        return nullptr;
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QCoreApplication::translate(context, "&Paste")))
            paste = a;
    EXPECT_NE(paste, nullptr) << "no paste in the menu";
    menu->close();
    return paste;
}

}  // namespace testing_support
