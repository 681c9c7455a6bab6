// Bringing a database's indexes up to a text of index statements.
#include "platform/db/db.h"
#include "support/child.h"
#include "support/faultvfs.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

#include <sqlite3.h>

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void exec(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

bool hasIndex(const QString& path, const char* name)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return found;
}

const QString kText = QStringLiteral("-- the masters\n"
                                     "CREATE INDEX T_NAME ON BUME_MST (BUNM);\n"
                                     "CREATE UNIQUE INDEX T_SHORT ON BUME_MST (Ryaku);\n"
                                     "CREATE INDEX T_ELSEWHERE ON NO_SUCH_TABLE (A);\n"
                                     "-- replaced by T_NAME\n"
                                     "DROP INDEX IF EXISTS T_OLD;\n");

TEST(UpgradeIndexes, MakesWhatIsMissingDropsWhatWasReplacedAndLeavesOutAUniqueOneOverRepeatedValues)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    exec(path, "DELETE FROM BUME_MST; CREATE INDEX T_OLD ON BUME_MST (BUNM, BUCD);"
               "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku) VALUES (1, '建築', 'x'), (2, '土木', 'x');");

    db::IndexUpgrade r = db::upgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::Upgraded) << r.why.toStdString();
    EXPECT_EQ(r.created, QStringList{QStringLiteral("T_NAME")});
    EXPECT_EQ(r.dropped, QStringList{QStringLiteral("T_OLD")});
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed[0].startsWith(QStringLiteral("T_SHORT: UNIQUE"))) << r.failed[0].toStdString();
    EXPECT_TRUE(hasIndex(path, "T_NAME"));
    EXPECT_FALSE(hasIndex(path, "T_OLD"));
    EXPECT_FALSE(hasIndex(path, "T_SHORT"));

    // Tried again while the codes repeat: nothing is written.
    const QByteArray before = bytes(path);
    r = db::upgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
    EXPECT_EQ(bytes(path), before);

    exec(path, "UPDATE BUME_MST SET Ryaku = 'y' WHERE BUCD = 2");
    r = db::upgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::Upgraded) << r.why.toStdString();
    EXPECT_EQ(r.created, QStringList{QStringLiteral("T_SHORT")});

    // Up to date: the file is not even locked for writing.
    const QByteArray done = bytes(path);
    r = db::upgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::UpToDate);
    EXPECT_EQ(bytes(path), done);
}

TEST(UpgradeIndexes, AFileThatIsNotADatabaseIsLeftAsItIs)
{
    testing_support::DataFolder folder;
    const QByteArray text = QByteArray("not a database\n").repeated(400);
    folder.writeBytes(QStringLiteral("TEXT.MDB"), text);
    const db::IndexUpgrade r = db::upgradeIndexes(folder.file(QStringLiteral("TEXT.MDB")), kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
    EXPECT_EQ(bytes(folder.file(QStringLiteral("TEXT.MDB"))), text);
    EXPECT_EQ(db::upgradeIndexes(folder.file(QStringLiteral("NONE.MDB")), kText).outcome,
              db::IndexUpgrade::LeftAsItWas);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("NONE.MDB"))));
}

// Another computer reading (a report in its read transaction) or saving:
// the step goes without at once, however long the lock wait, and the other
// computer's work goes on as if the step had not been tried (invariant L4).
TEST(UpgradeIndexes, AFileAnotherProgramReadsOrWritesIsLeftAsItIsWithoutWaiting)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    const int wait = db::busyTimeoutMs();
    db::setBusyTimeoutMs(120000);
    for (const char* how : {"read", "write"}) {
        SCOPED_TRACE(how);
        testing_support::Child other({QStringLiteral("hold"), path, QString::fromLatin1(how)});
        ASSERT_TRUE(other.ready());
        const QByteArray before = bytes(path);
        QElapsedTimer clock;
        clock.start();
        bool started = false;
        const db::IndexUpgrade r = db::upgradeIndexes(path, kText, [&] { started = true; });
        // Far from the lock wait a step that waited would spend.
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
        EXPECT_FALSE(started);
        EXPECT_EQ(bytes(path), before);
        other.release();
        EXPECT_EQ(other.p.exitCode(), 0);
    }
    db::setBusyTimeoutMs(wait);
    EXPECT_EQ(db::upgradeIndexes(path, kText).outcome, db::IndexUpgrade::Upgraded);
    EXPECT_TRUE(hasIndex(path, "T_NAME"));
}

