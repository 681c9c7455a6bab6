// Whose work files a run removes: those of a writer on this computer that
// runs no more. A process that runs still keeps its file, also one of
// another user, whom this run may not even signal.
#include "platform/text/workfile.h"

#include "support/child.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A work file as the writer of that process number would have named it.
QString markedFile(const QString& folder, qint64 pid)
{
    // "takucho-<computer>-<pid>": this process's number replaced by pid.
    const QString mine = workfile::marker();
    const QString computer = mine.chopped(QString::number(::getpid()).size());
    const QString path = QDir(folder).filePath(QStringLiteral("SEIK_HYO.CSV.%1%2-abc123").arg(computer).arg(pid));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

// The number of a process that ran here and has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    EXPECT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    EXPECT_TRUE(p.waitForFinished());
    return pid;
}

TEST(WorkFile, AnotherUsersLiveProcessKeepsItsWorkFile)
{
    const QString folder = testing_support::testFile(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ended = markedFile(folder, endedProcess());
    if (::geteuid() == 0) {
        // Another user's copy of the program asks about this one (root's):
        // the folder open to it, as a shared data folder is.
        ASSERT_EQ(::chmod(QFile::encodeName(testing_support::testFolder()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString live = markedFile(folder, ::getpid());
        testing_support::Child other({QStringLiteral("leftovers"), folder});
        ASSERT_TRUE(other.p.waitForFinished(10000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
        EXPECT_EQ(other.p.readAllStandardOutput().trimmed(), "1");
        EXPECT_TRUE(QFileInfo::exists(live));
    } else {
        // Process 1 is another user's, and runs.
        struct stat init {};
        ASSERT_EQ(::stat("/proc/1", &init), 0);
        if (init.st_uid == ::geteuid())
            GTEST_SKIP() << "process 1 is this user's";
        const QString live = markedFile(folder, 1);
        EXPECT_EQ(workfile::removeLeftovers(folder), 1);
        EXPECT_TRUE(QFileInfo::exists(live));
    }
    // The ended writer's file was removed: the other run could remove files.
    EXPECT_FALSE(QFileInfo::exists(ended));
}

}  // namespace
