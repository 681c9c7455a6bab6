// Whose work files a run removes: those of a writer on this computer that
// runs no more. A process that runs still keeps its file, also one of
// another user, whom this run may not even signal; another computer's file
// stays whatever its number means here.
#include "platform/text/workfile.h"

#include "support/child.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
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

TEST(WorkFile, AnotherUsersLiveProcessKeepsItsWorkFile)
{
    const QString folder = testing_support::testFile(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ended = markedFile(folder, testing_support::endedProcessId());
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

// Every kind of name in one folder: only this computer's ended writers'
// files go, their engine journals with them, and with a file named only
// that file's. Another computer's stays also where its process number is
// one that ended here, as it may be while that writer runs on its computer.
TEST(WorkFile, OnlyWhatAnEndedWriterOfThisComputerLeftIsRemoved)
{
    const QString folder = testing_support::testFile(QStringLiteral("swept"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // "takucho-<computer>-<pid>"
    const QString computer = workfile::marker().section(u'-', 1, -2);
    const QString another = QStringLiteral("keiri-pc2");
    ASSERT_NE(computer, another);
    const qint64 ended = testing_support::endedProcessId(), running = ::getpid();
    const auto named = [](const QString& file, const QString& pc, qint64 pid) {
        return QStringLiteral("%1.takucho-%2-%3-abc123").arg(file, pc).arg(pid);
    };
    const struct {
        const char* what;
        QString name;
        bool removed;
    } cases[] = {
        {"this computer's, ended", named(QStringLiteral("SEIK_HYO.CSV"), computer, ended), true},
        {"its journal", named(QStringLiteral("SEIK_HYO.CSV"), computer, ended) + QStringLiteral("-journal"), true},
        {"this computer's, running", named(QStringLiteral("SEIK_HYO.CSV"), computer, running), false},
        {"another computer's, a number ended here", named(QStringLiteral("SEIK_HYO.CSV"), another, ended), false},
        {"another computer's, a number running here", named(QStringLiteral("SEIK_HYO.CSV"), another, running), false},
        {"another file's, ended", named(QStringLiteral("ZAIM_S.TXT"), computer, ended), false},
        {"no work file's name", QStringLiteral("SEIK_HYO.CSV.Ab12Cd"), false},
    };
    for (const auto& c : cases) {
        QFile f(QDir(folder).filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name.toStdString();
    }
    EXPECT_EQ(workfile::leftovers(folder, QStringLiteral("SEIK_HYO.CSV")),
              QStringList{QDir(folder).filePath(named(QStringLiteral("SEIK_HYO.CSV"), computer, ended))});
    EXPECT_EQ(workfile::removeLeftovers(folder, QStringLiteral("SEIK_HYO.CSV")), 2);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(c.name)), !c.removed) << c.what;
    // Without a file named, every ended writer's of this computer.
    EXPECT_EQ(workfile::removeLeftovers(folder), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(named(QStringLiteral("ZAIM_S.TXT"), computer, ended))));
}

// A work file takes the mode it is given whatever the umask, or what the
// umask leaves; no program this one starts inherits its descriptor.
TEST(WorkFile, ANewWorkFileHasItsModeAndStaysThisProcesssOwn)
{
    const QString folder = testing_support::testFile(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const mode_t mask = ::umask(027);
    const struct {
        int mode;
        mode_t made;
    } cases[] = {{0664, 0664}, {0600, 0600}, {workfile::kUmaskedMode, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QString path;
        const int fd = workfile::create(QDir(folder).filePath(QStringLiteral("SEIK_HYO.CSV")), c.mode, &path);
        ASSERT_GE(fd, 0);
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.made);
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("SEIK_HYO.CSV.") + workfile::marker() + u'-'));
        ::close(fd);
    }
    ::umask(mask);
}

}  // namespace
