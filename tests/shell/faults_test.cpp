// The data layer under real faults: an I/O layer that fails its Nth write,
// sync or file operation, a process killed with SIGKILL in the middle of a
// save or a compaction, and a second process holding the data file's lock.
// After each the table is exactly as before or as after, the file is sound,
// and a failure reached the user as a Japanese message.
#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"
#include "support/child.h"
#include "support/faultsave.h"
#include "support/faultvfs.h"
#include "support/fixture.h"
#include "support/program_data.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::bumeRows;
using testing_support::Child;
using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;
using testing_support::integrity;

constexpr FaultKind kKinds[] = {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp};

const char* childKind(FaultKind k)
{
    return k == FaultKind::Write ? "write" : k == FaultKind::Sync ? "sync" : "fileop";
}

void rawExec(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

bool saysInJapanese(const QString& text) { return !text.isEmpty() && text.front().unicode() >= 0x3000; }

class FaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FaultVfs::install(); }

    void SetUp() override
    {
        resetRows();
        before = bumeRows(path());
        QString expected;
        for (int i = 1; i <= testing_support::kFaultSaveRows; ++i)
            expected += QStringLiteral("%1:新しい工種%2\n").arg(100 + i).arg(i);
        after = expected;
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        db::Workspace::Default().ReleaseFile(path());
    }

    QString path() const { return folder.databasePath(); }
    void resetRows()
    {
        db::Workspace::Default().ReleaseFile(path());
        rawExec(
            path(),
            "DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '土工'), (2, '型枠'), (3, '鉄筋');");
    }
    // Bloats the file so a compaction has pages to give back.
    void addDeadSpace(const QString& file)
    {
        rawExec(file, "CREATE TABLE BULK (T TEXT); "
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                      "INSERT INTO BULK SELECT printf('%0300d', i) FROM n; DROP TABLE BULK;");
    }
    void addDeadSpace() { addDeadSpace(path()); }
    // A database of the one table, beside DATA.MDB: small enough to fail or
    // kill every one of its compaction's writes (the shipped file's postal
    // codes alone are thousands of pages).
    QString small()
    {
        const QString file = folder.file("SMALL.MDB");
        if (!QFileInfo::exists(file)) {
            rawExec(file, "CREATE TABLE BUME_MST (BUCD INTEGER, BUNM TEXT(30), Ryaku TEXT(2), SYUCD INTEGER); "
                          "CREATE UNIQUE INDEX BUME_MST_BUCD ON BUME_MST (BUCD); "
                          "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '土工'), (2, '型枠'), (3, '鉄筋');");
            addDeadSpace(file);
        }
        return file;
    }

    // The test save in a child process ended by `end` at its nth write, sync
    // or file operation, for every n until one save runs to its end.
    void savesCutShort(const char* end)
    {
        constexpr int kLimit = 400;
        for (FaultKind kind : kKinds) {
            bool completed = false;
            for (int n = 1; n < kLimit && !completed; ++n) {
                SCOPED_TRACE(testing::Message() << end << " at " << testing_support::faultKindName(kind) << " " << n);
                resetRows();
                Child child({"save", path(), childKind(kind), QString::number(n), end});
                ASSERT_TRUE(child.p.waitForFinished(20000));
                const bool killed = child.p.exitStatus() == QProcess::CrashExit;
                const QString rows = bumeRows(path());
                EXPECT_EQ(integrity(path()), "ok");
                if (killed) {
                    EXPECT_TRUE(rows == before || rows == after) << rows.toStdString();
                    continue;
                }
                EXPECT_EQ(child.p.exitCode(), 0) << child.p.readAllStandardError().toStdString();
                EXPECT_EQ(rows, after);
                EXPECT_GT(n, 1);
                completed = true;
            }
            EXPECT_TRUE(completed) << end << " at " << testing_support::faultKindName(kind)
                                   << ": no save ran to its end within " << kLimit << " calls";
        }
    }

    testing_support::DataFolder folder;
    QString before, after;
};

