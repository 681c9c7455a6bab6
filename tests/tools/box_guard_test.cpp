// The tests' guard against an unanswered message box: a box is closed and
// its test failed only once that box has been up for the whole limit,
// counted from its own showing; a box answered in time is left alone; a
// box closed in a test's second process is named in the parent's output.
#include "support/box_guard.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

namespace {

using testing_support::BoxGuard;

struct Closing {
    qint64 now = 0;
    QStringList closed;
    QList<qint64> ages;
    BoxGuard guard{60000, [this] { return now; },
                   [this](const QString& box, qint64 up) {
                       closed << box;
                       ages << up;
                   }};
};

void showBox(QMessageBox& box, const QString& text)
{
    box.setWindowTitle(QStringLiteral("匠帳"));
    box.setText(text);
    box.open();
}

TEST(BoxGuard, ClosesABoxOnlyOnceItHasBeenUpForTheWholeLimit)
{
    Closing c;
    QMessageBox box;
    c.now = 5000;
    showBox(box, QStringLiteral("left up"));
    for (const qint64 at : {5000LL, 30000LL, 64999LL}) {
        c.now = at;
        c.guard.tick();
        EXPECT_TRUE(box.isVisible()) << at;
    }
    EXPECT_TRUE(c.closed.isEmpty());
    c.now = 65000;
    c.guard.tick();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(c.closed, QStringList{QStringLiteral("\"匠帳\": left up")});
    EXPECT_EQ(c.ages, QList<qint64>{60000});
}

TEST(BoxGuard, CountsEachBoxFromItsOwnShowingNotFromAnEarlierOne)
{
    Closing c;
    QMessageBox first, second;
    showBox(first, QStringLiteral("answered"));
    c.now = 30000;
    first.done(QMessageBox::Ok);
    c.now = 50000;
    showBox(second, QStringLiteral("shown later"));
    c.now = 70000;
    c.guard.tick();
    EXPECT_TRUE(second.isVisible());
    // The same box shown again starts again.
    c.now = 100000;
    second.done(QMessageBox::Ok);
    showBox(second, QStringLiteral("shown again"));
    c.now = 159999;
    c.guard.tick();
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(c.closed.isEmpty());
    c.now = 160000;
    c.guard.tick();
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(c.closed, QStringList{QStringLiteral("\"匠帳\": shown again")});
}

TEST(BoxGuard, LeavesANonModalWindowAlone)
{
    Closing c;
    QMessageBox box;
    box.setText(QStringLiteral("not modal"));
    box.setModal(false);
    box.show();
    c.now = 120000;
    c.guard.tick();
    EXPECT_TRUE(box.isVisible());
}

// Run as the second process: a box nobody answers, under a short limit.
TEST(DISABLED_BoxGuardChild, LeavesABoxUp)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("匠帳"), QStringLiteral("誰も答えない箱"));
    box.exec();
    std::_Exit(0);
}

TEST(BoxGuard, ABoxClosedInASecondProcessIsNamedInTheParentsOutput)
{
    QProcess p;
    QProcessEnvironment env = testing_support::childEnvironment();
    env.insert(QStringLiteral("TAKUCHO_BOX_GUARD_SECONDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=DISABLED_BoxGuardChild.LeavesABoxUp")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Closed at the first tick after its second, however late that comes.
    const QRegularExpression line(
        QStringLiteral("^child: unanswered message box closed after ([1-9][0-9]*) s: \"匠帳\": 誰も答えない箱$"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(out).hasMatch()) << out.toStdString();
    EXPECT_TRUE(line.match(err).hasMatch()) << err.toStdString();
    // And the child's test failed on it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^child: failed at [^\\n]*unanswered message box closed after"),
                                   QRegularExpression::MultilineOption)
                    .match(err)
                    .hasMatch())
        << err.toStdString();
}

}  // namespace
