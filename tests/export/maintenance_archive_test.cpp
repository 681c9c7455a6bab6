// The archive and deletion of an old fiscal year: what goes and what stays,
// the archive's name, and the run under faults, where nothing is deleted
// unless the whole year is in its archive.
#include "export/maintenance/year_archive.h"
#include "maintenance_support.h"
#include "platform/text/scratch_mount.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "support/child.h"
#include "support/file_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <csignal>

using namespace maintenance;
using namespace maintenance_test;
using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

const char* const kArchived[] = {"SEIK_HYO", "NYUK_HYO", "CYUM_HYO", "MITU_HYO", "TANT_HYO", "EIGY_HYO", "KOJI_MST"};
const char* const kUntouched[] = {"SIHA_HYO", "KEIS_HYO", "GYOS_MST"};

// Projects 1.01 and 1.02 of 2003, 2.01 of 2004; each table holds rows of
// both years, slips dated in the other year among them, and a row of a code
// that is no project.
const QString kRows = QStringLiteral(
    "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (1.01, 2003, '旧A'), (1.02, 2003, '旧B'), (2.01, 2004, '新');"
    "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU) VALUES "
    "('2003-06-01', 1, 99, 1, 1.01, 100), ('2004-05-01', 1, 99, 2, 1.02, 200),"
    "('2003-07-01', 2, 99, 1, 2.01, 300), ('2003-07-01', 2, 99, 2, 9.99, 400);"
    "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, KINGAKU) VALUES ('2003-09-01', 1, 1.01, 10), ('2004-09-01', 1, 2.01, "
    "20);"
    "INSERT INTO CYUM_HYO (KOJICD, GYONO, YMD) VALUES (1.02, 1, '2003-05-01'), (2.01, 1, '2004-05-01');"
    "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU) VALUES (1.01, 1, 5), (1.01, 2, 6), (2.01, 1, 7);"
    "INSERT INTO TANT_HYO VALUES (1.01, 'A1', 100), (2.01, 'A1', 100);"
    "INSERT INTO EIGY_HYO VALUES (1.02, 'B1', 50), (1.02, 'B2', 50);"
    "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2003-06-01', 1, 99);"
    "INSERT INTO KEIS_HYO (KNO, NENDO, KOJICD) VALUES (1, 2003, 1.01);");

// The rows per table that the year 2003 takes.
const qint64 kTaken[] = {2, 1, 1, 2, 1, 2, 2};

// A data folder with a database of only the tables the run touches: small
// enough for every one of its writes to be failed or killed in turn. In
// memory where it may be: the runs under faults sync hundreds of times.
class ArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    testing_support::ScratchMount memory{dir.path(), 64 * 1024};
    QString folder() const { return QDir(dir.path()).absolutePath() + u'/'; }
    QString database() const { return folder() + QStringLiteral("DATA.MDB"); }

    void SetUp() override
    {
        makeDatabase(database());
        useDatabase(folder());
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        db::Workspace::Default().ReleaseFile(database());
    }

    static void makeDatabase(const QString& path)
    {
        QStringList schema;
        sqlite3* h = nullptr;
        sqlite3_open_v2(TAKUCHO_TEMPLATE_DB, &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL AND tbl_name IN "
                           "('KOJI_MST','SEIK_HYO','NYUK_HYO','CYUM_HYO','MITU_HYO','TANT_HYO','EIGY_HYO',"
                           "'SIHA_HYO','KEIS_HYO','GYOS_MST','CONS_MST') ORDER BY type DESC",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            schema << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(h);
        rawExec(path, schema.join(QStringLiteral(";\n")) + u';' + kRows);
    }
    std::map<QString, QStringList> everything() const
    {
        std::map<QString, QStringList> all;
        for (const char* t : kArchived)
            all[QString::fromLatin1(t)] = tableRows(database(), QString::fromLatin1(t));
        for (const char* t : kUntouched)
            all[QString::fromLatin1(t)] = tableRows(database(), QString::fromLatin1(t));
        return all;
    }
    QStringList archives() const { return QDir(folder()).entryList({QStringLiteral("SV*")}, QDir::Files); }

    // The outcome every run must have: the whole year archived and gone,
    // every other row where it was.
    void expectArchivedAndDeleted(const QString& archive, const std::map<QString, QStringList>& before)
    {
        for (size_t i = 0; i < std::size(kArchived); ++i) {
            const QString t = QString::fromLatin1(kArchived[i]);
            EXPECT_EQ(rawCount(archive, QStringLiteral("SV_") + t), kTaken[i]) << kArchived[i];
            EXPECT_EQ(rawCount(database(), t), qint64(before.at(t).size()) - kTaken[i]) << kArchived[i];
        }
        for (const char* t : kUntouched)
            EXPECT_EQ(tableRows(database(), QString::fromLatin1(t)), before.at(QString::fromLatin1(t)));
    }
};

