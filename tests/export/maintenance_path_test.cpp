// The data path that lasts until the program ends, and the whole-file copy
// and restore of the database under a second process.
#include "export/maintenance/table_backup.h"
#include "maintenance_support.h"
#include "platform/text/workfile.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "support/child.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace maintenance_test;
using testing_support::FaultKind;

namespace {

// Each row goes through databasePathFromText and then ChangeDataPath, and the checks read the
// folder and file name that come out in the shared values. The default name joins the text as it
// stands unless the text names an existing folder or already ends in a database name: "plain"
// gives "plainDATA.MDB" with no folder at all.
TEST(MaintenancePath, APathBoxNamesItsDatabaseAsThePartsSplitIt)
{
    // The folder must really exist, since the same text splits differently when it does not.
    // absolutePath gives it without a closing separator, so the rows can offer it both with one
    // and without.
    QTemporaryDir dir;
    const QString existing = QDir(dir.path()).absolutePath();
    const struct {
        QString text;
        QString folder, file;
    } cases[] = {
        {existing + QStringLiteral("/"), existing + QStringLiteral("/"), QStringLiteral("DATA.MDB")},
        // A folder that exists, typed without its separator.
        {QStringLiteral("  ") + existing + QStringLiteral(" "), existing + QStringLiteral("/"),
         QStringLiteral("DATA.MDB")},
        // No such folder: the name is glued on, as the text stands.
        {QStringLiteral("D:\\DATA2"), QStringLiteral("D:\\"), QStringLiteral("DATA2DATA.MDB")},
        {existing + QStringLiteral("/other.mdb"), existing + QStringLiteral("/"), QStringLiteral("other.mdb")},
        {QStringLiteral("plain"), QString(), QStringLiteral("plainDATA.MDB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Fresh shared values for each row, so that no folder, file name or flag set by an earlier
        // row can satisfy the checks.
        shell::SharedValues v;
        shell::ChangeDataPath(shell::databasePathFromText(c.text, QStringLiteral("DATA.MDB")), v);
        EXPECT_EQ(v.DataFolderPath, c.folder);
        EXPECT_EQ(v.DatabaseFileName, c.file);
        EXPECT_TRUE(v.DataPathFromSettings);
    }
}

// Choosing a path does not test it: ChangeDataPath takes a text file, a missing file and a
// database without the program's tables alike. The fault shows only when OpenDataQuery runs, and
// RunWithErrorBox turns it into one box. The end of the test goes back to the path from the
// settings, to show that the choice lasted only in memory.
TEST(MaintenancePath, AFileThatIsNoDatabaseIsTakenAndTheNextAccessSaysWhichAndWhy)
{
    testing_support::DataFolder folder;
    shell::MessageRecorder boxes;
    const QString program = folder.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                QDir(program).filePath(QStringLiteral("Message.ini")));
    // These bytes are kept to be compared with the file at the end. The path is written in the
    // encoding the system uses for file names.
    const QByteArray ini = "[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=" + QFile::encodeName(folder.path()) + "\r\n";
    folder.writeBytes(QStringLiteral("program/Takucho.ini"), ini);
    shell::setProgramFolder(program);
    shell::ApplySettings(shell::ReadSettings());
    // The settings must lead to this database before another is chosen; the return to it at the
    // end is measured against the same path.
    ASSERT_EQ(shell::DatabasePath(), folder.databasePath());

    const QByteArray text = "not a database at all\r\n";
    folder.writeBytes(QStringLiteral("notes.MDB"), text);
    const QString other = folder.file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // A real SQLite database, so it opens without complaint and fails only at the query, for want
    // of CONS_MST.
    rawExec(QDir(other).filePath(QStringLiteral("DATA.MDB")), QStringLiteral("CREATE TABLE X (A)"));
    // The reasons fall at different stages: the contents are no database, there is no file to
    // open, or the file opens but lacks a table. Each has its own wording, so a general message
    // would not pass.
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {folder.file(QStringLiteral("notes.MDB")), "このプログラムのデータベースではありません"},
        {folder.file(QStringLiteral("missing.MDB")), "見つかりません"},
        {QDir(other).filePath(QStringLiteral("DATA.MDB")), "表 CONS_MST がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The recorder gathers boxes across the cases; without clearing, the count of one below
        // would fail from the second case on.
        boxes.clear();
        shell::ChangeDataPath(c.path);
        EXPECT_EQ(shell::DatabasePath(), c.path);
        // The next database access, from whichever screen.
        shell::RunWithErrorBox([] {
            db::Database d;
            db::Recordset rs;
            shell::OpenDataQuery(d, rs, QStringLiteral("SELECT * FROM CONS_MST"), db::ReadOnly);
        });
        // This stops the test when no box came, because the checks below read the last one.
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
        EXPECT_TRUE(boxes.last().text.contains(c.path)) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(c.why))) << boxes.last().text.toStdString();
        // What to look at is the path just chosen, not the settings file.
        EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("Takucho.ini"))) << boxes.last().text.toStdString();
    }
    // The path is still the one chosen in the last case. The error code is handed in directly, so
    // this checks only how the text is made: for a file that is no database it points to the path
    // change, with the path in the system's own separators.
    EXPECT_TRUE(shell::ErrorText(SQLITE_NOTADB, QStringLiteral("file is not a database"))
                    .contains(QStringLiteral("データパス変更で選んだデータ ファイル（%1）")
                                  .arg(QDir::toNativeSeparators(shell::DatabasePath()))));
    // Nothing was written at those paths.
    QFile f(folder.file(QStringLiteral("notes.MDB")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    // SQLite creates a missing file on an ordinary open for writing, so a mere attempt to read
    // could have left an empty database here.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("missing.MDB"))));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*-journal")}, QDir::Files), QStringList());

    // The next start reads Takucho.ini again, which nothing changed.
    shell::ApplySettings(shell::ReadSettings());
    EXPECT_EQ(shell::DatabasePath(), folder.databasePath());
    // The same error code as before now blames the DataPath entry: the advice follows where the
    // current path came from, not what went wrong.
    EXPECT_TRUE(shell::ErrorText(SQLITE_NOTADB, QStringLiteral("file is not a database"))
                    .contains(QStringLiteral("Takucho.ini の DataPath")));
    QFile again(QDir(program).filePath(QStringLiteral("Takucho.ini")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), ini);
    // The program folder is a setting of the whole process and would otherwise still point into
    // this test's folder in later tests.
    shell::setProgramFolder(QString());
    db::Workspace::Default().ReleaseFile(QDir(other).filePath(QStringLiteral("DATA.MDB")));
}

// Gives each test a data folder whose BUME_MST holds exactly one known row, code 1. The tests tell
// old contents from new by that row. TearDown lets go of the database before the folder member is
// destroyed.
class FileCopy : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    QString copy() const { return folder.file(QStringLiteral("BACKUP.MDB")); }
    void SetUp() override
    {
        useDatabase(folder.path());
        rawExec(folder.databasePath(),
                QStringLiteral("DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '土工');"));
    }
    void TearDown() override { db::Workspace::Default().ReleaseFile(folder.databasePath()); }
};