TEST_F(FaultTest, EveryFailingWriteSyncOrFileOperationOfASaveLeavesBeforeOrAfter)
{
    for (FaultKind kind : kKinds) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            resetRows();
            FaultVfs::arm(kind, n);
            QString told;
            bool writeFailed = false;
            try {
                testing_support::faultSave(path());
            } catch (const db::Error& e) {
                told = shell::ErrorText(e);
                writeFailed = db::isWriteFailure(e.engineCode());
            }
            const bool fired = FaultVfs::fired();
            FaultVfs::disarm();
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(path()));
            const QString rows = bumeRows(path());
            EXPECT_EQ(integrity(path()), "ok");
            if (told.isEmpty()) {
                EXPECT_EQ(rows, after);
            } else {
                EXPECT_TRUE(saysInJapanese(told)) << told.toStdString();
                EXPECT_TRUE(rows == before || rows == after) << rows.toStdString();
            }
            // A write, sync or deletion that failed stored nothing, as the box says.
            if (writeFailed) {
                EXPECT_EQ(rows, before);
                EXPECT_TRUE(told.contains(QStringLiteral("何も保存していません"))) << told.toStdString();
            }
            if (!fired) {
                EXPECT_TRUE(told.isEmpty()) << told.toStdString();
                EXPECT_GT(n, 1);
                break;
            }
        }
    }
}

TEST_F(FaultTest, EveryFailingWriteSyncOrFileOperationOfACompactionLeavesTheDatabaseAndNoWorkFile)
{
    const QString file = small();
    const QString work = folder.file("WORK.Mdb");
    for (FaultKind kind : kKinds) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            FaultVfs::arm(kind, n);
            const db::CompactResult r = db::CompactDatabase(folder.path(), "SMALL.MDB");
            const bool fired = FaultVfs::fired();
            FaultVfs::disarm();
            EXPECT_EQ(integrity(file), "ok");
            EXPECT_EQ(bumeRows(file), before);
            EXPECT_FALSE(QFileInfo::exists(work));
            EXPECT_FALSE(QFileInfo::exists(work + "-journal"));
            if (!r.ok)
                EXPECT_TRUE(saysInJapanese(shell::ErrorText(r.engineCode, r.error))) << r.error.toStdString();
            if (!fired) {
                EXPECT_TRUE(r.ok) << r.error.toStdString();
                EXPECT_GT(n, 1);
                break;
            }
            if (r.ok)
                addDeadSpace(file);
        }
    }
}

TEST_F(FaultTest, ASaveKilledAtAnyWriteSyncOrFileOperationLeavesBeforeOrAfter) { savesCutShort("kill"); }

// The power goes instead: what was not synced is lost, or the last write
// reached the disk only in part.
TEST_F(FaultTest, ASaveWhosePowerGoesAtAnyWriteSyncOrFileOperationLeavesBeforeOrAfter)
{
    savesCutShort("lose");
    savesCutShort("tear");
}

TEST_F(FaultTest, ACompactionKilledAtAnyMomentLeavesTheDatabaseAndTheLeftoverGoesAtStart)
{
    const QString file = small();
    const QString work = folder.file("WORK.Mdb");
    constexpr int kLimit = 2000;
    for (FaultKind kind : kKinds) {
        bool completed = false;
        for (int n = 1; n < kLimit && !completed; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            Child child({"compact", folder.path(), "SMALL.MDB", childKind(kind), QString::number(n)});
            ASSERT_TRUE(child.p.waitForFinished(20000));
            const bool killed = child.p.exitStatus() == QProcess::CrashExit;
            EXPECT_EQ(integrity(file), "ok");
            EXPECT_EQ(bumeRows(file), before);
            if (!killed) {
                EXPECT_EQ(child.p.exitCode(), 0) << child.p.readAllStandardError().toStdString();
                EXPECT_FALSE(QFileInfo::exists(work));
                EXPECT_GT(n, 1);
                completed = true;
                continue;
            }
            // What the next start-up does with what the killed one left.
            db::removeLeftoverWork(folder.path(), "SMALL.MDB");
            EXPECT_FALSE(QFileInfo::exists(work));
            EXPECT_FALSE(QFileInfo::exists(work + "-journal"));
            EXPECT_EQ(bumeRows(file), before);
        }
        EXPECT_TRUE(completed) << testing_support::faultKindName(kind) << ": no compaction ran to its end within "
                               << kLimit << " calls";
    }
}

