// The table backup killed with SIGKILL at its moments: while it copies the
// database, while it writes its files and among its renames. The next run in
// the folder removes what the killed one left, and only that; a restore
// refuses a set the renames left mixed.
#include "export/maintenance/backup_record.h"
#include "export/maintenance/table_backup.h"
#include "maintenance_support.h"
#include "platform/text/workfile.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "support/child.h"
#include "support/file_faults.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <functional>

using namespace maintenance;
using namespace maintenance_test;

namespace {

const char* const kTables[] = {"BUME_MST", "ZAIM_MST", "GYOS_MST", "KKYA_MST", "SIHA_HYO", "SEIK_HYO"};

QList<TableFile> filesIn(const QString& folder)
{
    QList<TableFile> files;
    for (const BackupTable& t : backupTables())
        for (const char* table : kTables)
            if (QLatin1String(t.table) == QLatin1String(table))
                files.append({QString::fromLatin1(t.table), QDir(folder).filePath(QString::fromLatin1(t.fileName)),
                              QString::fromLatin1(t.fileName), QString::fromLatin1(t.sortFields)});
    return files;
}

// Every one of the 22 tables, as the screen lists them.
QList<TableFile> allFilesIn(const QString& folder)
{
    QList<TableFile> files;
    for (const BackupTable& t : backupTables())
        files.append({QString::fromLatin1(t.table), QDir(folder).filePath(QString::fromLatin1(t.fileName)),
                      QString::fromLatin1(t.fileName), QString::fromLatin1(t.sortFields)});
    return files;
}

TableFile fileFor(const QString& folder, const char* table)
{
    for (const TableFile& f : filesIn(folder))
        if (f.table == QLatin1String(table))
            return f;
    return {};
}

const RegisterChildWork backupWork("backup", [](const QStringList& args) {
    useDatabase(args.value(0));
    qputenv("TMPDIR", QFile::encodeName(args.value(2)));
    return BackupTables(filesIn(args.value(1))).ok ? 0 : 1;
});
// The backup of the six tables (of every table: a fifth argument "all"),
// killed just before the nth rename into its folder (the record's first,
// then the files in the screen's order, the record's last).
const RegisterChildWork backupKilledAtRenameWork("backup-killed-at-rename", [](const QStringList& args) {
    useDatabase(args.value(0));
    qputenv("TMPDIR", QFile::encodeName(args.value(2)));
    testing_support::FileFaults::killAt(testing_support::FileCall::Rename, args.value(1), args.value(3).toInt(), false);
    return BackupTables(args.value(4) == QLatin1String("all") ? allFilesIn(args.value(1)) : filesIn(args.value(1))).ok
               ? 0
               : 1;
});

// The rename before which a backup of `files` is killed to stop just
// before `table`'s file takes its name.
int renameOf(const QList<TableFile>& files, const char* table)
{
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].table == QLatin1String(table))
            return int(i) + 2;
    return 0;
}

// Runs the backup child and kills it with SIGKILL as soon as the folder
// sees an event of `mask` on a name `match` takes. False when the child
// ended first.
bool killOnEvent(const QStringList& args, const QString& folder, uint32_t mask,
                 const std::function<bool(const QString&)>& match)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask) < 0) {
        ADD_FAILURE() << "no inotify watch on " << folder.toStdString();
        return false;
    }
    QProcess child;
    startChild(child, "backup", args);
    bool killed = false;
    alignas(inotify_event) char buffer[8192];
    for (int waited = 0; !killed && waited < 60000 && child.state() != QProcess::NotRunning;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            waited += 10;
            child.waitForFinished(0);
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n && !killed;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && match(QFile::decodeName(e->name))) {
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ::close(fd);
    child.waitForFinished(60000);
    return killed && child.exitStatus() == QProcess::CrashExit;
}

