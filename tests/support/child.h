// A second process on the test's data file (tests/helpers/db_child.cpp):
// another computer's copy of the program holding a lock, saving or compacting;
// or another helper program of the tests.
#pragma once

#include "platform/db/db.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace testing_support {

struct Child {
    QProcess p;
    explicit Child(const QStringList& args) : Child(QStringLiteral(TAKUCHO_DB_CHILD), args) {}
    Child(const QString& program, const QStringList& args)
    {
        p.setProgram(program);
        p.setArguments(args);
        p.start();
        p.waitForStarted();
    }
    // Waits for the child's next line: whether it says `word`.
    bool says(const char* word) { return line() == QLatin1String(word); }
    // The child's next line, or a text that says why none came.
    QString line()
    {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(10000))
                return p.state() == QProcess::NotRunning ? QStringLiteral("(ended)") : QStringLiteral("(silent)");
        return QString::fromUtf8(p.readLine().trimmed());
    }
    // Sends a line: the child goes on from where it waits.
    void tell()
    {
        p.write("\n");
        p.waitForBytesWritten(10000);
    }
    // Waits for "ready": the child holds its lock (or is the running copy).
    bool ready() { return says("ready"); }
    // Lets the held lock go (a held save commits) and waits for the end.
    void release()
    {
        p.write("\n");
        p.closeWriteChannel();
        p.waitForFinished(10000);
    }
    ~Child()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
};

// The other copy of the program for the single-instance guard and the
// presence file (tests/helpers/instance_child.cpp), built beside the tests.
inline QString instanceChild()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/test_instance_child");
}

// Whether another computer's save of `sql` goes in now, its transaction
// waiting for no lock at all (BEGIN IMMEDIATE, the statements, COMMIT).
inline bool saveGoesIn(const QString& db, const QString& sql)
{
    Child c({QStringLiteral("try"), db, sql});
    c.p.waitForFinished(30000);
    return c.p.exitStatus() == QProcess::NormalExit && c.p.exitCode() == 0;
}

// The number of a process that ran on this computer and has ended. A work
// file of another computer may carry such a number while its writer runs
// there.
inline qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// A lock wait no load can spend instead of the tests' second, for a test
// where the other process holds the file a while on purpose (a compaction
// a save waits out): only a lock never let go would refuse.
struct LongLockWait {
    int before = db::busyTimeoutMs();
    LongLockWait() { db::setBusyTimeoutMs(120000); }
    ~LongLockWait() { db::setBusyTimeoutMs(before); }
    LongLockWait(const LongLockWait&) = delete;
    LongLockWait& operator=(const LongLockWait&) = delete;
};

}  // namespace testing_support