TEST_F(FaultTest, ASaveWhileAnotherProcessSavesFailsWithAMessageAndWorksOnceItIsDone)
{
    Child other({"hold", path(), "write"});
    ASSERT_TRUE(other.ready());
    try {
        testing_support::faultSave(path());
        ADD_FAILURE() << "the save went through a held lock";
    } catch (const db::Error& e) {
        const QString told = shell::ErrorText(e);
        EXPECT_TRUE(told.startsWith(QStringLiteral("ほかのユーザーがデータを保存中"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("もう一度"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("（詳細: データベースのエラー番号 %1）").arg(e.engineCode())))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("database"))) << told.toStdString();
    }
    EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);
    other.release();
    EXPECT_EQ(bumeRows(path()), before + "99:other\n");
    testing_support::faultSave(path());
    EXPECT_EQ(bumeRows(path()), after);
}

TEST_F(FaultTest, ACompactionWhileAnotherProcessHoldsTheFileIsRefusedAndLeavesNoLeftover)
{
    const QString work = folder.file("WORK.Mdb");
    const QByteArray original = contents(path());
    Child other({"hold", path(), "exclusive"});
    ASSERT_TRUE(other.ready());
    const db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(shell::ErrorText(r.engineCode, r.error).startsWith(QStringLiteral("ほかのユーザー")))
        << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(contents(path()), original);

    // A leftover stays while another copy may be compacting with it.
    folder.writeBytes("WORK.Mdb", "half a compaction");
    EXPECT_FALSE(db::removeLeftoverWork(folder.path(), "DATA.MDB"));
    EXPECT_TRUE(QFileInfo::exists(work));
    other.release();
    EXPECT_TRUE(db::removeLeftoverWork(folder.path(), "DATA.MDB"));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(contents(path()), original);
}

// A database object held across the compaction keeps the replaced file: its
// write is refused, and told once running it again cannot help.
TEST_F(FaultTest, AWriteThroughAConnectionHeldAcrossAnotherComputersCompactionIsRefusedAndTold)
{
    db::Database screen = db::Database::Open(path());
    EXPECT_EQ(screen.Execute("UPDATE BUME_MST SET BUNM = BUNM WHERE BUCD = 1"), 1);
    Child other({"compact", folder.path(), "DATA.MDB"});
    ASSERT_TRUE(other.p.waitForFinished(20000));
    ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    try {
        screen.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (50, 'lost')");
        ADD_FAILURE() << "a write went into the replaced file";
    } catch (const db::Error& e) {
        const QString told = shell::ErrorText(e);
        EXPECT_TRUE(told.contains(QStringLiteral("置き換えられました"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("もう一度実行してください"))) << told.toStdString();
    }
    screen.Close();
    EXPECT_EQ(bumeRows(path()), before);
}

TEST_F(FaultTest, LookupsAfterAnotherComputerCompactedReadTheNewFile)
{
    // Lookups in one turn of the event loop skip the check of the file; the
    // next turn makes it, so nobody reads (or writes) the replaced file.
    testing_support::UseDataFolder(folder);  // the program's own path: the quick way to the connection
    const auto name = [&] {
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, QStringLiteral("SELECT BUNM FROM BUME_MST WHERE BUCD = ?"), db::ReadOnly, {1});
        return rs.Eof() ? QString() : db::NzText(rs["BUNM"]);
    };
    rawExec(path(), "UPDATE BUME_MST SET BUNM = 'before' WHERE BUCD = 1");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(name(), "before");
    QCoreApplication::processEvents();
    Child other({"compact", folder.path(), "DATA.MDB"});
    ASSERT_TRUE(other.p.waitForFinished(20000));
    ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    rawExec(path(), "UPDATE BUME_MST SET BUNM = 'after' WHERE BUCD = 1");
    db::Workspace::Default().RecheckFiles();  // not waiting out the moment the file is left alone for
    QCoreApplication::processEvents();
    EXPECT_EQ(name(), "after");
    EXPECT_EQ(shell::ExecuteSql("UPDATE BUME_MST SET BUNM = 'written' WHERE BUCD = 1"), 1);
    EXPECT_TRUE(bumeRows(path()).contains("1:written")) << bumeRows(path()).toStdString();
}