class BackupKill : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    QString out, temp;
    QStringList planted;

    void SetUp() override
    {
        useDatabase(folder.path());
        out = folder.file(QStringLiteral("out"));
        temp = folder.file(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(QDir().mkpath(temp));
        fill(1);
        rawExec(folder.databasePath(),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                               "SELECT '2024-05-01', i % 50, 99, i, '明細' || i, i * 100 FROM n;"));
        // What the next run must leave: another computer's work file, one
        // of a program still running (this one), files of no such name.
        planted = {QStringLiteral("SEIK_HYO.CSV.takucho-another-pc-%1-abc123").arg(testing_support::endedProcessId()),
                   QStringLiteral("SEIK_HYO.CSV.") + workfile::marker() + QStringLiteral("-abc123"),
                   QStringLiteral("SEIK_HYO.CSV.Ab12Cd"), QStringLiteral("notes.txt")};
        for (const QString& name : planted) {
            folder.writeBytes(QStringLiteral("out/") + name, "kept");
            folder.writeBytes(QStringLiteral("tmp/") + name, "kept");
        }
    }
    void TearDown() override
    {
        // What a failed assertion left armed or set.
        testing_support::FileFaults::disarm();
        qunsetenv("TMPDIR");
        db::Workspace::Default().ReleaseFile(folder.databasePath());
    }
    // A backup of every file of `out` whose nth `call` there fails with
    // `error`, the fault disarmed after it; `fired` tells whether it was met.
    BackupResult backupWithFault(testing_support::FileCall call, int error, int nth, bool& fired)
    {
        testing_support::FileFaults::failNext(call, out, error, nth);
        BackupResult r = BackupTables(filesIn(out));
        fired = testing_support::FileFaults::fired();
        testing_support::FileFaults::disarm();
        return r;
    }

    // The masters and payment headers of one version of the data.
    void fill(int version) const
    {
        rawExec(folder.databasePath(),
                QStringLiteral("DELETE FROM BUME_MST; DELETE FROM ZAIM_MST; DELETE FROM GYOS_MST; DELETE FROM KKYA_MST;"
                               "DELETE FROM SIHA_HYO;"
                               "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '工種%1');"
                               "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '科目%1');"
                               "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '業者%1');"
                               "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('A%1', '顧客%1');"
                               "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', %1, 99);"
                               "UPDATE SEIK_HYO SET KINGAKU = KINGAKU + %1;")
                    .arg(version));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
    }
    QStringList args() const { return {folder.path(), out, temp}; }
    QStringList workFiles(const QString& in) const
    {
        QStringList names = QDir(in).entryList({QStringLiteral("*.takucho-*")}, QDir::Files);
        for (const QString& p : planted)
            names.removeAll(p);
        return names;
    }
    // One more run, in this process: nothing of the killed one is left, and
    // nothing else is gone.
    void expectTheNextRunClearsUp() const
    {
        qputenv("TMPDIR", QFile::encodeName(temp));
        const BackupResult r = BackupTables(filesIn(out));
        qunsetenv("TMPDIR");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(workFiles(out), QStringList());
        EXPECT_EQ(workFiles(temp), QStringList());
        for (const QString& name : planted) {
            EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(name))) << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(QDir(temp).filePath(name))) << name.toStdString();
        }
    }
};

TEST_F(BackupKill, AKilledBackupLeavesWhatTheNextRunRemovesAndNothingElse)
{
    // Killed while it copies the database: the copy is left in the
    // temporary folder.
    QProcess child;
    startChild(child, "backup", args(), "write", 3);
    const qint64 pid = child.processId();
    child.waitForFinished(60000);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    // This computer's marker, with the killed process's number.
    const QString computer = workfile::marker().section(u'-', 0, -2);
    ASSERT_EQ(workFiles(temp).size(), 1);
    EXPECT_TRUE(workFiles(temp)[0].startsWith(QStringLiteral("DATA.MDB.%1-%2-").arg(computer).arg(pid)))
        << workFiles(temp)[0].toStdString();
    EXPECT_EQ(workFiles(out), QStringList());
    expectTheNextRunClearsUp();

    // Killed while it writes the files: the one begun is left beside its
    // table's file, the database's copy in the temporary folder.
    fill(2);
    ASSERT_TRUE(killOnEvent(args(), out, IN_CREATE, [](const QString& name) {
        return name.startsWith(QLatin1String("SEIK_HYO.CSV.takucho-"));
    }));
    EXPECT_EQ(workFiles(out).size(), 1) << workFiles(out).join(u' ').toStdString();
    EXPECT_EQ(workFiles(temp).size(), 1);
    // A restore from the folder is a next run there too.
    RestoreTables(filesIn(out));
    EXPECT_EQ(workFiles(out), QStringList());
    expectTheNextRunClearsUp();
}