TEST_F(ArchiveTest, TheYearsProjectsAndEveryRowBookedToThemMoveIntoTheArchive)
{
    const auto before = everything();
    QStringList statuses;
    const ArchiveResult r = ArchiveYear(2003, [&](int, const QString& s) {
        if (!s.isEmpty() && statuses.value(statuses.size() - 1) != s)
            statuses << s;
    });
    ASSERT_EQ(r.outcome, ArchiveOutcome::Done) << r.error.toStdString();
    EXPECT_EQ(r.archivePath, folder() + QStringLiteral("SV2003_0.Mdb"));
    expectArchivedAndDeleted(r.archivePath, before);
    // A slip of a 2003 project dated 2004 went; a 2003 slip of a 2004
    // project and one of no project stayed.
    EXPECT_EQ(rawRows(database(), QStringLiteral("SELECT KOJICD FROM SEIK_HYO ORDER BY KOJICD")),
              (QStringList{QStringLiteral("r:2.0099999999999998"), QStringLiteral("r:9.9900000000000002")}));
    EXPECT_EQ(rawRows(r.archivePath, QStringLiteral("SELECT YMD, KOJICD FROM SV_SEIK_HYO ORDER BY YMD")),
              (QStringList{QStringLiteral("t:2003-06-01|r:1.01"), QStringLiteral("t:2004-05-01|r:1.02")}));
    // The archive's tables have the source's columns and types, no index.
    EXPECT_EQ(rawRows(r.archivePath,
                      QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('SV_KOJI_MST') LIMIT 3")),
              (QStringList{QStringLiteral("t:KOJICD REAL"), QStringLiteral("t:NENDO INTEGER"),
                           QStringLiteral("t:KANSEIYM DATE")}));
    EXPECT_EQ(rawCount(r.archivePath, QStringLiteral("sqlite_schema WHERE type = 'index'")), 0);
    EXPECT_EQ(QFileInfo(r.archivePath).permissions(), QFileInfo(database()).permissions());
    EXPECT_EQ(statuses.first(), QStringLiteral("請求伝票 削除中....."));
    EXPECT_EQ(statuses.last(), QStringLiteral("データベース最適化中....."));
    EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});

    // Once more: no projects, no archive.
    EXPECT_EQ(ArchiveYear(2003).outcome, ArchiveOutcome::NoProjects);
    EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
}