// Another computer's compaction puts its file in place just as this program
// opens the database: the connection knows the file it opened, so a save
// there meets the replaced file, runs once more on the new one and goes in.
TEST_F(FaultTest, AFileReplacedAsItIsOpenedIsSavedIntoOnceMore)
{
    testing_support::UseDataFolder(folder);
    const QString replacement = folder.file("REPLACEMENT.MDB");
    ASSERT_TRUE(QFile::copy(path(), replacement));
    ASSERT_TRUE(db::Workspace::Default().ReleaseFile(path()));  // the next statement opens it anew
    FaultVfs::afterNextOpen([&] { ASSERT_EQ(::rename(qPrintable(replacement), qPrintable(path())), 0); });
    shell::RunOnCurrentFile([] {
        shell::ScopedTransaction tx;
        shell::ExecuteSql(QStringLiteral("UPDATE BUME_MST SET BUNM = 'written' WHERE BUCD = 1"));
        tx.Commit();
    });
    EXPECT_FALSE(QFileInfo::exists(replacement));  // the file was replaced
    EXPECT_TRUE(bumeRows(path()).contains("1:written")) << bumeRows(path()).toStdString();
}

// Another computer's compaction replaces the file under a user action's
// work. A work that had written nothing and holds no transaction runs once
// more on the new file, starting its lock wait where the first run left it
// (invariant L3); one that had committed a write, or that runs inside a
// transaction still pending, is told instead.
TEST_F(FaultTest, AWorkThatMetAReplacedFileRunsOnceMoreOnlyWhenItHadCommittedNothing)
{
    testing_support::UseDataFolder(folder);
    constexpr qint64 kSpentMs = 300;  // what the first run spends before it meets the replaced file
    const struct {
        const char* what;
        bool commitsFirst;
        bool inPendingTransaction;
        int runs;
    } cases[] = {
        {"nothing written before", false, false, 2},
        {"a write committed before", true, false, 1},
        {"inside a pending transaction", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetRows();
        int runs = 0;
        qint64 firstStart = -1, secondStart = -1;
        const auto work = [&] {
            ++runs;
            (runs == 1 ? firstStart : secondStart) = db::lockWaitStartMs();
            db::Database screen = shell::OpenDatabase();
            if (runs == 1) {
                if (c.commitsFirst)
                    screen.Execute(QStringLiteral("UPDATE BUME_MST SET BUNM = 'first' WHERE BUCD = 1"));
                Child other({"compact", folder.path(), "DATA.MDB"});
                ASSERT_TRUE(other.p.waitForFinished(60000));
                ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
                QThread::msleep(kSpentMs);
            }
            shell::ScopedTransaction tx;
            screen.Execute(QStringLiteral("UPDATE BUME_MST SET BUNM = 'written' WHERE BUCD = 2"));
            tx.Commit();
        };
        if (c.inPendingTransaction)
            shell::BeginTrans();
        QElapsedTimer whole;
        whole.start();
        bool told = false;
        try {
            shell::RunOnCurrentFile(work);
        } catch (const db::Error& e) {
            told = true;
            EXPECT_TRUE(e.fileReplaced()) << e.text().toStdString();
        }
        const qint64 wholeMs = whole.elapsed();
        if (c.inPendingTransaction)
            shell::Rollback();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(told, c.runs == 1);
        EXPECT_EQ(firstStart, 0);
        if (c.runs == 2) {
            EXPECT_GE(secondStart, kSpentMs);
            EXPECT_LE(secondStart, wholeMs);
        }
        EXPECT_EQ(db::lockWaitStartMs(), 0);  // the next action has a budget of its own
        const QString rows = bumeRows(path());
        EXPECT_EQ(rows.contains("2:written"), c.runs == 2) << rows.toStdString();
        EXPECT_EQ(rows.contains("1:first"), c.commitsFirst) << rows.toStdString();
        EXPECT_EQ(integrity(path()), "ok");
    }
}

// --- Compaction refusals --------------------------------------------------

TEST_F(FaultTest, ADatabaseNamedLikeTheWorkFileIsNeverCompactedOrRemoved)
{
    for (const char* name : {"WORK.Mdb", "work.mdb", "Work.MDB"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::copy(path(), folder.file(name)));
        const QByteArray original = contents(folder.file(name));
        const db::CompactResult r = db::CompactDatabase(folder.path(), name);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("WORK.Mdb")) << r.error.toStdString();
        EXPECT_EQ(contents(folder.file(name)), original);
        EXPECT_FALSE(db::removeLeftoverWork(folder.path(), name));
        EXPECT_EQ(contents(folder.file(name)), original);
        QFile::remove(folder.file(name));
    }
    // A leftover that is another name of the database itself.
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        const QByteArray work = QFile::encodeName(folder.file("WORK.Mdb"));
        const QByteArray data = QFile::encodeName(path());
        ASSERT_EQ(symbolic ? ::symlink(data.constData(), work.constData()) : ::link(data.constData(), work.constData()),
                  0);
        const db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(bumeRows(path()), before);
        EXPECT_FALSE(db::removeLeftoverWork(folder.path(), "DATA.MDB"));
        EXPECT_EQ(bumeRows(path()), before);
        ::unlink(work.constData());
    }
}