// invariants B2, B3 and B4
TEST_F(BackupKill, ASetMixedByABackupKilledAmongItsRenamesIsRefusedByTheRestore)
{
    // Killed after SEIK_HYO.CSV took its name and before ZAIM_MST.CSV
    // took its own.
    fill(1);
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(filesIn(out)).ok);
    qunsetenv("TMPDIR");
    fill(2);
    ASSERT_EQ(renameOf(filesIn(out), "SEIK_HYO"), 2);
    QProcess child;
    runChild(child, "backup-killed-at-rename", {folder.path(), out, temp, QString::number(3)});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(workFiles(out).filter(QStringLiteral("ZAIM_MST.CSV.")).isEmpty())
        << workFiles(out).join(u' ').toStdString();
    QFile record(QDir(out).filePath(kBackupRecordName));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<BackupRun> runs = parseRecord(record.readAll());
    record.close();
    // The finished run's sums stay until the next run finishes.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_FALSE(runs[1].finished);
    EXPECT_EQ(runs[1].files.size(), 6);

    // Restored, the set would give slips of one moment and masters and
    // payment headers of another.
    fill(3);
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("SIHA_HYO"));
    RestoreResult r = RestoreTables(filesIn(out));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.refusals.size(), 1) << r.error.toStdString();
    EXPECT_EQ(r.refusals[0].title, QStringLiteral("バックアップの内容エラー"));
    const QString text = r.refusals[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("そのバックアップで書き出したファイル: SEIK_HYO.CSV")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("書き出す前のままのファイル: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ZAIM_MST.CSV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("どの表も読み込んでいません"))) << text.toStdString();
    // The way out on the day the database is lost: each side on its own.
    EXPECT_TRUE(text.contains(QStringLiteral("どちらか一方のファイルだけにチェックを付けて実行すると")))
        << text.toStdString();
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SIHA_HYO")), before);
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種3"});

    // Files of one side alone are no mix: they go in.
    r = RestoreTables({fileFor(out, "BUME_MST"), fileFor(out, "ZAIM_MST")});
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種1"});

    // The next run clears the killed one's files away. Then a run of one
    // table alone: the set holds files of two finished runs, and restores.
    expectTheNextRunClearsUp();
    fill(4);
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables({fileFor(out, "SEIK_HYO")}).ok);
    qunsetenv("TMPDIR");
    r = RestoreTables(filesIn(out));
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種1"});
}

// invariant B5
TEST_F(BackupKill, WithoutItsRecordOrWithAFileEditedByHandASetRestoresAsEver)
{
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(filesIn(out)).ok);
    qunsetenv("TMPDIR");
    QFile f(QDir(out).filePath(QStringLiteral("BUME_MST.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bume = f.readAll();
    f.close();
    // The record of a run that wrote BUME_MST.CSV and had yet to rename
    // its ZAIM_MST.CSV.
    BackupRun killed{false, QDateTime::currentDateTime(), {}};
    killed.files.append({QStringLiteral("BUME_MST.CSV"), bume.size(), fileSum(bume)});
    killed.files.append({QStringLiteral("ZAIM_MST.CSV"), 10, QByteArray(40, 'a')});
    folder.writeBytes(QStringLiteral("out/") + kBackupRecordName, recordText({killed}));
    const QList<TableFile> two = {fileFor(out, "BUME_MST"), fileFor(out, "ZAIM_MST")};
    EXPECT_EQ(RestoreTables(two).refusals.size(), 1);
    // Edited by hand, the file is that run's no more.
    folder.writeBytes(QStringLiteral("out/BUME_MST.CSV"), bume + " 2 ,\"土工\",\"\", 0 \r\n");
    RestoreResult r = RestoreTables(two);
    EXPECT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("BUME_MST")), 2);
    // Without the record, nothing tells the runs apart.
    folder.writeBytes(QStringLiteral("out/BUME_MST.CSV"), bume);
    QFile::remove(QDir(out).filePath(kBackupRecordName));
    r = RestoreTables(two);
    EXPECT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
}