// A program that leaves no mark in the folder (an earlier version) saves
// rows of the year between the copy and the deletion: the deletion finds the
// year no longer as copied, copies it again under its lock and deletes
// exactly what the archive holds, a changed amount (as many rows as
// copied) or an added deposit with the rest.
TEST_F(ArchiveTest, RowsOfTheYearSavedBetweenTheCopyAndTheDeletionAreArchivedAsSaved)
{
    const struct {
        const char* what;
        const char* save;
        const char* table;
        QStringList archived;  // its amounts in the archive
    } cases[] = {
        {"an amount changed", "UPDATE SEIK_HYO SET KINGAKU = 150 WHERE KINGAKU = 100", "SEIK_HYO",
         {QStringLiteral("r:150"), QStringLiteral("r:200")}},
        {"a deposit added", "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, KINGAKU) VALUES ('2003-10-01', 2, 1.01, 30)",
         "NYUK_HYO", {QStringLiteral("r:10"), QStringLiteral("r:30")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::Workspace::Default().ReleaseFile(database());
        for (const QString& name : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + name);
        makeDatabase(database());
        bool copying = false, saved = false;
        const ArchiveResult r = ArchiveYear(2003, [&](int, const QString& status) {
            // Its last table reported while the copy reads; then, with the
            // copy closed and before the deletion, another program saves.
            if (status == QStringLiteral("工事マスタ 削除中....."))
                copying = true;
            else if (copying && !saved && status.isEmpty()) {
                rawExec(database(), QString::fromUtf8(c.save));
                saved = true;
            }
        });
        ASSERT_TRUE(saved);
        ASSERT_EQ(r.outcome, ArchiveOutcome::Done) << r.error.toStdString();
        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(rawRows(r.archivePath, QStringLiteral("SELECT KINGAKU FROM SV_%1 ORDER BY KINGAKU").arg(table)),
                  c.archived);
        EXPECT_EQ(rawCount(database(), table + QStringLiteral(" WHERE KOJICD IN (1.01, 1.02)")), 0);
    }
}

// invariant A1
TEST_F(ArchiveTest, TheArchiveTakesTheFirstFreeNameOfItsYear)
{
    rawExec(folder() + QStringLiteral("SV2003_0.Mdb"), QStringLiteral("CREATE TABLE X (A)"));
    const ArchiveResult r = ArchiveYear(2003);
    ASSERT_EQ(r.outcome, ArchiveOutcome::Done) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.archivePath).fileName(), QStringLiteral("SV2003_1.Mdb"));

    rawExec(database(), QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (3.01, 999), (3.02, 2005);"));
    EXPECT_EQ(QFileInfo(ArchiveYear(999).archivePath).fileName(), QStringLiteral("SV0999_0.Mdb"));

    for (int n = 0; n <= 9; ++n)
        rawExec(folder() + QStringLiteral("SV2005_%1.Mdb").arg(n), QStringLiteral("CREATE TABLE X (A)"));
    const auto before = everything();
    EXPECT_EQ(ArchiveYear(2005).outcome, ArchiveOutcome::NoFreeName);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(archives().size(), 3 + 10);
}

TEST_F(ArchiveTest, EveryFailingWriteLeavesNothingDeletedOrTheWholeYearArchived)
{
    FaultVfs::install();
    const auto before = everything();
    int refused = 0, archived = 0;
    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        bool clean = false;
        for (int n = 1; n < 2000 && !clean; ++n) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << n);
            FaultVfs::arm(kind, n, FaultAction::Fail);
            const ArchiveResult r = ArchiveYear(2003);
            clean = !FaultVfs::fired();
            FaultVfs::disarm();
            db::Workspace::Default().ReleaseFile(database());
            if (r.outcome == ArchiveOutcome::Failed) {
                EXPECT_TRUE(r.error.contains(QStringLiteral("何も削除していません"))) << r.error.toStdString();
                EXPECT_EQ(everything(), before);
                EXPECT_TRUE(archives().isEmpty()) << archives().join(u' ').toStdString();
                ++refused;
                continue;
            }
            archived += !clean;
            ASSERT_TRUE(r.outcome == ArchiveOutcome::Done || r.outcome == ArchiveOutcome::NotCompacted)
                << int(r.outcome) << r.error.toStdString();
            if (r.outcome == ArchiveOutcome::NotCompacted) {
                EXPECT_TRUE(r.error.contains(QStringLiteral("退避して削除しました"))) << r.error.toStdString();
                // The compaction's own failure says what it left.
                EXPECT_TRUE(r.error.contains(QStringLiteral("データベースは最適化する前のままです")))
                    << r.error.toStdString();
            }
            EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
            expectArchivedAndDeleted(folder() + QStringLiteral("SV2003_0.Mdb"), before);
            // Back to the start for the next fault.
            QFile::remove(folder() + QStringLiteral("SV2003_0.Mdb"));
            QFile::remove(database());
            makeDatabase(database());
        }
        EXPECT_TRUE(clean);
    }
    // Faults before the commit and after it (in the compaction) were met.
    EXPECT_GT(refused, 0);
    EXPECT_GT(archived, 0);
}

const RegisterChildWork archiveWork("archive", [](const QStringList& args) {
    useDatabase(args.value(0));
    const ArchiveResult r = ArchiveYear(2003);
    return r.outcome == ArchiveOutcome::Done ? 0 : 1;
});