TEST_F(FaultTest, CompactionKeepsOwnerGroupModeAndLinksAndRefusesAReadOnlyFile)
{
    addDeadSpace();
    const QByteArray file = QFile::encodeName(path());
    struct stat st {};
    // Another user's file in a shared folder (possible to set up as root only;
    // CI runs as root, so there it is always tried).
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
    else
        EXPECT_FALSE(testing_support::runningInCi()) << "CI runs as root: the file of another user was not tried";
    ASSERT_EQ(::chmod(file.constData(), 0664), 0);
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    const qint64 size = st.st_size;
    db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    struct stat now {};
    ASSERT_EQ(::stat(file.constData(), &now), 0);
    EXPECT_EQ(now.st_uid, st.st_uid);
    EXPECT_EQ(now.st_gid, st.st_gid);
    EXPECT_EQ(now.st_mode & 07777, 0664u);
    EXPECT_LT(now.st_size, size);
    EXPECT_EQ(bumeRows(path()), before);

    // Through a symbolic link: the target is compacted, the link stays.
    QDir(folder.path()).mkdir("real");
    const QString target = folder.file("real/REAL.MDB");
    ASSERT_TRUE(QFile::rename(path(), target));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), file.constData()), 0);
    addDeadSpace();
    const qint64 linkedSize = QFileInfo(target).size();
    r = db::CompactDatabase(folder.path(), "DATA.MDB");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_LT(QFileInfo(target).size(), linkedSize);
    EXPECT_FALSE(QFileInfo::exists(folder.file("real/WORK.Mdb")));
    EXPECT_EQ(bumeRows(path()), before);

    // A read-only file is refused and left as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const QByteArray original = contents(target);
    r = db::CompactDatabase(folder.path(), "DATA.MDB");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(shell::ErrorText(r.engineCode, r.error).startsWith(QStringLiteral("データ ファイルが読み取り専用")))
        << r.error.toStdString();
    EXPECT_EQ(contents(target), original);
    ::chmod(QFile::encodeName(target).constData(), 0644);
}