// Killed once its record was written and before its first changed file
// took its name: every file is the earlier run's, byte for byte, also those
// it renamed with the same bytes, and the whole set restores (invariants B1
// and B3).
TEST_F(BackupKill, ABackupKilledBeforeItsFirstChangedRenameLeavesASetThatRestores)
{
    const QList<TableFile> all = allFilesIn(out);
    const auto contents = [&] {
        std::map<QString, QByteArray> bytes;
        for (const TableFile& f : all) {
            QFile file(f.path);
            bytes[f.fileName] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
        }
        return bytes;
    };
    // Only the customer classes change: killed just before their file
    // takes its name, after the files before it took theirs with the same
    // bytes.
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(all).ok);
    qunsetenv("TMPDIR");
    std::map<QString, QByteArray> earlier = contents();
    rawExec(folder.databasePath(), QStringLiteral("INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (900, '新しい分類')"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const int rename = renameOf(all, "KBUN_MST");
    ASSERT_GT(rename, 2);
    QProcess child;
    runChild(child, "backup-killed-at-rename", {folder.path(), out, temp, QString::number(rename), "all"});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(contents() == earlier);
    QFile record(QDir(out).filePath(kBackupRecordName));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<BackupRun> runs = parseRecord(record.readAll());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_FALSE(runs[1].finished);

    const RestoreResult r = RestoreTables(all);
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("KBUN_MST WHERE BUNCD >= 900")), 0);
    // The tables are the earlier run's: backed up again, they give its bytes.
    const QString again = folder.file(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(allFilesIn(again)).ok);
    qunsetenv("TMPDIR");
    for (const TableFile& f : allFilesIn(again)) {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == earlier[f.fileName]) << f.fileName.toStdString();
    }
}