// invariants A2 and A3
TEST_F(ArchiveTest, ARunKilledAtAnyMomentLeavesNothingDeletedOrTheWholeYearArchived)
{
    const auto before = everything();
    db::Workspace::Default().ReleaseFile(database());
    int keptAll = 0, archivedAll = 0;
    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        bool finished = false;
        // Every sync and file operation; writes close together at first,
        // then further apart: each step of the run is met.
        for (int n = 1; n < 2000 && !finished; n += kind == FaultKind::Write && n > 12 ? n / 6 : 1) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << n);
            QProcess child;
            runChild(child, "archive", {folder()}, kindName(kind), n);
            const bool killed = child.exitStatus() == QProcess::CrashExit;
            if (!killed) {
                EXPECT_EQ(child.exitCode(), 0);
                finished = true;
            }
            // The next run first settles what a killed one left.
            rawExec(database(), QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (8.01, 1998)"));
            EXPECT_EQ(ArchiveYear(1998).outcome, ArchiveOutcome::Done);
            db::Workspace::Default().ReleaseFile(database());
            QFile::remove(folder() + QStringLiteral("SV1998_0.Mdb"));
            // Nothing of the killed run is left beside the database but its archive.
            QStringList files = QDir(folder()).entryList(QDir::Files);
            files.removeAll(QStringLiteral("SV2003_0.Mdb"));
            EXPECT_EQ(files, QStringList{QStringLiteral("DATA.MDB")});
            EXPECT_EQ(rawRows(database(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
            if (rawCount(database(), QStringLiteral("KOJI_MST WHERE NENDO = 2003")) == 2) {
                EXPECT_EQ(everything(), before);
                EXPECT_TRUE(archives().isEmpty()) << archives().join(u' ').toStdString();
                EXPECT_TRUE(killed);
                ++keptAll;
                continue;
            }
            archivedAll += killed;
            EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
            expectArchivedAndDeleted(folder() + QStringLiteral("SV2003_0.Mdb"), before);
            QFile::remove(folder() + QStringLiteral("SV2003_0.Mdb"));
            QFile::remove(database());
            QFile::remove(database() + QStringLiteral("-journal"));
            QFile::remove(folder() + QStringLiteral("WORK.Mdb"));
            makeDatabase(database());
        }
        EXPECT_TRUE(finished);
    }
    EXPECT_GT(keptAll, 0);
    EXPECT_GT(archivedAll, 0);
}

// Killed once the deletion is committed, before the archive has its name:
// the year is in SV2003_0.Mdb.part alone (invariant A2).
const RegisterChildWork archiveKilledAfterDeletionWork("archive-killed-after-deletion", [](const QStringList& args) {
    useDatabase(args.value(0));
    ArchiveYear(2003, [](int percent, const QString&) {
        if (percent == 90)
            std::raise(SIGKILL);
    });
    return 1;
});

TEST_F(ArchiveTest, ARunKilledAfterItsDeletionLeavesTheYearForTheNextRunToNameAndTell)
{
    const auto before = everything();
    db::Workspace::Default().ReleaseFile(database());
    QProcess child;
    runChild(child, "archive-killed-after-deletion", {folder()});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb.part")});
    EXPECT_EQ(rawCount(database(), QStringLiteral("KOJI_MST WHERE NENDO = 2003")), 0);

    // Every name of the year taken meanwhile: MSG1020's case, and the file stays.
    for (int n = 0; n <= 9; ++n)
        rawExec(folder() + QStringLiteral("SV2003_%1.Mdb").arg(n), QStringLiteral("CREATE TABLE X (A)"));
    ArchiveResult r = ArchiveYear(2003);
    EXPECT_EQ(r.outcome, ArchiveOutcome::NoFreeName);
    EXPECT_EQ(r.archivePath, folder() + QStringLiteral("SV2003_0.Mdb.part"));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("SV2003_0.Mdb.part")));

    // A name free again: the next run gives it to the archive and says so.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("SV2003_4.Mdb")));
    r = ArchiveYear(2003);
    EXPECT_EQ(r.outcome, ArchiveOutcome::AlreadyArchived);
    EXPECT_EQ(r.archivePath, folder() + QStringLiteral("SV2003_4.Mdb"));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("SV2003_0.Mdb.part")));
    expectArchivedAndDeleted(r.archivePath, before);
}

