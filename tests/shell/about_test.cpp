// The version box: title, version and notice; Enter and Esc close it; the
// system-information button starts a program found on the search path or
// says plainly that there is none.
#include "shell/about.h"
#include "shell/messages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(VersionBox, ShowsTitleVersionAndNotice)
{
    // The parts are joined as plain numbers: 5 is not padded to 05, and a third part of 0 is still
    // written, so {3, 52, 0} ends in 3.52.0.
    EXPECT_EQ(shell::versionText({3, 5, 1}), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.5.1"));
    EXPECT_EQ(shell::versionText({3, 52, 0}), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 3.52.0"));

    shell::frmAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("匠帳"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
              shell::versionText(shell::programVersion()));
    // Only that some notice is there is checked, so its wording can change without touching this
    // test.
    EXPECT_FALSE(box.findChild<QLabel*>(QStringLiteral("lblDisclaimer"))->text().isEmpty());
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
}

TEST(VersionBox, EnterAndEscCloseItAsOkDoes)
{
    // Each key gets a box of its own, because the first key closes the box it is sent to.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        shell::frmAbout box;
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        QTest::keyClick(&box, key);
        EXPECT_FALSE(box.isVisible()) << key;
    }
}

TEST(VersionBox, WithoutASystemInformationProgramItSaysSo)
{
    // A new empty folder as the only search path makes the outcome independent of what is
    // installed on the machine.
    QTemporaryDir empty;
    shell::MessageRecorder boxes;
    shell::frmAbout box;
    box.setSystemInfoSearchPaths({empty.path()});
    box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(shell::kNoSystemInfoText));
    // The message must name the folder that was searched, not only say that nothing was found.
    EXPECT_TRUE(boxes.last().text.contains(empty.path()));
    EXPECT_EQ(boxes.last().title, QStringLiteral("匠帳"));
    EXPECT_EQ(boxes.last().icon(), 0);
}

TEST(VersionBox, StartsTheSystemInformationProgramFoundOnThePath)
{
    QTemporaryDir bin;
    const QString marker = QDir(bin.path()).filePath(QStringLiteral("started"));
    const QString program = QDir(bin.path()).filePath(QStringLiteral("hardinfo"));
    {
        // The block closes the script before it is started: its text is flushed by then, and Linux
        // refuses to execute a file still open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    shell::MessageRecorder boxes;
    shell::frmAbout box;
    box.setSystemInfoSearchPaths({bin.path()});
    box.StartSysInfo();
    EXPECT_TRUE(boxes.empty());
    // The program is a separate process and may create the marker after StartSysInfo has returned,
    // so the test waits for it instead of looking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }));
    EXPECT_TRUE(QFile::exists(marker));
}

}  // namespace