TEST_F(FaultTest, ACompactionByAUserWhoCannotKeepTheOwnerIsRefusedAndLeavesNothing)
{
    if (::geteuid() != 0) {
        if (testing_support::runningInCi())
            FAIL() << "CI runs as root: a second user was not tried";
        GTEST_SKIP() << "needs a second user to run the compaction as";
    }
    // The shared folder's file belongs to root; the user "nobody" compacts it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0666), 0);
    const QByteArray original = contents(path());
    QProcess other;
    other.setProgram(QStringLiteral(TAKUCHO_DB_CHILD));
    other.setArguments({"compact", folder.path(), "DATA.MDB"});
    other.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    other.start();
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(other.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(other.readAllStandardError()).contains(QStringLiteral("所有者")));
    EXPECT_EQ(contents(path()), original);
    EXPECT_FALSE(QFileInfo::exists(folder.file("WORK.Mdb")));
    EXPECT_EQ(QFileInfo(path()).ownerId(), 0u);
}

// Another computer only reads (a report inside one transaction) while a save
// commits: the box says the data is in use there, not that it is being
// saved; a writer's lock keeps that text (the test above).
TEST_F(FaultTest, ASaveHeldUpByAnotherComputersReadSaysTheDataIsInUseThere)
{
    testing_support::UseDataFolder(folder);
    Child reader({"hold", path(), "read"});
    ASSERT_TRUE(reader.ready());
    try {
        testing_support::faultSave(path());
        ADD_FAILURE() << "the save committed past a reader";
    } catch (const db::Error& e) {
        const QString told = shell::ErrorText(e);
        EXPECT_TRUE(told.startsWith(QStringLiteral("ほかのコンピューターがデータを使用中"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("作業が終わってから、もう一度実行してください")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("（詳細: データベースのエラー番号 %1）").arg(e.engineCode())))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("database"))) << told.toStdString();
    }
    reader.release();
    EXPECT_EQ(bumeRows(path()), before);
    // The same held by a writer: today's text.
    Child writer({"hold", path(), "write"});
    ASSERT_TRUE(writer.ready());
    try {
        testing_support::faultSave(path());
        ADD_FAILURE() << "the save went through a held lock";
    } catch (const db::Error& e) {
        EXPECT_TRUE(shell::ErrorText(e).startsWith(QStringLiteral("ほかのユーザーがデータを保存中")));
    }
    writer.release();
}

TEST(ErrorText, SaysWhatHappenedAndWhatToDoWithTheEnginesCodeAfterIt)
{
    const struct {
        int code;
        const char* engine;
        const char* says;
    } cases[] = {
        {SQLITE_BUSY, "database is locked", "ほかのユーザーがデータを保存中"},
        {SQLITE_READONLY, "attempt to write a readonly database", "読み取り専用"},
        {SQLITE_READONLY_DBMOVED, "attempt to write a readonly database", "もう一度実行してください"},
        {SQLITE_NOTADB, "file is not a database", "空か、このプログラムのデータベースではありません"},
        {SQLITE_ERROR, "no such table: CONS_MST", "表 CONS_MST がありません"},
        {SQLITE_RANGE, "column index out of range", "サポートに連絡"},
        {SQLITE_FULL, "database or disk is full", "ディスクがいっぱい"},
        {SQLITE_IOERR, "disk I/O error", "読み書きに失敗"},
        {SQLITE_IOERR_FSYNC, "disk I/O error", "書き込みに失敗しました。何も保存していません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        const QString text = shell::ErrorText(db::Error(QString::fromUtf8(c.engine), c.code));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        // The engine's code for support, never its English sentence.
        EXPECT_TRUE(text.endsWith(QStringLiteral("（詳細: データベースのエラー番号 %1）").arg(c.code)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.engine))) << text.toStdString();
    }
    // This program's own messages are already the user's.
    EXPECT_EQ(shell::ErrorText(db::Error(QStringLiteral("データベースは閉じられています。"))),
              QStringLiteral("データベースは閉じられています。"));
}

}  // namespace