// Another computer reads inside one transaction while the run deletes many
// rows: the run waits for that lock once, as long as the one wait lasts,
// and gives up with nothing deleted and no archive left.
TEST_F(ArchiveTest, UnderAnotherComputersReadLockTheRunGivesUpAfterTheOneWait)
{
    rawExec(database(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU, NAIYO) "
                           "SELECT '2003-08-01', i % 50, 99, 100 + i, 1.01, i, '明細の内容 ' || i FROM n;"));
    db::Workspace::Default().ReleaseFile(database());
    const auto before = everything();
    testing_support::Child reader({QStringLiteral("hold"), database(), QStringLiteral("read")});
    ASSERT_TRUE(reader.ready());
    QElapsedTimer clock;
    clock.start();
    const ArchiveResult r = ArchiveYear(2003);
    const qint64 took = clock.elapsed();
    EXPECT_EQ(r.outcome, ArchiveOutcome::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("何も削除していません"))) << r.error.toStdString();
    // Only reading there: the box says so, not that someone saves.
    EXPECT_TRUE(r.error.contains(QStringLiteral("ほかのコンピューターがデータを使用中"))) << r.error.toStdString();
    EXPECT_GE(took, db::busyTimeoutMs() * 9 / 10);
    EXPECT_LT(took, db::busyTimeoutMs() + 60000);  // the wait ends
    reader.release();
    db::Workspace::Default().ReleaseFile(database());
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(archives().isEmpty()) << archives().join(u' ').toStdString();
}

// Killed while it compacts, once the year is archived, deleted and named:
// WORK.Mdb is left beside the database, and the freed pages in it.
const RegisterChildWork archiveKilledInCompactionWork("archive-killed-in-compaction", [](const QStringList& args) {
    useDatabase(args.value(0));
    FaultVfs::install();
    ArchiveYear(2003, [](int, const QString& status) {
        if (status == QStringLiteral("データベース最適化中....."))
            FaultVfs::arm(FaultKind::Write, 3, FaultAction::Kill);
    });
    return 1;
});