// Another computer's step holding the file: a read and a save here fail
// within the lock wait with the engine's lock error (what the screens' box
// tells), this computer's own step goes without at once, and once the step
// is done the save goes through and both the step's indexes and the save's
// row are there.
TEST(UpgradeIndexes, WhileAnotherComputersStepHoldsTheFileOthersAreToldWithinTheLockWait)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    testing_support::Child step({QStringLiteral("upgrade"), path, kText});
    ASSERT_TRUE(step.ready());
    const int wait = db::busyTimeoutMs();
    const auto toldWithinTheWait = [&](const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        try {
            work();
            ADD_FAILURE() << "went through while the step held the file";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.engineCode() & 0xff, SQLITE_BUSY) << e.text().toStdString();
        }
        db::Workspace::Default().Rollback();
        // Told once the wait is over, and the wait does end.
        EXPECT_GE(clock.elapsed(), wait - 50);
        EXPECT_LT(clock.elapsed(), wait + 60000);
    };
    const QString save = QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (77, '外構')");
    toldWithinTheWait([&] {
        db::Database d = db::Database::Open(path);
        db::Recordset rs(d, QStringLiteral("SELECT count(*) FROM BUME_MST"), db::ReadOnly);
    });
    toldWithinTheWait([&] {
        db::Workspace::Default().BeginTrans();
        db::Database::Open(path).Execute(save);
        db::Workspace::Default().CommitTrans();
    });
    // With a lock wait far longer than any load can stretch a run, a step
    // that waited would show.
    db::setBusyTimeoutMs(120000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(db::upgradeIndexes(path, kText).outcome, db::IndexUpgrade::LeftAsItWas);
    EXPECT_LT(clock.elapsed(), 60000);
    db::setBusyTimeoutMs(wait);

    step.p.write("\n");
    EXPECT_TRUE(step.says("upgraded"));
    step.release();
    db::Database::Open(path).Execute(save);
    db::Workspace::Default().ReleaseFile(path);
    EXPECT_TRUE(hasIndex(path, "T_NAME"));
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT BUNM FROM BUME_MST WHERE BUCD = 77", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "外構");
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// Two indexes and a drop, all in the one transaction of the step.
const QString kThree = QStringLiteral("CREATE INDEX T_NAME ON BUME_MST (BUNM);\n"
                                      "CREATE INDEX T_COUNTRY ON BUME_MST (SYUCD);\n"
                                      "DROP INDEX IF EXISTS T_OLD;\n");

// The step runs straight through: a save that waits while it holds the
// file gets in once every index is made and the replaced one dropped.
TEST(UpgradeIndexes, ASaveWaitingMeanwhileGetsInOnceTheStepHasRunThrough)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    exec(path, "CREATE INDEX T_OLD ON BUME_MST (BUNM, BUCD)");
    testing_support::Child step({QStringLiteral("upgrade"), path, kThree});
    ASSERT_TRUE(step.ready());
    // Another computer's save, under a lock wait no load can spend.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(h, 120000);
    std::thread save([&] {
        EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (77, '外構'); COMMIT",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
    step.p.write("\n");
    EXPECT_TRUE(step.says("upgraded"));
    step.release();
    save.join();
    sqlite3_close(h);
    EXPECT_TRUE(hasIndex(path, "T_NAME"));
    EXPECT_TRUE(hasIndex(path, "T_COUNTRY"));
    EXPECT_FALSE(hasIndex(path, "T_OLD"));
    EXPECT_EQ(db::upgradeIndexes(path, kThree).outcome, db::IndexUpgrade::UpToDate);
}

// Another computer's step killed at its commit: the database is sound and
// works as it was, and the next start makes every index.
TEST(UpgradeIndexes, AStepKilledOnTheWayLeavesADatabaseThatWorks)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    exec(path, "CREATE INDEX T_OLD ON BUME_MST (BUNM, BUCD)");
    testing_support::Child step({QStringLiteral("upgrade"), path, kThree, QStringLiteral("sync"), QStringLiteral("1")});
    ASSERT_TRUE(step.ready());
    step.p.write("\n");
    step.p.waitForFinished(60000);
    ASSERT_EQ(step.p.exitStatus(), QProcess::CrashExit);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_exec(h, "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (78, '解体')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    EXPECT_FALSE(hasIndex(path, "T_NAME"));
    EXPECT_TRUE(hasIndex(path, "T_OLD"));
    const db::IndexUpgrade r = db::upgradeIndexes(path, kThree);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::Upgraded) << r.why.toStdString();
    EXPECT_EQ(r.created, (QStringList{QStringLiteral("T_NAME"), QStringLiteral("T_COUNTRY")}));
    EXPECT_EQ(r.dropped, QStringList{QStringLiteral("T_OLD")});
}

// Invariant L4 counted, not timed: while another program reads, saves or
// holds the file alone, the step asks the file layer for no sleep at all
// (every lock wait of the engine is made of them), however long the
// program's own lock wait; a connection of this process that does wait for
// the same lock is seen to.
TEST(UpgradeIndexes, TheStepNeverWaitsForALockItself)
{
    testing_support::FaultVfs::install();
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    const QByteArray file = QFile::encodeName(path);
    testing_support::LongLockWait wait;
    for (const char* how : {"read", "write", "exclusive"}) {
        SCOPED_TRACE(how);
        testing_support::Child other({QStringLiteral("hold"), path, QString::fromLatin1(how)});
        ASSERT_TRUE(other.ready());
        int before = testing_support::FaultVfs::sleeps();
        bool started = false;
        const db::IndexUpgrade r = db::upgradeIndexes(path, kText, [&] { started = true; });
        EXPECT_EQ(testing_support::FaultVfs::sleeps() - before, 0);
        EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
        EXPECT_FALSE(started);

        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(h, 20);
        before = testing_support::FaultVfs::sleeps();
        EXPECT_EQ(sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_BUSY);
        EXPECT_GT(testing_support::FaultVfs::sleeps() - before, 0);
        sqlite3_close(h);
        other.release();
        EXPECT_EQ(other.p.exitCode(), 0);
    }
    EXPECT_EQ(db::upgradeIndexes(path, kText).outcome, db::IndexUpgrade::Upgraded);
}

}  // namespace