TEST_F(FileCopy, ACopyTakenWhileAnotherProcessWritesIsOneConsistentDatabase)
{
    // The other computer holds a write it has not committed, then saves
    // sixty rows in one transaction while the copies are taken.
    testing_support::Child holder({QStringLiteral("hold"), folder.databasePath(), QStringLiteral("write")});
    ASSERT_TRUE(holder.ready());
    db::CompactResult r = db::copyDatabase(folder.databasePath(), copy());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Only the committed row may appear, although the other process has a write under way. The row
    // text gives each column's type before its value: i for an integer, t for text, n for null.
    EXPECT_EQ(tableRows(copy(), QStringLiteral("BUME_MST")), QStringList{"i:1|t:土工|n|n"});
    holder.release();

    // Read after the holder has let go, so that whatever it left in the table is the starting
    // point for the count below.
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("BUME_MST"));
    testing_support::Child saver({QStringLiteral("save"), folder.databasePath()});
    int copies = 0;
    do {
        r = db::copyDatabase(folder.databasePath(), copy());
        if (!r.ok)
            continue;  // the saver held the file for longer than the wait
        ++copies;
        EXPECT_EQ(rawRows(copy(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
        const qint64 rows = rawCount(copy(), QStringLiteral("BUME_MST"));
        // The sixty rows are saved in one transaction, so a copy shows the count before it or all
        // sixty. A count between, such as 37, would mean that the copy mixed two states of the
        // file.
        EXPECT_TRUE(rows == before.size() || rows == 60) << rows;
    } while (!saver.p.waitForFinished(1) || copies == 0);
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("BUME_MST")), 60);
    EXPECT_GT(copies, 0);
}

