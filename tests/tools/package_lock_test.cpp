// The set-up's wait for the package manager's lock, met with a real lock
// held by another process: told with the holder, waited out once it goes,
// given up after the bounded wait; a free lock costs no wait and no word.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(TAKUCHO_SOURCE_DIR "/tools/wait-package-lock.sh");

struct Waited {
    int exitCode = -1;
    qint64 ms = 0;
    QString out, err;
};

Waited waitFor(const QString& lock, int seconds)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAKUCHO_PACKAGE_LOCKS"), lock + QStringLiteral(" /nonexistent/lock"));
    env.insert(QStringLiteral("TAKUCHO_PACKAGE_LOCK_WAIT"), QString::number(seconds));
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("bash"), {kScript});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), clock.elapsed(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Another program holding the lock for `seconds`, taken before this
// returns (by flock; the script reads the kernel's table of file locks,
// where apt's own locks stand as well).
class Holder {
public:
    Holder(const QString& lock, int seconds)
    {
        const QString taken = lock + QStringLiteral(".taken");
        QFile::remove(taken);
        // A process group of its own, so that the holder and what it runs go together.
        holder_.setChildProcessModifier([] { ::setpgid(0, 0); });
        holder_.start(QStringLiteral("flock"), {lock, QStringLiteral("bash"), QStringLiteral("-c"),
                                                QStringLiteral("touch \"$0\"; sleep \"$1\""), taken,
                                                QString::number(seconds)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(taken); }, 30000)) << "the lock was not taken";
    }
    ~Holder()
    {
        if (holder_.processId() > 0)
            ::kill(-pid_t(holder_.processId()), SIGKILL);
        holder_.waitForFinished(10000);
    }
    qint64 pid() const { return holder_.processId(); }

private:
    QProcess holder_;
};

TEST(PackageLock, TheWaitIsToldAndEndsWhenTheLockGoesOrItsTimeRunsOut)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("lock-frontend"));
    QFile(lock).open(QIODevice::WriteOnly);

    // Free: no wait, nothing said.
    Waited free = waitFor(lock, 30);
    EXPECT_EQ(free.exitCode, 0) << free.err.toStdString();
    EXPECT_TRUE(free.out.isEmpty()) << free.out.toStdString();

    const struct {
        const char* name;
        int held, wait;  // seconds
        int exitCode;
    } cases[] = {
        {"released within the wait", 3, 30, 0},
        {"held past the wait", 30, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Holder holder(lock, c.held);
        const Waited w = waitFor(lock, c.wait);
        EXPECT_EQ(w.exitCode, c.exitCode) << w.out.toStdString() << w.err.toStdString();
        // What it waits for, and who holds it.
        EXPECT_TRUE(w.out.contains(QStringLiteral("flock (process %1)").arg(holder.pid()))) << w.out.toStdString();
        EXPECT_TRUE(w.out.contains(lock)) << w.out.toStdString();
        EXPECT_TRUE(w.out.contains(QStringLiteral("at most %1 seconds").arg(c.wait))) << w.out.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(w.out.contains(QStringLiteral("free again"))) << w.out.toStdString();
            EXPECT_LT(w.ms, c.wait * 1000);
        } else {
            EXPECT_GE(w.ms, c.wait * 1000);
            EXPECT_LT(w.ms, c.held * 1000);
            EXPECT_TRUE(w.err.contains(QStringLiteral("still held"))) << w.err.toStdString();
        }
    }
}

}  // namespace