// invariant A3
TEST_F(ArchiveTest, ACompactionAKilledRunLeftIsFinishedByTheNextRunWhateverTheYear)
{
    // Enough of the year's slips for their deletion to free pages.
    rawExec(database(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU, NAIYO) "
                           "SELECT '2003-08-01', i % 50, 99, 100 + i, 1.01, i, '明細の内容 ' || i FROM n;"));
    db::Workspace::Default().ReleaseFile(database());
    const QStringList kept = tableRows(database(), QStringLiteral("SEIK_HYO WHERE KOJICD NOT IN (1.01, 1.02)"));
    QProcess child;
    runChild(child, "archive-killed-in-compaction", {folder()});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString work = folder() + QStringLiteral("WORK.Mdb");
    ASSERT_TRUE(QFileInfo::exists(work));
    ASSERT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
    const auto freePages = [&] { return rawRows(database(), QStringLiteral("PRAGMA freelist_count")).value(0); };
    ASSERT_NE(freePages(), QStringLiteral("i:0"));
    const qint64 size = QFileInfo(database()).size();

    // A year with nothing to archive: its answer as ever, the compaction first.
    EXPECT_EQ(ArchiveYear(1990).outcome, ArchiveOutcome::NoProjects);
    db::Workspace::Default().ReleaseFile(database());
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("-journal")));
    EXPECT_EQ(freePages(), QStringLiteral("i:0"));
    EXPECT_LT(QFileInfo(database()).size(), size);
    EXPECT_EQ(rawRows(database(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
    EXPECT_EQ(rawCount(folder() + QStringLiteral("SV2003_0.Mdb"), QStringLiteral("SV_SEIK_HYO")), 3002);
    EXPECT_EQ(rawCount(database(), QStringLiteral("KOJI_MST WHERE NENDO = 2003")), 0);
    EXPECT_EQ(tableRows(database(), QStringLiteral("SEIK_HYO")), kept);
    EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
}

// What follows a killed run in real use: the program starts again, and its
// start removes the WORK.Mdb the compaction left. The pages the deletion
// freed are still in the database; 旧ﾃﾞｰﾀ削除, whatever year is typed,
// compacts it first (invariant A3).
TEST_F(ArchiveTest, ACompactionKilledAndThenAProgramStartIsFinishedByTheNextRun)
{
    rawExec(database(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU, NAIYO) "
                           "SELECT '2003-08-01', i % 50, 99, 100 + i, 1.01, i, '明細の内容 ' || i FROM n;"));
    db::Workspace::Default().ReleaseFile(database());
    QProcess child;
    runChild(child, "archive-killed-in-compaction", {folder()});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString work = folder() + QStringLiteral("WORK.Mdb");
    ASSERT_TRUE(QFileInfo::exists(work));

    {
        testing_support::DataFolder program;
        QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                    program.file(QStringLiteral("Message.ini")));
        program.writeBytes(QStringLiteral("Takucho.ini"),
                           QStringLiteral("[Dataname]\r\nDataPath=%1\r\n").arg(folder()).toLocal8Bit());
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        shell::setProgramFolder(program.path());
        shell::MessageRecorder boxes;
        shell::Program started = shell::startProgram(
            {.splashWait = false,
             .serverName = QStringLiteral("takucho-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12)});
        qputenv("HOME", savedHome);
        shell::setProgramFolder(QString());
        ASSERT_EQ(started.outcome, shell::Program::Running) << started.error.toStdString();
    }
    db::Workspace::Default().ReleaseFile(database());
    useDatabase(folder());
    EXPECT_FALSE(QFileInfo::exists(work));
    const auto freePages = [&] {
        return rawRows(database(), QStringLiteral("PRAGMA freelist_count")).value(0).mid(2).toLongLong();
    };
    ASSERT_GT(freePages(), kCompactFreePages);
    const qint64 size = QFileInfo(database()).size();

    EXPECT_EQ(ArchiveYear(1990).outcome, ArchiveOutcome::NoProjects);
    db::Workspace::Default().ReleaseFile(database());
    EXPECT_EQ(freePages(), 0);
    EXPECT_LT(QFileInfo(database()).size(), size);
    EXPECT_EQ(rawRows(database(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
    EXPECT_EQ(rawCount(folder() + QStringLiteral("SV2003_0.Mdb"), QStringLiteral("SV_SEIK_HYO")), 30002);
}

// The threshold on each side: free pages up to it are left for the
// compaction after the next deletion; one more, and the run compacts first
// (invariant A3).
TEST_F(ArchiveTest, ADatabaseWithMoreFreePagesThanTheThresholdIsCompactedFirst)
{
    const auto freePages = [&] {
        return rawRows(database(), QStringLiteral("PRAGMA freelist_count")).value(0).mid(2).toLongLong();
    };
    for (const qint64 wanted : {kCompactFreePages, kCompactFreePages + 1}) {
        SCOPED_TRACE(wanted);
        // Pages freed, then taken back one table root at a time.
        rawExec(database(),
                QStringLiteral("CREATE TABLE FILLER (X); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) INSERT INTO FILLER SELECT zeroblob(3000) FROM n; DROP TABLE FILLER;")
                    .arg(wanted + 50));
        int tables = 0;
        for (int tries = 0; tries < 200 && freePages() != wanted; ++tries) {
            if (freePages() > wanted)
                rawExec(database(), QStringLiteral("CREATE TABLE KEEP%1_%2 (X)").arg(wanted).arg(tables++));
            else
                rawExec(database(), QStringLiteral("DROP TABLE KEEP%1_%2").arg(wanted).arg(--tables));
        }
        ASSERT_EQ(freePages(), wanted);
        db::Workspace::Default().ReleaseFile(database());
        EXPECT_EQ(ArchiveYear(1990).outcome, ArchiveOutcome::NoProjects);
        db::Workspace::Default().ReleaseFile(database());
        EXPECT_EQ(freePages(), wanted > kCompactFreePages ? 0 : wanted);
    }
}

// A full disk under the data folder: the box names that folder, says that
// nothing was deleted, and shows no English.
TEST_F(ArchiveTest, AFullDiskIsToldNamingTheDataFolder)
{
    TAKUCHO_NEED_MOUNT(memory);
    const auto before = everything();
    db::Workspace::Default().ReleaseFile(database());
    memory.fill();
    const ArchiveResult r = ArchiveYear(2003);
    db::Workspace::Default().ReleaseFile(database());
    QFile::remove(folder() + QStringLiteral("filler"));
    EXPECT_EQ(r.outcome, ArchiveOutcome::Failed);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("ディスクがいっぱいのため、"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("フォルダ「%1」のあるディスク")
                                     .arg(QDir::toNativeSeparators(QDir::cleanPath(folder())))))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("何も削除していません"))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("disk"))) << r.error.toStdString();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(archives().isEmpty()) << archives().join(u' ').toStdString();

    // A killed compaction to finish first, on a disk without room for its
    // copy: the box names the folder and the room the copy needs.
    rawExec(database(), QStringLiteral("CREATE TABLE FILLER (X); INSERT INTO FILLER VALUES (zeroblob(400000))"));
    db::Workspace::Default().ReleaseFile(database());
    rawExec(folder() + QStringLiteral("WORK.Mdb"), QStringLiteral("CREATE TABLE HALF (X)"));
    memory.fill();
    const ArchiveResult again = ArchiveYear(2003);
    db::Workspace::Default().ReleaseFile(database());
    QFile::remove(folder() + QStringLiteral("filler"));
    EXPECT_EQ(again.outcome, ArchiveOutcome::Failed);
    const QString size = QLocale(QLocale::Japanese)
                             .formattedDataSize(QFileInfo(database()).size(), 1, QLocale::DataSizeTraditionalFormat);
    EXPECT_TRUE(again.error.contains(QStringLiteral("前に途中で止まったデータベースの最適化を終えられなかった")))
        << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(QStringLiteral("データベースの最適化ができませんでした"))) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(QStringLiteral("%1 以上の空き").arg(size))) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(QStringLiteral("最適化する前のまま"))) << again.error.toStdString();
    EXPECT_FALSE(again.error.contains(QStringLiteral("disk"))) << again.error.toStdString();
}