TEST_F(FileCopy, ACopyIsRefusedOverTheDatabaseItselfAndAnExistingFileIsReplacedOnlyWhenProven)
{
    db::CompactResult r = db::copyDatabase(folder.databasePath(), folder.databasePath());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("データベースそのもの"))) << r.error.toStdString();
    // The old target is plain text, so that any touch by the failing copy shows in its bytes.
    folder.writeBytes(QStringLiteral("BACKUP.MDB"), "earlier");
    r = db::copyDatabase(folder.file(QStringLiteral("none.MDB")), copy());
    EXPECT_FALSE(r.ok);
    QFile f(copy());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
    // The pattern also matches names that begin with the target's name, as a copy's work files do;
    // a single match means that the refused copy left none behind.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("BACKUP.MDB*")}, QDir::Files), QStringList{"BACKUP.MDB"});
}

TEST_F(FileCopy, ARestoreFromAFileThatIsNoDatabaseOfOursOrWhileAScreenHoldsTheFileChangesNothing)
{
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("BUME_MST"));
    const QString foreign = folder.file(QStringLiteral("FOREIGN.MDB"));
    // It has a table of a familiar name, which is not enough: the restore checks the file against
    // the list from programTables and names one that is missing.
    rawExec(foreign, QStringLiteral("CREATE TABLE BUME_MST (X)"));
    folder.writeBytes(QStringLiteral("TEXT.MDB"), "just text, no database\r\n");
    const struct {
        QString source;
        const char* why;
    } cases[] = {
        {foreign, "表 SEIK_HYO がありません"},
        {folder.file(QStringLiteral("TEXT.MDB")), "使えません（データベース ファイルではありません）"},
        {folder.databasePath(), "データベースそのもの"},
    };
    for (const auto& c : cases) {
        const db::CompactResult r = db::restoreDatabase(folder.path(), QStringLiteral("DATA.MDB"), c.source,
                                                        maintenance::programTables());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.why))) << r.error.toStdString();
        EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), before);
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("WORK.Mdb"))));
    }
    // A sound copy while a screen still has the database open: that screen
    // is to be closed first.
    const QString sound = folder.file(QStringLiteral("SOUND.MDB"));
    ASSERT_TRUE(db::copyDatabase(folder.databasePath(), sound).ok);
    // Emptying the table makes the copy differ from the database, so that one row means nothing
    // was restored and no rows means the restore went in.
    rawExec(sound, QStringLiteral("DELETE FROM BUME_MST"));
    db::Database open = db::Database::Open(folder.databasePath());
    db::CompactResult r = db::restoreDatabase(folder.path(), QStringLiteral("DATA.MDB"), sound,
                                              maintenance::programTables());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("画面を閉じて"))) << r.error.toStdString();
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), before);
    // Closing is the only thing that changes between the refused call and the next one with the
    // same arguments, so the open database alone was the cause.
    open.Close();
    r = db::restoreDatabase(folder.path(), QStringLiteral("DATA.MDB"), sound, maintenance::programTables());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")).isEmpty());
}

// Runs in a child process, which can be killed in the middle without ending the test. A refused
// restore gives exit code 1, while a kill shows as a crash, so the parent can tell them apart.
const RegisterChildWork fileRestoreWork("file-restore", [](const QStringList& args) {
    const db::CompactResult r = db::restoreDatabase(args.value(0), QStringLiteral("DATA.MDB"), args.value(1),
                                                    maintenance::programTables());
    return r.ok ? 0 : 1;
});

const RegisterChildWork fileCopyWork("file-copy", [](const QStringList& args) {
    return db::copyDatabase(args.value(0), args.value(1)).ok ? 0 : 1;
});

