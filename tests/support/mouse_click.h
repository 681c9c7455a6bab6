// A click as the user makes one with the mouse: the press, the event loop
// run, then the release.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace testing_support {

inline void clickByMouse(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseRelease(w, Qt::LeftButton);
}

}  // namespace testing_support
