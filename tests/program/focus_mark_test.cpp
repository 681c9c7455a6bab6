// The cursor a keyboard clerk follows: wherever Enter takes it on a report
// or export screen of the menu (an option or a check box after the month
// boxes, 印刷 after the last box), the control it lands on draws its focus
// mark, as it would after Tab.
#include "export/export_frame.h"
#include "masters/gridmaster_test_support.h"
#include "reports/frame/report_screen.h"
#include "shell/menu.h"
#include "support/main_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPointer>

namespace {

using FocusMark = testing_support::MainWindowTest;

TEST_F(FocusMark, WhereEnterLeavesTheCursorItsMarkIsDrawn)
{
    QStringList met;  // "KJP0300 Option1"
    for (const QString& code : menuScreens()) {
        QPointer<QWidget> w = shell::createScreen(code);
        if (!w)
            continue;
        if (qobject_cast<reports::ReportScreen*>(w) || qobject_cast<exports::ExportScreen*>(w)) {
            SCOPED_TRACE(code.toStdString());
            ASSERT_TRUE(masters_test::showActive(w));
            // Enter from control to control, until the cursor stays or
            // reaches a grid (which marks its cell).
            for (int step = 0; step < 8; ++step) {
                QWidget* from = QApplication::focusWidget();
                if (!from || qobject_cast<QAbstractItemView*>(from) || from->window() != w)
                    break;
                QTest::keyClick(from, Qt::Key_Return);
                QWidget* to = QApplication::focusWidget();
                if (to == from)
                    break;
                auto* button = qobject_cast<QAbstractButton*>(to);
                if (!button)
                    continue;
                SCOPED_TRACE(to->objectName().toStdString());
                const QImage marked = button->grab().toImage();
                from->setFocus(Qt::OtherFocusReason);
                const QImage plain = button->grab().toImage();
                EXPECT_NE(marked, plain) << "no focus mark";
                if (const QString where = code + u' ' + to->objectName(); !met.contains(where))
                    met << where;
                button->setFocus(Qt::OtherFocusReason);
            }
        }
        dropScreen(w);
    }
    // The month range screens' first option, and the year and month
    // screens' 印刷 among them.
    EXPECT_TRUE(met.contains(u"KJP0300 Option1"_qs)) << met.join(u", "_qs).toStdString();
    EXPECT_TRUE(met.contains(u"KJP0310 Option1"_qs)) << met.join(u", "_qs).toStdString();
    EXPECT_TRUE(met.contains(u"KJP0120 CmdF7"_qs)) << met.join(u", "_qs).toStdString();
}

}  // namespace