// A copy killed at any moment leaves its work file (and the engine's
// journal) beside the target; the next copy there removes them, and no file
// of another computer, of a program still running or of another name.
TEST_F(FileCopy, ACopyKilledAtAnyMomentLeavesWhatTheNextCopyRemoves)
{
    // The 3000 rows give the copy enough to write for kills to land in the middle of it. Emptying
    // ZIP_MST and then VACUUM take the unneeded pages out of the file, which keeps the many runs
    // short.
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM ZIP_MST;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO) SELECT '2024-05-01', 1, 99, i, "
                           "'明細' || i FROM n;"
                           "VACUUM;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    // Three files that must survive. The first carries the id of an ended process but another
    // computer's name, so an ended id alone must not condemn a file. The second bears this running
    // process's own marker, and the third has no marker.
    const QStringList planted = {QStringLiteral("BACKUP.MDB.takucho-another-pc-%1-abc123").arg(testing_support::endedProcessId()),
                                 QStringLiteral("BACKUP.MDB.") + workfile::marker() + QStringLiteral("-abc123"),
                                 QStringLiteral("BACKUP.MDB.Ab12Cd")};
    for (const QString& name : planted)
        folder.writeBytes(name, "kept");
    const auto leftovers = [&] {
        QStringList names = QDir(folder.path()).entryList({QStringLiteral("BACKUP.MDB.*")}, QDir::Files);
        for (const QString& p : planted)
            names.removeAll(p);
        return names;
    };
    int left = 0;
    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        bool finished = false;
        // n says at which operation of this kind the child is killed. It goes 1 to 8 one by one,
        // then 16, 32 and so on, until n lies beyond the last such operation and the child ends by
        // itself.
        for (int n = 1; n < 100000 && !finished; n = n < 8 ? n + 1 : n * 2) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << n);
            QProcess child;
            runChild(child, "file-copy", {folder.databasePath(), copy()}, kindName(kind), n);
            finished = child.exitStatus() == QProcess::NormalExit;
            if (finished)
                EXPECT_EQ(child.exitCode(), 0);
            // Counted before the next copy clears them away. If no kill ever left a file, the
            // clean-up checks below would pass without having tested anything, hence the check on
            // this total at the end.
            left += !leftovers().isEmpty();
            const db::CompactResult r = db::copyDatabase(folder.databasePath(), copy());
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(leftovers(), QStringList());
            for (const QString& name : planted)
                EXPECT_TRUE(QFileInfo::exists(folder.file(name))) << name.toStdString();
            EXPECT_EQ(rawCount(copy(), QStringLiteral("SEIK_HYO")), 3000);
        }
        EXPECT_TRUE(finished);
    }
    EXPECT_GT(left, 0);
}

TEST_F(FileCopy, ARestoreKilledAtAnyMomentLeavesTheOldDatabaseOrTheNew)
{
    ASSERT_TRUE(db::copyDatabase(folder.databasePath(), copy()).ok);
    // The copy gets row 2 in place of row 1, so that a single look at BUME_MST tells which
    // database is in place after a kill.
    rawExec(copy(),
            QStringLiteral(
                "DELETE FROM ZIP_MST; DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (2, '型枠');"));
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM ZIP_MST; VACUUM;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList old = {"i:1|t:土工|n|n"}, restored = {"i:2|t:型枠|n|n"};
    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        bool finished = false;
        int killedOld = 0, killedNew = 0;
        // Steps of one up to 16, then a quarter more each time: 20, 25, 31, 38. This grows more
        // slowly than doubling, so fewer moments around the swap are passed over.
        for (int n = 1; n < 3000 && !finished; n = n < 16 ? n + 1 : n + n / 4) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << n);
            QProcess child;
            runChild(child, "file-restore", {folder.path(), copy()}, kindName(kind), n);
            const bool killed = child.exitStatus() == QProcess::CrashExit;
            // Read before the leftovers are removed: the database must be whole and readable just
            // as the kill left it, without help from the clean-up.
            const QStringList rows = tableRows(folder.databasePath(), QStringLiteral("BUME_MST"));
            EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
            db::removeLeftoverWork(folder.path(), QStringLiteral("DATA.MDB"));
            EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("WORK.Mdb"))));
            if (killed) {
                EXPECT_TRUE(rows == old || rows == restored) << rows.join(u' ').toStdString();
                ++(rows == old ? killedOld : killedNew);
                // The old row is still there, so the next kill can start from this state as it is.
                if (rows == old)
                    continue;
            } else {
                EXPECT_EQ(child.exitCode(), 0);
                EXPECT_EQ(rows, restored);
                finished = true;
            }
            // Reached when the restored rows are in place, after a late kill or a full run. Row 1
            // is put back, since otherwise the next kill would find row 2 whether or not its own
            // restore had got that far.
            rawExec(folder.databasePath(),
                    QStringLiteral("DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '土工');"));
        }
        EXPECT_TRUE(finished);
        // The fault met the restore before its swap.
        EXPECT_GT(killedOld, 0) << kindName(kind);
    }
}

}  // namespace
