// A report screen's month box never takes a month that does not exist: it
// refuses 2026/13 (and a month half typed) where it was typed, naming its
// frame, before any report runs.
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

TEST(ReportMonthBox, RefusesAMonthThatDoesNotExist)
{
    testing_support::DataFolder folder;
    shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
    testing_support::UseDataFolder(folder);
    shell::MessageRecorder boxes;
    ASSERT_TRUE(shell::isScreenRegistered(QStringLiteral("KJP0170")));
    std::unique_ptr<QWidget> screen(shell::createScreen(QStringLiteral("KJP0170")));
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto* month = screen->findChild<widgets::ImDate*>(QStringLiteral("cdtYM"));
    ASSERT_NE(month, nullptr);
    for (const char* typed : {"202613", "2026"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        month->setFocus();
        month->clear();
        QTest::keyClicks(month, QString::fromLatin1(typed));
        QTest::keyClick(month, Qt::Key_Tab);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0100"), QStringLiteral("出力対象年月")));
        EXPECT_EQ(QApplication::focusWidget(), month);
        // Nor does a function key run the report with it.
        boxes.clear();
        QTest::keyClick(month, Qt::Key_F7);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), month);
    }
    month->setText(QStringLiteral("2026/12"));
    boxes.clear();
    QTest::keyClick(month, Qt::Key_Tab);
    EXPECT_TRUE(boxes.empty());
    screen.reset();
    shell::setProgramFolder(QString());
}

}  // namespace