// The disk refuses the archive its name once the year is deleted: the box
// names the year, the system's reason in Japanese with its number, and
// what the next run does; that run names the archive.
TEST_F(ArchiveTest, AnArchiveRefusedItsNameIsToldAndTheNextRunNamesIt)
{
    using testing_support::FileFaults;
    FileFaults::failNext(testing_support::FileCall::Rename, folder(), EIO);
    const ArchiveResult r = ArchiveYear(2003);
    EXPECT_TRUE(FileFaults::fired());
    FileFaults::disarm();
    db::Workspace::Default().ReleaseFile(database());
    EXPECT_EQ(r.outcome, ArchiveOutcome::NotCompacted);
    for (const QString& said :
         {QStringLiteral("2003 年度のデータは %1 に退避して削除しましたが、退避ファイルに名前を付けられませんでした"
                         "（ディスクの読み書きでエラーが起きました（エラー番号 %2））。")
              .arg(QDir::toNativeSeparators(folder() + QStringLiteral("SV2003_0.Mdb.part")))
              .arg(EIO),
          QStringLiteral("次に旧ﾃﾞｰﾀ削除を実行すると、この退避ファイルに名前を付けます。")})
        EXPECT_TRUE(r.error.contains(said)) << r.error.toStdString() << "\nwanted: " << said.toStdString();
    EXPECT_FALSE(r.error.contains(qt_error_string(EIO))) << r.error.toStdString();
    EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb.part")});
    EXPECT_EQ(ArchiveYear(2003).outcome, ArchiveOutcome::AlreadyArchived);
    EXPECT_EQ(archives(), QStringList{QStringLiteral("SV2003_0.Mdb")});
}

// invariant A2
TEST_F(ArchiveTest, AnArchiveAKilledRunLeftUnnamedIsNamedOrRemovedByTheNextRun)
{
    // Deleted, but killed before the archive got its name.
    ASSERT_EQ(ArchiveYear(2003).outcome, ArchiveOutcome::Done);
    ASSERT_TRUE(QFile::rename(folder() + QStringLiteral("SV2003_0.Mdb"),
                              folder() + QStringLiteral("SV2003_0.Mdb.part")));
    // Killed before the commit: its projects are all still there.
    rawExec(folder() + QStringLiteral("SV2004_0.Mdb.part"),
            QStringLiteral(
                "CREATE TABLE SV_KOJI_MST (KOJICD REAL, NENDO INTEGER); INSERT INTO SV_KOJI_MST VALUES (2.01, 2004);"));
    // Killed while the archive was written: it holds nothing.
    rawExec(folder() + QStringLiteral("SV2005_0.Mdb.part"), QStringLiteral("CREATE TABLE SV_SEIK_HYO (A)"));
    rawExec(database(), QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (5.01, 2006)"));
    ASSERT_EQ(ArchiveYear(2006).outcome, ArchiveOutcome::Done);
    EXPECT_EQ(archives(), (QStringList{QStringLiteral("SV2003_0.Mdb"), QStringLiteral("SV2006_0.Mdb")}));
    EXPECT_EQ(rawCount(folder() + QStringLiteral("SV2003_0.Mdb"), QStringLiteral("SV_KOJI_MST")), 2);
}

}  // namespace