// Only one line of the slips changed since the last backup: a backup of
// every table killed at any rename after the slips' file took its name
// leaves 22 files that are, byte for byte, a finished backup of the data
// (the unchanged tables' files were renamed with their old bytes, or not
// yet), and the whole set restores as that moment (invariant B4: the
// stopped run is whole).
TEST_F(BackupKill, ABackupKilledAtAnyRenameAfterItsChangedFileLeavesASetThatRestoresWhole)
{
    const QList<TableFile> all = allFilesIn(out);
    const auto contents = [](const QList<TableFile>& files) {
        std::map<QString, QByteArray> bytes;
        for (const TableFile& f : files) {
            QFile file(f.path);
            bytes[f.fileName] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
        }
        return bytes;
    };
    // Small tables, for 22 runs of all of them.
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM ZIP_MST; DELETE FROM SEIK_HYO WHERE GYONO > 300"));
    // The record's rename, then the slips' file (the first of the 22), ...,
    // then the record's last: 24 renames in all.
    for (int rename = 3; rename <= 24; ++rename) {
        SCOPED_TRACE(testing::Message() << "killed before rename " << rename);
        rawExec(folder.databasePath(), QStringLiteral("UPDATE SEIK_HYO SET NAIYO = '前' WHERE GYONO = 7"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        qputenv("TMPDIR", QFile::encodeName(temp));
        ASSERT_TRUE(BackupTables(all).ok);
        qunsetenv("TMPDIR");
        rawExec(folder.databasePath(), QStringLiteral("UPDATE SEIK_HYO SET NAIYO = '後' WHERE GYONO = 7"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        QProcess child;
        runChild(child, "backup-killed-at-rename", {folder.path(), out, temp, QString::number(rename), "all"});
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        QFile record(QDir(out).filePath(kBackupRecordName));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const QList<BackupRun> runs = parseRecord(record.readAll());
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_FALSE(runs.last().finished);
        // What a finished backup of the data now writes.
        const QString finished = folder.file(QStringLiteral("finished"));
        ASSERT_TRUE(QDir().mkpath(finished));
        qputenv("TMPDIR", QFile::encodeName(temp));
        ASSERT_TRUE(BackupTables(allFilesIn(finished)).ok);
        qunsetenv("TMPDIR");
        std::map<QString, QByteArray> expected = contents(allFilesIn(finished));
        ASSERT_TRUE(contents(all) == expected);

        rawExec(folder.databasePath(), QStringLiteral("UPDATE SEIK_HYO SET NAIYO = '別' WHERE GYONO = 7"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        const RestoreResult r = RestoreTables(all);
        ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT NAIYO FROM SEIK_HYO WHERE GYONO = 7")),
                  QStringList{"t:後"});
    }
}

// The record's last write fails (the disk refuses its rename, or its sync)
// once every file has its name: the backup says so, naming every file as
// the new backup's, and the files restore together (invariants B2 and B4).
TEST_F(BackupKill, AFailedFinishingRecordIsToldAndItsFilesRestoreTogether)
{
    using testing_support::FileCall;
    const struct {
        const char* what;
        FileCall call;
        int error;
        int nth;
    } cases[] = {
        // Six files: the record's rename, six renames, the record's last.
        {"the rename, disk full", FileCall::Rename, ENOSPC, 8},
        {"the rename, I/O error", FileCall::Rename, EIO, 8},
        // Six files' syncs, the record's first, the record's last.
        {"the sync, I/O error", FileCall::Sync, EIO, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(1);
        qputenv("TMPDIR", QFile::encodeName(temp));
        ASSERT_TRUE(BackupTables(filesIn(out)).ok);
        fill(2);
        bool fired = false;
        const BackupResult r = backupWithFault(c.call, c.error, c.nth, fired);
        qunsetenv("TMPDIR");
        ASSERT_TRUE(fired);
        EXPECT_FALSE(r.ok);
        const QString said = r.error;
        EXPECT_TRUE(said.contains(QStringLiteral("バックアップのファイルはすべて書き出しましたが、バックアップの記録「%1」")
                                      .arg(QDir::toNativeSeparators(QDir(out).filePath(kBackupRecordName)))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("新しいバックアップのファイル: SEIK_HYO.CSV、SIHA_HYO.CSV、"
                                                 "GYOS_MST.CSV、KKYA_MST.CSV、BUME_MST.CSV、ZAIM_MST.CSV")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("一緒にリストアできます"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("書き換えていません"))) << said.toStdString();
        EXPECT_EQ(workFiles(out), QStringList());

        fill(3);
        const RestoreResult restored = RestoreTables(filesIn(out));
        ASSERT_TRUE(restored.ok) << (restored.refusals.isEmpty() ? restored.error : restored.refusals[0].text)
                                        .toStdString();
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種2"});
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT ZAIMNM FROM ZAIM_MST")), QStringList{"t:科目2"});
    }
}

// The disk refuses the fifth rename (the record's, then three files'):
// the box names the three files already the new backup's and the three
// still the earlier one's, and says the folder holds two backups' files,
// each group restoring alone (invariant B4).
TEST_F(BackupKill, ABackupFailingAmongItsRenamesNamesBothGroupsOfFiles)
{
    using testing_support::FileCall;
    fill(1);
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(filesIn(out)).ok);
    fill(2);
    bool fired = false;
    const BackupResult r = backupWithFault(FileCall::Rename, EIO, 5, fired);
    qunsetenv("TMPDIR");
    ASSERT_TRUE(fired);
    EXPECT_FALSE(r.ok);
    const QString said = r.error;
    for (const QString& part :
         {QStringLiteral("ファイル「%1」を新しいバックアップに置き換えられませんでした（ディスクの読み書きでエラーが起きました）。")
              .arg(QDir::toNativeSeparators(QDir(out).filePath(QStringLiteral("KKYA_MST.CSV")))),
          QStringLiteral("新しいバックアップに置き換えたファイル: SEIK_HYO.CSV、SIHA_HYO.CSV、GYOS_MST.CSV\n"),
          QStringLiteral("前のバックアップのままのファイル: KKYA_MST.CSV、BUME_MST.CSV、ZAIM_MST.CSV\n"),
          QStringLiteral("フォルダ「%1」には、二つのバックアップのファイルが混ざっています。")
              .arg(QDir::toNativeSeparators(QDir(out).absolutePath())),
          QStringLiteral("どちらか一方のファイルだけにチェックを付けて実行すると")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString() << "\nwanted: " << part.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Input/output"))) << said.toStdString();
    EXPECT_EQ(workFiles(out), QStringList());

    // The restore tells the same two groups; each alone goes in.
    fill(3);
    RestoreResult restored = RestoreTables(filesIn(out));
    ASSERT_EQ(restored.refusals.size(), 1);
    EXPECT_TRUE(restored.refusals[0].text.contains(
        QStringLiteral("そのバックアップで書き出したファイル: SEIK_HYO.CSV、SIHA_HYO.CSV、GYOS_MST.CSV\n")))
        << restored.refusals[0].text.toStdString();
    restored = RestoreTables({fileFor(out, "GYOS_MST"), fileFor(out, "SIHA_HYO")});
    ASSERT_TRUE(restored.ok) << (restored.refusals.isEmpty() ? restored.error : restored.refusals[0].text).toStdString();
    restored = RestoreTables({fileFor(out, "BUME_MST"), fileFor(out, "ZAIM_MST"), fileFor(out, "KKYA_MST")});
    ASSERT_TRUE(restored.ok) << (restored.refusals.isEmpty() ? restored.error : restored.refusals[0].text).toStdString();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT GYOSNM FROM GYOS_MST")), QStringList{"t:業者2"});
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種1"});
}

// The same stop with nothing changed since the earlier backup: the files
// not yet renamed already hold the new backup's bytes, so the box says they
// all restore together, as the restore then takes them.
TEST_F(BackupKill, ABackupOfUnchangedTablesFailingAmongItsRenamesSaysTheFilesRestoreTogether)
{
    using testing_support::FileCall;
    fill(1);
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(filesIn(out)).ok);
    bool fired = false;
    const BackupResult r = backupWithFault(FileCall::Rename, EIO, 5, fired);
    qunsetenv("TMPDIR");
    ASSERT_TRUE(fired);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("前のバックアップのままのファイル: KKYA_MST.CSV、BUME_MST.CSV、ZAIM_MST.CSV\n")))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("すべて一緒にリストアできます"))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("混ざっています"))) << r.error.toStdString();
    fill(3);
    const RestoreResult restored = RestoreTables(filesIn(out));
    ASSERT_TRUE(restored.ok) << (restored.refusals.isEmpty() ? restored.error : restored.refusals[0].text).toStdString();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNM FROM BUME_MST")), QStringList{"t:工種1"});
}

// The same stop on a folder's first backup: no earlier file is left, so the
// box names what was written and what was not, and no mix of two backups.
TEST_F(BackupKill, AFirstBackupFailingAmongItsRenamesNamesWhatItWrote)
{
    using testing_support::FileCall;
    fill(1);
    qputenv("TMPDIR", QFile::encodeName(temp));
    bool fired = false;
    const BackupResult r = backupWithFault(FileCall::Rename, EIO, 5, fired);
    qunsetenv("TMPDIR");
    ASSERT_TRUE(fired);
    EXPECT_FALSE(r.ok);
    const QString said = r.error;
    for (const QString& part : {QStringLiteral("新しいバックアップで書き出したファイル: SEIK_HYO.CSV、SIHA_HYO.CSV、GYOS_MST.CSV\n"),
                                QStringLiteral("書き出せなかったファイル: KKYA_MST.CSV、BUME_MST.CSV、ZAIM_MST.CSV\n"),
                                QStringLiteral("一緒にリストアできます")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString() << "\nwanted: " << part.toStdString();
    for (const QString& part : {QStringLiteral("前のバックアップのまま"), QStringLiteral("二つのバックアップ")})
        EXPECT_FALSE(said.contains(part)) << said.toStdString();

    // What it wrote restores together.
    fill(2);
    const RestoreResult restored
        = RestoreTables({fileFor(out, "SEIK_HYO"), fileFor(out, "SIHA_HYO"), fileFor(out, "GYOS_MST")});
    ASSERT_TRUE(restored.ok) << (restored.refusals.isEmpty() ? restored.error : restored.refusals[0].text).toStdString();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT GYOSNM FROM GYOS_MST")), QStringList{"t:業者1"});
}

// A file took its name, but the disk did not confirm its folder's entry:
// told as a failed sync is, the file among the new backup's.
TEST_F(BackupKill, AFailedSyncOfTheFolderAfterARenameIsTold)
{
    using testing_support::FileCall;
    fill(1);
    qputenv("TMPDIR", QFile::encodeName(temp));
    ASSERT_TRUE(BackupTables(filesIn(out)).ok);
    fill(2);
    // The record's folder sync first, then the slips' file's.
    bool fired = false;
    const BackupResult r = backupWithFault(FileCall::FolderSync, EIO, 2, fired);
    qunsetenv("TMPDIR");
    ASSERT_TRUE(fired);
    EXPECT_FALSE(r.ok);
    for (const QString& part :
         {QStringLiteral("ファイル「%1」は新しいバックアップに置き換えましたが、フォルダ「%2」の書き込みを"
                         "ディスクで確かめられませんでした（ディスクの読み書きでエラーが起きました）。")
              .arg(QDir::toNativeSeparators(QDir(out).filePath(QStringLiteral("SEIK_HYO.CSV"))),
                   QDir::toNativeSeparators(QDir(out).absolutePath())),
          QStringLiteral("停電などがあると"), QStringLiteral("新しいバックアップに置き換えたファイル: SEIK_HYO.CSV\n"),
          QStringLiteral("前のバックアップのままのファイル: SIHA_HYO.CSV、")})
        EXPECT_TRUE(r.error.contains(part)) << r.error.toStdString() << "\nwanted: " << part.toStdString();
}

// A value the restore could not take back, on the 400,000th line of the
// slips: the question names the row by its key, so that it can be found and
// mended, and No writes nothing.
TEST_F(BackupKill, AnUnwritableValueIsNamedByItsRowsKey)
{
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM SEIK_HYO;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) "
                           "SELECT '2024-05-01', 3, 99, i, CASE WHEN i = 399999 THEN 'abc' ELSE i END FROM n;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    qputenv("TMPDIR", QFile::encodeName(temp));
    const BackupResult r = BackupTables({fileFor(out, "SEIK_HYO")});
    qunsetenv("TMPDIR");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(r.question.contains(QStringLiteral("請求伝票（SEIK_HYO.CSV）の 金額（KINGAKU）:\n"
                                                   "　GYOSCD 3、YMD 2024/05/01、GYONO 399999 の行「abc」→ 0\n")))
        << r.question.toStdString();
    EXPECT_EQ(r.question.count(QStringLiteral("の行")), 1) << r.question.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fileFor(out, "SEIK_HYO").path));
    EXPECT_EQ(workFiles(out), QStringList());
}

// The start of the program on this computer removes the page copy a killed
// backup left in the temporary folder, and nothing else there.
TEST_F(BackupKill, TheNextStartRemovesThePageCopyAKilledBackupLeft)
{
    QProcess child;
    startChild(child, "backup", args(), "write", 3);
    child.waitForFinished(60000);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(workFiles(temp).size(), 1);

    testing_support::DataFolder program;
    QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                program.file(QStringLiteral("Message.ini")));
    program.writeBytes(QStringLiteral("Takucho.ini"),
                       QStringLiteral("[Dataname]\r\nDataPath=%1\r\n").arg(folder.path()).toLatin1());
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("TMPDIR", QFile::encodeName(temp));
    shell::setProgramFolder(program.path());
    shell::MessageRecorder boxes;
    shell::Program started = shell::startProgram({.splashWait = false,
                                                  .serverName = QStringLiteral("takucho-test-")
                                                                + QUuid::createUuid().toString(QUuid::Id128).left(12)});
    qunsetenv("TMPDIR");
    qputenv("HOME", savedHome);
    shell::setProgramFolder(QString());
    ASSERT_EQ(started.outcome, shell::Program::Running) << started.error.toStdString();
    EXPECT_EQ(workFiles(temp), QStringList());
    for (const QString& name : planted)
        EXPECT_TRUE(QFileInfo::exists(QDir(temp).filePath(name))) << name.toStdString();
}

}  // namespace
