// The table restore refuses every bad file before it writes anything, and
// names where the fault is; a killed restore leaves every table as it was,
// and a full disk during the backup keeps the earlier file whole.
#include "export/maintenance/backup_record.h"
#include "export/maintenance/table_backup.h"
#include "maintenance_support.h"
#include "platform/text/cp932.h"
#include "platform/text/scratch_mount.h"
#include "support/child.h"
#include "support/file_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cerrno>

using namespace maintenance;
using namespace maintenance_test;
using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

// Looks the table up in backupTables() by its exact name and fills in the path, file name and sort
// fields that backup and restore both work from. With no name given the table's usual file name is
// used; a name of its own lets a test point at BAD.CSV. The file need not exist, since a backup
// creates it and one case wants it missing. A table the list does not hold gives an empty
// TableFile.
TableFile fileOf(const QString& folder, const char* table, const QString& name = QString())
{
    for (const BackupTable& t : backupTables())
        if (QLatin1String(t.table) == QLatin1String(table)) {
            const QString file = name.isEmpty() ? QString::fromLatin1(t.fileName) : name;
            return {QString::fromLatin1(t.table), QDir(folder).filePath(file), file, QString::fromLatin1(t.sortFields)};
        }
    return {};
}

// Each test gets a new data folder with one known row in each of four tables. A test makes CSV
// files, runs BackupTables or RestoreTables on them, releases the workspace and reads the tables
// back through the raw helpers, so that what is checked is what the database file holds and not
// only what the result object says.
class RestoreTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    // The tables that snapshot() compares. SEIK_HYO is not among them, so a test that touches the
    // slips has to count or list that table itself.
    const QStringList tables = {QStringLiteral("BUME_MST"), QStringLiteral("SIHA_HYO"), QStringLiteral("KKYA_MST"),
                                QStringLiteral("ZAIM_MST")};

    void SetUp() override
    {
        useDatabase(folder.path());
        rawExec(folder.databasePath(),
                QStringLiteral("DELETE FROM BUME_MST; DELETE FROM SIHA_HYO; DELETE FROM KKYA_MST; DELETE FROM ZAIM_MST;"
                               "INSERT INTO BUME_MST VALUES (1, '建築', '建', 1);"
                               "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', 1, 99);"
                               "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('A001', '山田');"
                               "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費');"));
    }
    // Runs before the folder member is destroyed, so the workspace has let go of the database file
    // by the time its folder goes.
    void TearDown() override { db::Workspace::Default().ReleaseFile(folder.databasePath()); }

    // The rows of the fixture's tables as text, keyed by table. Two snapshots compare equal only
    // if the same tables hold the same rows in the same order, which is how a test shows that a
    // refused or failed restore changed nothing.
    std::map<QString, QStringList> snapshot() const
    {
        std::map<QString, QStringList> all;
        for (const QString& t : tables)
            all[t] = tableRows(folder.databasePath(), t);
        return all;
    }
    // Encodes to code page 932, the form the restore expects. A test that needs malformed bytes or
    // another encoding goes to folder.writeBytes() directly.
    void write(const QString& name, const QString& text) const { folder.writeBytes(name, cp932::encode(text)); }
    // The restore of the files, each question recorded and answered `yes`.
    RestoreResult restoreAnswering(const QList<TableFile>& files, bool yes, QStringList* asked) const
    {
        // Questions are appended to the caller's list, not put in its place. A test that runs
        // several restores with one list must clear it in between, or the count of questions adds
        // up across the runs.
        const RestoreResult r = RestoreTables(files, [&](const QString& question) {
            *asked << question;
            return yes;
        });
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        return r;
    }
};

// Runs one faulty file at a time beside a good one and checks four things: one refusal, titled
// with the file's name, its text naming the spot, and tables left as they were. A new kind of
// fault needs just a new entry in the list.
TEST_F(RestoreTest, EveryBadFileIsRefusedNamingWhereAndNothingIsRestored)
{
    const QString bume = QStringLiteral("\"BUCD\",\"BUNM\",\"Ryaku\",\"SYUCD\"\r\n");
    const QString siha = QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\"\r\n");
    QStringList many;
    // Gives the names F0 to F51, one header line of 52 names with no row below it, so the refusal
    // has to come from the header alone.
    for (int i = 0; i < 52; ++i)
        many << QStringLiteral("\"F%1\"").arg(i);
    // Some faults show only after the values are converted. Sixteen kanji are 32 bytes in code
    // page 932, so a text is too long by bytes and not by characters. Pay day 0 is stored as 99,
    // so the rows with 0 and 99 for the same day and GYOSCD 7 are one key twice. Codes differing
    // only in case, a001 and A001, also count as the same key.
    const struct {
        const char* name;
        const char* table;
        QByteArray bytes;   // nullptr-free: "-" stands for no file at all
        const char* where;  // what the box must name
    } cases[] = {
        {"long text", "BUME_MST",
         cp932::encode(bume + QStringLiteral(" 2 ,\"土工\",\"土\", 1 \r\n 3 ,\"") + QString(16, QChar(0x5EFA))
                       + QStringLiteral("\",\"建\", 1 \r\n")),
         "3 行目、項目 BUNM"},
        {"bad number", "BUME_MST", cp932::encode(bume + QStringLiteral(" 2 ,\"土工\",\"土\", x1 \r\n")),
         "2 行目、項目 SYUCD"},
        {"fraction", "BUME_MST", cp932::encode(bume + QStringLiteral(" 2.5 ,\"土工\",\"土\", 1 \r\n")), "項目 BUCD"},
        {"no code page 932 form", "BUME_MST", QByteArray("\"BUCD\",\"BUNM\"\r\n 2 ,\"\x81\"\r\n"), "2 行目、項目 BUNM"},
        {"bad date", "SIHA_HYO", cp932::encode(siha + QStringLiteral("\"2024/13/01\", 1 , 99 \r\n")),
         "2 行目、項目 YMD"},
        {"extra value", "BUME_MST",
         cp932::encode(bume + QStringLiteral(" 2 ,\"土工\",\"土\", 1 \r\n 3 ,\"型枠\",\"型\", 1 , 9 \r\n")),
         "3 行目: 値が 5 個"},
        {"missing value", "BUME_MST", cp932::encode(bume + QStringLiteral(" 2 ,\"土工\", 1 \r\n")),
         "2 行目: 値が 3 個"},
        {"duplicate code", "BUME_MST",
         cp932::encode(
             bume
             + QStringLiteral(" 2 ,\"土工\",\"土\", 1 \r\n 3 ,\"型枠\",\"型\", 1 \r\n 2 ,\"鉄筋\",\"鉄\", 1 \r\n")),
         "2 行目と 4 行目"},
        {"pay day 0 and 99", "SIHA_HYO",
         cp932::encode(siha + QStringLiteral("\"2024/05/01\", 7 , 0 \r\n\"2024/05/01\", 7 , 99 \r\n")),
         "2 行目と 3 行目"},
        {"codes in two cases", "KKYA_MST",
         cp932::encode(QStringLiteral("\"KKYACD\",\"KKYANM\"\r\n\"a001\",\"山田\"\r\n\"A001\",\"田中\"\r\n")),
         "2 行目と 3 行目"},
        {"missing file", "BUME_MST", QByteArray("-"), "ありません"},
        {"empty file", "BUME_MST", QByteArray(), "空"},
        {"52 names", "BUME_MST", cp932::encode(many.join(u',') + QStringLiteral("\r\n")), "52 個"},
        // It would refill the table with rows of defaults.
        {"no field of the table", "KBUN_MST", QByteArray("\"CODE\",\"NAME\"\r\n 1 ,\"x\"\r\n"),
         "表 KBUN_MST の項目が一つもありません"},
    };
    // A good file beside every bad one: nothing of it is restored either.
    write(QStringLiteral("ZAIM_MST.CSV"), QStringLiteral("\"ZAIMCD\",\"ZAIMNM\"\r\n 5 ,\"外注費\"\r\n"));
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("BAD.CSV");
        // The case before may have left its BAD.CSV here. Without the removal, the "missing file"
        // case would read that one and be refused for the wrong reason.
        QFile::remove(folder.file(name));
        // A QByteArray() differs from "-", so the "empty file" case does write a file, one of zero
        // bytes. Only the dash leaves the name without a file.
        if (c.bytes != "-")
            folder.writeBytes(name, c.bytes);
        // The good file stands first in the list on purpose: a restore that checked and wrote
        // table by table would have replaced ZAIM_MST before it met the bad file, and the snapshot
        // below would show it.
        const RestoreResult r = RestoreTables({fileOf(folder.path(), "ZAIM_MST"),
                                               fileOf(folder.path(), c.table, name)});
        EXPECT_FALSE(r.ok);
        // Exactly one refusal also proves that the good file got none, so refusals[0] can only be
        // the bad file's.
        ASSERT_EQ(r.refusals.size(), 1);
        EXPECT_EQ(r.refusals[0].title, QStringLiteral("BAD.CSVの内容エラー"));
        EXPECT_TRUE(r.refusals[0].text.contains(QString::fromUtf8(c.where))) << r.refusals[0].text.toStdString();
        EXPECT_TRUE(r.refusals[0].text.contains(QStringLiteral("どの表も読み込んでいません")));
        EXPECT_TRUE(r.refusals[0].text.contains(QStringLiteral("ファイルを直すか")));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(RestoreTest, GoodFilesReplaceEveryTickedTableInOneGo)
{
    write(QStringLiteral("ZAIM_MST.CSV"),
          QStringLiteral("\"ZAIMCD\",\"ZAIMNM\",\"UNKNOWN\"\r\n 5 ,\"外注費\",\"x\"\r\n 6 ,\"労務費\",\"y\"\r\n"));
    // The pay day is written as 0 and the KESSAIBI date as an empty pair of quotes, two values
    // that must not be stored as they stand.
    write(QStringLiteral("SIHA_HYO.CSV"),
          QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\",\"KESSAIBI\"\r\n\"2024/06/01\", 7 , 0 ,\"\"\r\n"));
    write(QStringLiteral("BUME_MST.CSV"), QStringLiteral("\"BUCD\",\"BUNM\",\"Ryaku\",\"SYUCD\"\r\n"));
    const RestoreResult r = RestoreTables({fileOf(folder.path(), "ZAIM_MST"), fileOf(folder.path(), "SIHA_HYO"),
                                           fileOf(folder.path(), "BUME_MST")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // An unknown name is skipped, a field the file lacks is Null, pay day 0
    // is stored as 99, a header alone empties its table.
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("ZAIM_MST")),
              (QStringList{QStringLiteral("i:5|t:外注費|n|n|n|n|n"), QStringLiteral("i:6|t:労務費|n|n|n|n|n")}));
    // The columns run YMD, GYOSCD, HARAIBI and six more. KESSAIBI is among the six Nulls although
    // the file has a value for it: an empty text in a date field comes back as Null, the same as a
    // field the header lacks.
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SIHA_HYO")),
              QStringList{QStringLiteral("t:2024-06-01|i:7|i:99|n|n|n|n|n|n")});
    EXPECT_TRUE(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")).isEmpty());
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("KKYA_MST")).size(), 1);  // not ticked
}

// The child: a restore of the files named in its arguments.
const RegisterChildWork restoreWork("restore", [](const QStringList& args) {
    // Runs in the child process, which takes the data folder as its one argument. The exit code is
    // the result: 0 for a restore that went through, 1 for one that reported a failure. The parent
    // expects 0 from a run that was not killed, so a fault that is merely reported fails the test.
    useDatabase(args.value(0));
    QList<TableFile> files;
    // The same three tables as the list the parent compares. A table added to one has to be added
    // to the other.
    for (const char* t : {"SEIK_HYO", "SIHA_HYO", "BUME_MST"})
        files.append(fileOf(args.value(0), t));
    return RestoreTables(files).ok ? 0 : 1;
});

TEST_F(RestoreTest, ARestoreKilledAtAnyWriteLeavesEveryTableAsItWas)
{
    // The recursive query counts i from 1 to 3000 and stores one slip for each. So many old rows
    // give the restore a large table to clear, and so many separate writes at which it can be
    // killed.
    rawExec(folder.databasePath(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                           "SELECT '2024-05-01', i % 50, 99, i, '旧明細' || i, i * 100 FROM n;"));
    // The files hold other rows than the database.
    QString seik = QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\",\"GYONO\",\"NAIYO\"\r\n");
    // Line numbers run from 0 to 1999 without a repeat, and the count of 2000 differs from the
    // 3000 old rows, so a half-done restore cannot pass for either state.
    for (int i = 0; i < 2000; ++i)
        seik += QStringLiteral("\"2025/01/01\", %1 , 99 , %2 ,\"新明細\"\r\n").arg(i % 40).arg(i);
    write(QStringLiteral("SEIK_HYO.CSV"), seik);
    write(QStringLiteral("SIHA_HYO.CSV"),
          QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\"\r\n\"2025/01/01\", 3 , 99 \r\n"));
    write(QStringLiteral("BUME_MST.CSV"), QStringLiteral("\"BUCD\",\"BUNM\"\r\n 9 ,\"新工種\"\r\n"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList all = {QStringLiteral("SEIK_HYO"), QStringLiteral("SIHA_HYO"), QStringLiteral("BUME_MST")};
    // A snapshot of its own, since the fixture's does not cover SEIK_HYO, the table with the bulk
    // of the writes.
    std::map<QString, QStringList> before;
    for (const QString& t : all)
        before[t] = tableRows(folder.databasePath(), t);

    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        bool finished = false;
        int killedRuns = 0;
        // The child is killed at its n-th operation of this kind. The first eight are tried one by
        // one, then n doubles: 1 to 8, 16, 32 and so on up to 4096. The loop ends when n lies past
        // the last operation, so that the child runs through. Small steps at the start meet the
        // opening of the transaction closely; doubling keeps the number of child runs low.
        for (int n = 1; n < 5000 && !finished; n = n < 8 ? n + 1 : n * 2) {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << n);
            QProcess child;
            runChild(child, "restore", {folder.path()}, kindName(kind), n);
            ASSERT_EQ(child.state(), QProcess::NotRunning);
            // A killed child counts as a crash to QProcess, while one that reported a failure ends
            // normally with code 1. This tells the two apart.
            const bool killed = child.exitStatus() == QProcess::CrashExit;
            // Checked after each run, killed or not. SQLite undoes an interrupted transaction when
            // the database is next read, so this check and the row comparisons below see the file
            // as the user's next start would.
            EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("PRAGMA integrity_check")), QStringList{"t:ok"});
            if (killed) {
                ++killedRuns;
                // All three tables must be the old ones. If even one held new rows, the restore
                // would have been committed in parts instead of in one transaction.
                for (const QString& t : all)
                    EXPECT_EQ(tableRows(folder.databasePath(), t), before[t]) << t.toStdString();
                continue;
            }
            EXPECT_EQ(child.exitCode(), 0);
            // The child got through, so the tables must now hold the files' rows: 2000 slips and
            // the one work type, with the fields its file lacks as Null.
            EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), 2000);
            EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), QStringList{"i:9|t:新工種|n|n"});
            finished = true;
            // The finished run replaced the old rows. They are put back with the same statements
            // as before, because the next kind of fault compares its killed runs with the same
            // `before`; a difference of one value here would fail them all.
            rawExec(folder.databasePath(),
                    QStringLiteral("DELETE FROM SEIK_HYO; DELETE FROM SIHA_HYO; DELETE FROM BUME_MST;"));
            rawExec(folder.databasePath(),
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                   "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                                   "SELECT '2024-05-01', i % 50, 99, i, '旧明細' || i, i * 100 FROM n;"
                                   "INSERT INTO BUME_MST VALUES (1, '建築', '建', 1);"
                                   "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', 1, 99);"));
        }
        // Fails if the child was still being killed at n = 4096, since the list of kill points
        // would then have stopped short of the end of the restore.
        EXPECT_TRUE(finished);
        // The fault met the restore's own writes, not only a run that ended.
        EXPECT_GT(killedRuns, 0) << kindName(kind);
    }
}

// Another computer reads inside one transaction (a long report) while the
// restore writes many pages: the restore waits for that lock once, as long
// as the one wait lasts (1 s in the tests), then gives the lock box.
TEST_F(RestoreTest, UnderAnotherComputersReadLockTheRestoreGivesUpAfterTheOneWait)
{
    // GYOSCD repeats after 40 rows and the line number after 300, so rows i and i + 600 share
    // both. The file is still taken whole, since SEIK_HYO has no unique index for repeated keys to
    // break.
    QString seik = QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\",\"GYONO\",\"NAIYO\"\r\n");
    // A line number stays within the 16 bits the program holds it in.
    for (int i = 0; i < 40000; ++i)
        seik += QStringLiteral("\"2025/01/01\", %1 , 99 , %2 ,\"新明細 %3 の内容\"\r\n")
                    .arg(i % 40)
                    .arg(i % 300 + 1)
                    .arg(i);
    write(QStringLiteral("SEIK_HYO.CSV"), seik);
    write(QStringLiteral("BUME_MST.CSV"), QStringLiteral("\"BUCD\",\"BUNM\"\r\n 9 ,\"新工種\"\r\n"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const auto before = snapshot();
    // Counted separately because snapshot() leaves the slips out.
    const qint64 slips = rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO"));
    // A second process takes the read lock, as a lock held by this process would not stand for
    // another computer. ready() has to come back true before the clock starts, or the restore
    // could slip in ahead of the lock.
    testing_support::Child reader({QStringLiteral("hold"), folder.databasePath(), QStringLiteral("read")});
    ASSERT_TRUE(reader.ready());
    QElapsedTimer clock;
    clock.start();
    const RestoreResult r = RestoreTables({fileOf(folder.path(), "SEIK_HYO"), fileOf(folder.path(), "BUME_MST")});
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(r.ok);
    // A lock is no fault of the files, so it is reported in r.error and the list of refusals stays
    // empty.
    ASSERT_TRUE(r.refusals.isEmpty()) << r.refusals[0].text.toStdString();
    // Only reading there: the box says so, and that it can be tried again
    // once the other computer is done.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("ほかのコンピューターがデータを使用中"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("作業が終わってから、もう一度実行してください")))
        << r.error.toStdString();
    // The files are sound: nothing asks to mend them.
    EXPECT_TRUE(r.error.contains(QStringLiteral("どの表も読み込んでいません"))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("ファイルを直すか"))) << r.error.toStdString();
    // With the tests' wait of 1 s the restore must last at least 900 ms, which shows that it did
    // wait; the tenth is slack for the clock. The upper bound is wide because the time also covers
    // reading 40000 lines.
    EXPECT_GE(took, db::busyTimeoutMs() * 9 / 10);
    EXPECT_LT(took, db::busyTimeoutMs() + 60000);  // the wait ends
    // The reader has to go before the restore is tried again below, which is what shows that the
    // failed attempt left no lock or half-open transaction behind.
    reader.release();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), slips);
    // Once the reader is gone the same files go in.
    ASSERT_TRUE(RestoreTables({fileOf(folder.path(), "SEIK_HYO"), fileOf(folder.path(), "BUME_MST")}).ok);
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), 40000);
}

// Simulates the full disk inside SQLite's file layer, so it needs no mount. The very first write
// fails, before a page of the new rows can reach the file.
TEST_F(RestoreTest, ARestoreOntoAFullDiskSaysSoAndChangesNothing)
{
    write(QStringLiteral("BUME_MST.CSV"), QStringLiteral("\"BUCD\",\"BUNM\"\r\n 9 ,\"新工種\"\r\n"));
    write(QStringLiteral("ZAIM_MST.CSV"), QStringLiteral("\"ZAIMCD\",\"ZAIMNM\"\r\n 5 ,\"外注費\"\r\n"));
    const auto before = snapshot();
    // SQLite ties a connection to its file layer when it is opened. The database is released first
    // so that the restore opens it again through the one that injects the fault.
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    FaultVfs::install();
    FaultVfs::arm(FaultKind::Write, 1, FaultAction::Full, true);
    const RestoreResult r = RestoreTables({fileOf(folder.path(), "BUME_MST"), fileOf(folder.path(), "ZAIM_MST")});
    // Read before disarm() and asserted afterwards. Without this check the test could pass on some
    // other failure, with the injected fault not met at all.
    const bool fired = FaultVfs::fired();
    FaultVfs::disarm();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_TRUE(fired);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("ディスクがいっぱい"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("どの表も読み込んでいません"))) << r.error.toStdString();
    // Mending the files would not help against a full disk, so the advice given for a bad file
    // must not appear here.
    EXPECT_FALSE(r.error.contains(QStringLiteral("ファイルを直すか"))) << r.error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A real full disk under the data folder: the box names that folder, says
// nothing was restored, and shows no English.
TEST_F(RestoreTest, ARestoreOntoARealFullDiskNamesTheDataFolder)
{
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    testing_support::ScratchMount disk(data, 16 * 1024);
    TAKUCHO_NEED_MOUNT(disk);
    // The restore writes to a copy of the fixture's database on the small disk, while the CSV
    // stays in the fixture's folder. Reading the file is therefore not affected by the full disk,
    // only storing its rows is.
    ASSERT_TRUE(QFile::copy(folder.databasePath(), QDir(data).filePath(QStringLiteral("DATA.MDB"))));
    useDatabase(data);
    QStringList lines{QStringLiteral("\"YMD\",\"GYOSCD\",\"HARAIBI\",\"GYONO\",\"NAIYO\",\"KINGAKU\"")};
    // QString::arg replaces each occurrence of the lowest marker left, so the second arg fills
    // both places of %2. For i = 1 the line is "2024/05/01",1,99,1,"明細の内容 1",100. The line number
    // ends at 20000, within the 16 bits of its field.
    for (int i = 1; i <= 20000; ++i)
        lines << QStringLiteral("\"2024/05/01\",%1,99,%2,\"明細の内容 %2\",%3").arg(i % 50).arg(i).arg(i * 100);
    write(QStringLiteral("SEIK_HYO.CSV"), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QString database = QDir(data).filePath(QStringLiteral("DATA.MDB"));
    const QStringList before = tableRows(database, QStringLiteral("SEIK_HYO"));
    // Filled only once the copy is in place and its rows have been read. Done earlier, the setup
    // itself would run out of room.
    disk.fill();
    const RestoreResult r = RestoreTables({fileOf(folder.path(), "SEIK_HYO")});
    db::Workspace::Default().ReleaseFile(database);
    QFile::remove(QDir(data).filePath(QStringLiteral("filler")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("ディスクがいっぱいのため、リストアができませんでした。")))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("フォルダ「%1」のあるディスク").arg(QDir::toNativeSeparators(data))))
        << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("どの表も読み込んでいません"))) << r.error.toStdString();
    // SQLite's own message for this error is "database or disk is full"; the word shows whether it
    // leaked into the Japanese box.
    EXPECT_FALSE(r.error.contains(QStringLiteral("disk"))) << r.error.toStdString();
    EXPECT_EQ(tableRows(database, QStringLiteral("SEIK_HYO")), before);
    // Points the program back at the fixture's folder before the mounted one goes away at the end
    // of the test.
    useDatabase(folder.path());
}

// A backup must write its whole set before it replaces a file. The small table would fit on this
// disk and the slips do not, so a backup that replaced files one at a time would leave a new
// BUME_MST.CSV beside the old slips.
TEST_F(RestoreTest, ABackupOntoAFullDiskKeepsTheEarlierFileWhole)
{
    const QString disk = folder.file(QStringLiteral("disk"));
    testing_support::ScratchMount small(disk, 64);
    TAKUCHO_NEED_MOUNT(small);
    rawExec(folder.databasePath(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                           "SELECT '2024-05-01', i % 50, 99, i, '明細' || i, i * 100 FROM n;"));
    // Short and unlike anything the backup would write here, so that a partly replaced file cannot
    // be mistaken for it.
    const QByteArray earlier = "\"YMD\"\r\n\"2020/01/01\"\r\n";
    {
        // The block closes the file, and so flushes it, before the backup starts to use the same
        // disk.
        QFile f(QDir(disk).filePath(QStringLiteral("SEIK_HYO.CSV")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    const BackupResult r = BackupTables({fileOf(disk, "BUME_MST"), fileOf(disk, "SEIK_HYO")});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("SEIK_HYO.CSV"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("ディスクがいっぱいです"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("どのファイルも書き換えていません")));
    QFile f(QDir(disk).filePath(QStringLiteral("SEIK_HYO.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    // The one name left shows both that BUME_MST.CSV was not put in place and that no unfinished
    // file stayed behind under another visible name.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("SEIK_HYO.CSV")});
}

// Rows the restore would refuse, as another tool or an earlier build stored
// them: the backup names each before any earlier file is replaced, and No
// keeps those files.
TEST_F(RestoreTest, ABackupAsksFirstWhenItsRestoreWouldRefuseARow)
{
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QList<TableFile> files = {fileOf(out, "BUME_MST"), fileOf(out, "SIHA_HYO")};
    ASSERT_TRUE(BackupTables(files).ok);
    // Each file as its name and its bytes in hex, so that one changed byte shows and prints
    // readably. Hidden files are listed too, which would show a temporary file the backup left
    // behind.
    const auto contents = [&] {
        QStringList all;
        // Every file but the record, which each finished run rewrites.
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
            if (name == kBackupRecordName)
                continue;
            QFile f(QDir(out).filePath(name));
            f.open(QIODevice::ReadOnly);
            all << name + u':' + QString::fromLatin1(f.readAll().toHex());
        }
        return all;
    };
    const QStringList earlier = contents();
    const struct {
        const char* what;
        const char* sql;
        const char* names;  // in the question, as the restore's box would
    } cases[] = {
        // Stored before the one-way characters were mended: its read-back
        // form is one byte longer.
        {"an old-form text at its byte limit",
         "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (2, '¥' || 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAA')",
         "建築工種マスター（BUME_MST.CSV）の 3 行目、項目 BUNM"},
        {"a date no day can be read from", "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('令和6年', 2, 99)",
         "支払内訳伝票（SIHA_HYO.CSV）の 3 行目、項目 YMD"},
        {"a fraction in a whole-number column", "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (2.5, '型枠')",
         "建築工種マスター（BUME_MST.CSV）の 3 行目、項目 BUCD"},
        // Stored by another tool past the 16 bits the program holds a work type in.
        {"a code past its field's range", "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (70000, '型枠')",
         "建築工種マスター（BUME_MST.CSV）の 3 行目、項目 BUCD の値「70000」: 整数の項目（-32768 ～ 32767）"},
        // The same day with a time of day is written as that day: one key twice.
        {"a day stored twice, once with its time",
         "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01 10:00:00', 1, 99)",
         "支払内訳伝票（SIHA_HYO.CSV）の 2 行目と 3 行目"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rawExec(folder.databasePath(), QString::fromUtf8(c.sql));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        QStringList asked;
        const BackupResult r = BackupTables(files, [&](const QString& question) {
            asked << question;
            return false;
        });
        EXPECT_FALSE(r.ok);
        // Answering No is the user's choice and not a failure: ok is false, but the error stays
        // empty so that no error box follows.
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QString::fromUtf8(c.names))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("前に書き出したファイルを元のまま残します")))
            << asked[0].toStdString();
        EXPECT_EQ(contents(), earlier);

        // Yes writes them as they are; the restore then refuses the file
        // for what the question named.
        ASSERT_TRUE(BackupTables(files, [](const QString&) { return true; }).ok);
        // Proves that the question was right: the restore of the files just written is refused for
        // that one row. Because it is refused, the tables stay as they were and the clean-up below
        // finds the row the case added.
        const RestoreResult back = RestoreTables(files);
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        ASSERT_EQ(back.refusals.size(), 1);
        // The question puts the table in front, the refusal starts at the line. Cutting at "）の "
        // turns 建築工種マスター（BUME_MST.CSV）の 3 行目、項目 BUNM into 3 行目、項目 BUNM, so both texts are checked
        // against one expected string.
        const QString where = QString::fromUtf8(c.names).section(QStringLiteral("）の "), 1);
        EXPECT_TRUE(back.refusals[0].text.startsWith(where)) << back.refusals[0].text.toStdString();

        // Takes out what the case added and leaves the fixture's rows: codes 2, 2.5 and 70000
        // differ from 1, and the second slip differs in GYOSCD or in the text of its date.
        rawExec(folder.databasePath(), QStringLiteral("DELETE FROM BUME_MST WHERE BUCD <> 1;"
                                                      "DELETE FROM SIHA_HYO WHERE GYOSCD <> 1 OR YMD <> '2024-05-01'"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        // The Yes run replaced the files, so they are written once more from the cleaned tables.
        // The next case compares with the same `earlier` and needs them byte for byte the same.
        ASSERT_TRUE(BackupTables(files).ok);
        EXPECT_EQ(contents(), earlier);
    }
}

// Values another tool stored that the restore could not take back as they
// stand (the sqlite3 shell's import keeps "1,234" in a number column): the
// backup asks first, naming each row by its key, the field by its caption
// and the value, and No writes nothing. Yes writes the rest of the set and
// those values in a form the restore takes, says so once it is done, and
// the set restores as it said.
TEST_F(RestoreTest, AValueTheRestoreCouldNotTakeIsAskedAboutAndWrittenInAFormItTakes)
{
    // Six of the seven amounts cannot be written as they stand. SQLite keeps text that is not a
    // plain number as text even in a number column, X'00' is a blob, and 9e999 overflows to
    // infinity. The seventh, 500, is good and must not be named. The byte E9 after "Caf" is not
    // valid UTF-8, and 𠮷 has no form in code page 932.
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM SEIK_HYO; DELETE FROM GYOS_MST; DELETE FROM KBUN_MST;"
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) VALUES "
                           "('2024-05-01', 1, 99, 1, '1,234'), ('2024-05-01', 1, 99, 2, '１２３'),"
                           "('2024-05-01', 1, 99, 3, '－１，２３４．５'), ('2024-05-01', 1, 99, 4, '1,23'),"
                           "('2024-05-01', 1, 99, 5, X'00'), ('2024-05-01', 1, 99, 6, 9e999),"
                           "('2024-05-01', 1, 99, 7, 500);"
                           "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, MITUCD) VALUES (1, '𠮷野家', '１２３'),"
                           " (2, '丸', '７００００'), (3, '角', '１．５');"
                           "INSERT INTO KBUN_MST VALUES (1, CAST(X'436166E9' AS TEXT));"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QList<TableFile> files = {fileOf(out, "SEIK_HYO"), fileOf(out, "GYOS_MST"), fileOf(out, "BUME_MST"),
                                    fileOf(out, "KBUN_MST")};
    // A file from before, in the same folder. BUME_MST has nothing to ask about, yet its file too
    // must stay as it is when the answer is No.
    const QByteArray earlier = "\"BUCD\",\"BUNM\"\r\n 9 ,\"前\"\r\n";
    folder.writeBytes(QStringLiteral("out/BUME_MST.CSV"), earlier);
    // A number is mended only where its meaning is plain: 1,234 becomes 1234, but 1,23 has its
    // comma in the wrong place and becomes 0. Full-width digits are read as digits; ７００００ is past
    // 16 bits and １．５ is no whole number, so both become 0 in MITUCD. Five rows are listed for a
    // field and the sixth is summed up as ほか 1 行. Texts stand in 「」 after the arrow, numbers do
    // not.
    const QStringList named = {
        QStringLiteral("請求伝票（SEIK_HYO.CSV）の 金額（KINGAKU）:\n"
                       "　GYOSCD 1、YMD 2024/05/01、GYONO 1 の行「1,234」→ 1234\n"
                       "　GYOSCD 1、YMD 2024/05/01、GYONO 2 の行「１２３」→ 123\n"
                       "　GYOSCD 1、YMD 2024/05/01、GYONO 3 の行「－１，２３４．５」→ -1234.5\n"
                       "　GYOSCD 1、YMD 2024/05/01、GYONO 4 の行「1,23」→ 0\n"
                       "　GYOSCD 1、YMD 2024/05/01、GYONO 5 の行「X'00'」→ 0\n"
                       "　ほか 1 行\n"),
        QStringLiteral("業者マスター（GYOS_MST.CSV）の 業者名(略)（GYOSNM）:\n"
                       "　GYOSCD 1 の行「𠮷野家」→ 「?野家」\n"),
        QStringLiteral("業者マスター（GYOS_MST.CSV）の 見積科目（MITUCD）:\n"
                       "　GYOSCD 1 の行「１２３」→ 123\n"
                       "　GYOSCD 2 の行「７００００」→ 0\n"
                       "　GYOSCD 3 の行「１．５」→ 0\n"),
        QStringLiteral("顧客分類マスター（KBUN_MST.CSV）の 顧客分類（BUNNM）:\n"
                       "　BUNCD 1 の行「Caf\uFFFD」→ 「Caf?」"),
    };
    QStringList asked;
    BackupResult r = BackupTables(files, [&](const QString& question) {
        asked << question;
        return false;
    });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(asked.size(), 1);
    for (const QString& said : named)
        EXPECT_TRUE(asked[0].contains(said)) << asked[0].toStdString() << "\nwanted: " << said.toStdString();
    EXPECT_FALSE(asked[0].contains(QStringLiteral("建築工種マスター"))) << asked[0].toStdString();
    // The new files of the other three tables must not be there: No stops the whole set, including
    // the tables without a doubtful value.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("BUME_MST.CSV")});
    QFile kept(QDir(out).filePath(QStringLiteral("BUME_MST.CSV")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);

    r = BackupTables(files, [](const QString&) { return true; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The question is kept in the result even when it was answered Yes, with the same wording the
    // callback got.
    EXPECT_EQ(r.question, asked[0]);
    // The notice repeats the same rows after the work is done, so that what was changed on the way
    // to the files is still on record once the question box has closed.
    for (const QString& said : named)
        EXPECT_TRUE(r.notice.contains(said)) << r.notice.toStdString() << "\nwanted: " << said.toStdString();
    EXPECT_TRUE(
        r.notice.contains(QStringLiteral("シフトJISで表せない文字 2 字（2 項目）は「?」として書き出しました。")))
        << r.notice.toStdString();

    // Empties the tables first, so that the rows read back below can only have come from the
    // files.
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM SEIK_HYO; DELETE FROM GYOS_MST; DELETE FROM KBUN_MST; DELETE FROM BUME_MST"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const RestoreResult back = RestoreTables(files);
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    ASSERT_TRUE(back.ok) << back.error.toStdString()
                         << (back.refusals.isEmpty() ? "" : back.refusals[0].text.toStdString());
    // The written set must go back without a question, which is the promise the backup's own
    // question made.
    EXPECT_TRUE(back.question.isEmpty()) << back.question.toStdString();
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT GYONO, KINGAKU FROM SEIK_HYO ORDER BY GYONO")),
              (QStringList{"i:1|r:1234", "i:2|r:123", "i:3|r:-1234.5", "i:4|r:0", "i:5|r:0", "i:6|r:0", "i:7|r:500"}));
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT GYOSCD, GYOSNM, MITUCD FROM GYOS_MST ORDER BY 1")),
              (QStringList{"i:1|t:?野家|i:123", "i:2|t:丸|i:0", "i:3|t:角|i:0"}));
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUNCD, BUNNM FROM KBUN_MST")),
              QStringList{"i:1|t:Caf?"});
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT BUCD, BUNM FROM BUME_MST")),
              QStringList{"i:1|t:建築"});
}

// Another tool's day with a time of day is the day the program reads: it is
// written as that day, without a question, and restores as it.
TEST_F(RestoreTest, ADayStoredWithATimeOfDayIsBackedUpAsThatDay)
{
    // Two spellings of a time of day, one after a blank and one after a T, in a key field and in
    // an ordinary one.
    rawExec(folder.databasePath(), QStringLiteral("UPDATE SIHA_HYO SET YMD = '2026-02-28 23:59:00', "
                                                  "KESSAIBI = '2026-03-31T09:30'"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const BackupResult r = BackupTables({fileOf(folder.path(), "SIHA_HYO")});
    ASSERT_TRUE(r.ok) << (r.error + r.question).toStdString();
    QFile f(folder.file(QStringLiteral("SIHA_HYO.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The match starts with the line end before the row, so it covers the whole last line. The
    // time is gone from both dates, numbers stand between blanks, and the number fields the
    // fixture left unset are written as 0.
    EXPECT_TRUE(f.readAll().endsWith("\r\n\"2026/02/28\", 1 , 99 , 0 , 0 , 0 , 0 ,\"2026/03/31\", 0 \r\n"));
    ASSERT_TRUE(RestoreTables({fileOf(folder.path(), "SIHA_HYO")}).ok);
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT YMD, KESSAIBI FROM SIHA_HYO")),
              QStringList{QStringLiteral("t:2026-02-28|t:2026-03-31")});
}

// The temporary folder full while the backup folder has room: the box names
// the temporary folder and the room the database's copy needs.
TEST_F(RestoreTest, ABackupWithItsTemporaryFolderFullSaysWhereAndHowMuchRoomItNeeds)
{
    // The small disk holds just the temporary folder. The output folder lies on the ordinary disk,
    // so a failure here can only be about the room for the database's copy.
    const QString temp = folder.file(QStringLiteral("tmp"));
    testing_support::ScratchMount small(temp, 64);
    TAKUCHO_NEED_MOUNT(small);
    rawExec(folder.databasePath(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                           "SELECT '2024-05-01', i % 50, 99, i, '明細' || i, i * 100 FROM n;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QByteArray earlier = "\"YMD\"\r\n\"2020/01/01\"\r\n";
    folder.writeBytes(QStringLiteral("out/SEIK_HYO.CSV"), earlier);
    // The variable counts for the whole process, so it is set for this one call and removed before
    // the first check. An ASSERT that ends the test early then cannot leave later tests with a
    // temporary folder that is gone.
    qputenv("TMPDIR", QFile::encodeName(temp));
    const BackupResult r = BackupTables({fileOf(out, "BUME_MST"), fileOf(out, "SEIK_HYO")});
    qunsetenv("TMPDIR");
    EXPECT_FALSE(r.ok);
    // Built from the real size of the database, with one decimal and units of 1024, so the
    // expected text follows the size whatever the schema adds to it.
    const QString size = QLocale(QLocale::Japanese)
                             .formattedDataSize(QFileInfo(folder.databasePath()).size(), 1,
                                                QLocale::DataSizeTraditionalFormat);
    for (const QString& said : {QStringLiteral("一時フォルダ %1 の空きが足りないため、バックアップできませんでした。")
                                    .arg(QDir::toNativeSeparators(QDir::cleanPath(temp))),
                                QStringLiteral("データベースの大きさ（%1）の空き").arg(size),
                                QStringLiteral("どのファイルも書き換えていません。")})
        EXPECT_TRUE(r.error.contains(said)) << r.error.toStdString() << "\nwanted: " << said.toStdString();
    // The text must not speak of saving, since the backup folder has room. Two details are
    // accepted below because the full disk can be met by SQLite, whose code for it is 13, or by
    // the system's own write, which gives error 28.
    EXPECT_FALSE(r.error.contains(QStringLiteral("保存"))) << r.error.toStdString();
    // The detail a technician looks up, in the box's own language.
    EXPECT_TRUE(r.error.contains(QStringLiteral("（詳細: データベースのエラー番号 13）"))
                || r.error.contains(QStringLiteral("（詳細: ディスクに空きがありません（エラー番号 28）")))
        << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("full"))) << r.error.toStdString();
    QFile f(QDir(out).filePath(QStringLiteral("SEIK_HYO.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("SEIK_HYO.CSV")});
    // Hidden files included: the half-made copy must be gone, or it would go on filling the
    // temporary folder.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so a caller sees the
// difference only in its own checks.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first n lines of a file, as a spreadsheet saves one cut at its last row.
QByteArray firstLines(const QByteArray& bytes, int n)
{
    // Steps past one line end per turn, so `at` stands at the start of the next line. The header
    // counts as a line: 1000 lines are the header and 999 rows. The file must have at least n
    // lines, each ended by CR LF.
    qsizetype at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.indexOf("\r\n", at) + 2;
    return bytes.left(at);
}

}  // namespace

// A slips file a spreadsheet cut at its last row: the record says how many
// rows the backup wrote, the restore asks naming the table and both counts,
// and No keeps every table. A file edited on purpose with as many rows or
// more, one whose bytes are a run's own, and one a record without counts
// stands for are taken without a question (invariant B6).
TEST_F(RestoreTest, AFileThatLostRowsSinceTheBackupIsAskedAboutAndOneEditedIsTaken)
{
    rawExec(folder.databasePath(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                           "SELECT '2024-05-01', 1 + i % 3, 99, i, '明細' || i, i * 100 FROM n;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QList<TableFile> files = {fileOf(out, "BUME_MST"), fileOf(out, "SEIK_HYO")};
    ASSERT_TRUE(BackupTables(files).ok);
    const QString slips = QDir(out).filePath(QStringLiteral("SEIK_HYO.CSV"));
    const QString record = QDir(out).filePath(kBackupRecordName);
    const QByteArray written = fileBytes(slips);
    // The record names the files in the order they were given, so files[0] is the work types with
    // 1 row and files[1] the slips with 1200. The counts leave out the header.
    const QList<BackupRun> runs = parseRecord(fileBytes(record));
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].files.size(), 2);
    EXPECT_EQ(runs[0].files[0].rows, 1);
    EXPECT_EQ(runs[0].files[1].rows, 1200);
    EXPECT_TRUE(fileBytes(record).contains("SEIK_HYO.CSV\r\nrows 1200\r\n"));

    // The table changed since, so that a restore shows.
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM SEIK_HYO WHERE GYONO > 5; DELETE FROM BUME_MST"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList slipsNow = tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO"));
    const QStringList masterNow = tableRows(folder.databasePath(), QStringLiteral("BUME_MST"));
    // Cut at a line end, the file is sound in itself; only the count in the record can tell that
    // 201 rows are missing.
    folder.writeBytes(QStringLiteral("out/SEIK_HYO.CSV"), firstLines(written, 1000));
    QStringList asked;
    RestoreResult r = restoreAnswering(files, false, &asked);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refusals.isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(r.question, asked[0]);
    for (const QString& said :
         {QStringLiteral(
              "請求伝票（SEIK_HYO.CSV）: ファイルの行は 999 行ですが、バックアップで書き出したのは 1,200 行です。"),
          QStringLiteral("表計算ソフト"), QStringLiteral("「いいえ」を選ぶと、どの表も元のままです。")})
        EXPECT_TRUE(asked[0].contains(said)) << asked[0].toStdString() << "\nwanted: " << said.toStdString();
    // The work types' file has as many rows as the record says, so it must not be named, although
    // its table has been emptied since.
    EXPECT_FALSE(asked[0].contains(QStringLiteral("建築工種マスター"))) << asked[0].toStdString();
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO")), slipsNow);
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), masterNow);
    // Yes takes the file as it stands.
    asked.clear();
    // The same files with the other answer: the question comes again, once, and then the 999 rows
    // go in.
    r = restoreAnswering(files, true, &asked);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), 999);

    // No question: a row edited, the rows as many as written; a row added;
    // the bytes a run wrote, though a later run that did not finish meant
    // more rows; the same cut file where the record keeps no counts.
    const QByteArray last = cp932::encode(u"\"明細1200\""_qs);
    // Same number of rows, other bytes: the file no longer matches the run that wrote it, yet no
    // row is lost. ASSERT_NE guards against a replace that found nothing and would turn this case
    // into the plain written file.
    QByteArray edited = written;
    edited.replace(last, cp932::encode(u"\"明細1200改\""_qs));
    ASSERT_NE(edited, written);
    // The start of the line that holds the text: back from the text to the line end before it,
    // then past its two characters.
    const qsizetype lastLine = written.lastIndexOf("\r\n", written.indexOf(last)) + 2;
    // Copies that one row with its line end, so it can be appended to the file as it is. Its line
    // number and text are changed next to make it a row of its own.
    QByteArray added = written.mid(lastLine, written.indexOf("\r\n", lastLine) + 2 - lastLine);
    // The blanks and the comma keep the match to the line number. The amount of that row is 120000
    // and does not contain the same run of characters.
    added.replace(" 1200 ,", " 1201 ,");
    added.replace(last, cp932::encode(u"\"追加\""_qs));
    // Adds a later, unfinished run that meant to write 1500 slips. By count the file's 1200 would
    // look cut, but its bytes are those the earlier run wrote, and that must settle it without a
    // question.
    QList<BackupRun> stopped = runs;
    stopped.append({false, QDateTime::currentDateTimeUtc(), {{QStringLiteral("SEIK_HYO.CSV"), 1, "0", 1500}}});
    // The line end in the pattern matters: "rows 1" with CR LF behind it cannot match the start of
    // "rows 1200".
    QByteArray noCounts = fileBytes(record);
    noCounts.replace("rows 1200\r\n", "");
    noCounts.replace("rows 1\r\n", "");
    const struct {
        const char* what;
        QByteArray file, record;
        qint64 rows;
    } taken[] = {
        {"a row edited", edited, recordText(runs), 1200},
        {"a row added", written + added, recordText(runs), 1201},
        {"a run's own bytes", written, recordText(stopped), 1200},
        {"a record without counts", firstLines(written, 1000), noCounts, 999},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.what);
        // Both the file and the record are written anew for each case, as each pairs a file with
        // the record it is judged by.
        folder.writeBytes(QStringLiteral("out/SEIK_HYO.CSV"), c.file);
        folder.writeBytes(QStringLiteral("out/") + kBackupRecordName, c.record);
        rawExec(folder.databasePath(), QStringLiteral("DELETE FROM SEIK_HYO"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        asked.clear();
        // Answers No on purpose: a question that should not come would then also stop the restore,
        // and the empty table would give it away in the count.
        r = restoreAnswering(files, false, &asked);
        EXPECT_TRUE(r.ok) << r.error.toStdString() << r.question.toStdString()
                          << (r.refusals.isEmpty() ? "" : r.refusals[0].text.toStdString());
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), c.rows);
    }
}

// The backup's record saved again by an editor (its line ends, a mark,
// UTF-16): read as saved, so that a slips file cut since is still asked
// about, and the next backup keeps its runs. A record that still cannot be
// read is named in the question, whose No changes nothing and whose Yes
// restores without the record's checks.
TEST_F(RestoreTest, ARecordAnEditorSavedAgainIsReadAndOneThatCannotBeIsAskedAbout)
{
    rawExec(folder.databasePath(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                           "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) "
                           "SELECT '2024-05-01', 1, 99, i, i * 100 FROM n;"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // A name of its own in kanji: an editor's UTF-8 is told by it.
    const QList<TableFile> files = {fileOf(out, "BUME_MST"), fileOf(out, "SEIK_HYO", QStringLiteral("請求伝票.CSV"))};
    ASSERT_TRUE(BackupTables(files).ok);
    const QString recordPath = QDir(out).filePath(kBackupRecordName);
    QFile recordFile(recordPath);
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
    const QByteArray written = recordFile.readAll();
    recordFile.close();
    const QString text = cp932::decode(written);
    ASSERT_TRUE(text.contains(QStringLiteral("請求伝票.CSV\r\nrows 30\r\n"))) << text.toStdString();
    const QList<BackupRun> runs = parseRecord(written);
    QFile slips(QDir(out).filePath(QStringLiteral("請求伝票.CSV")));
    ASSERT_TRUE(slips.open(QIODevice::ReadOnly));
    // Each turn looks for a line end from just before the last one and cuts behind it, which drops
    // one whole row. Three turns bring the 30 rows down to 27, the number the question must give.
    QByteArray cut = slips.readAll();
    slips.close();
    // Three rows fewer.
    for (int i = 0; i < 3; ++i)
        cut.truncate(cut.lastIndexOf("\r\n", cut.size() - 3) + 2);
    folder.writeBytes(QStringLiteral("out/請求伝票.CSV"), cut);
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM SEIK_HYO WHERE GYONO > 5"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO"));
    // Encodes the record the way an editor would save it, with or without a byte-order mark.
    // Without one, the reader has just the bytes to tell the encoding by.
    const auto encoded = [&](QStringConverter::Encoding e, bool mark, const QString& t) {
        QStringEncoder encoder(e, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(t));
    };
    // Works on a copy, since replace() changes the string it is called on and `text` is needed
    // with its CR LF for the other cases.
    const QString lf = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const struct {
        const char* what;
        QByteArray record;
    } read[] = {
        {"LF", cp932::encode(lf)},
        {"CR", cp932::encode(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")))},
        {"UTF-8", encoded(QStringConverter::Utf8, false, text)},
        {"UTF-8 with its mark, LF", encoded(QStringConverter::Utf8, true, lf)},
        {"UTF-16 LE with its mark", encoded(QStringConverter::Utf16LE, true, text)},
        {"UTF-16 BE with its mark", encoded(QStringConverter::Utf16BE, true, lf)},
        {"UTF-16 LE without its mark", encoded(QStringConverter::Utf16LE, false, text)},
        {"UTF-16 BE without its mark, LF", encoded(QStringConverter::Utf16BE, false, lf)},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.what);
        bool whole = false;
        const QList<BackupRun> parsed = parseRecord(c.record, &whole);
        EXPECT_TRUE(whole);
        ASSERT_EQ(parsed.size(), 1);
        // Writing the parsed runs out again must give the program's original bytes. This is
        // stricter than comparing fields: no run, count or name may have been lost or misread
        // through the other encoding.
        EXPECT_EQ(recordText(parsed), written);
        folder.writeBytes(QStringLiteral("out/") + kBackupRecordName, c.record);
        QStringList asked;
        EXPECT_FALSE(restoreAnswering(files, false, &asked).ok);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral(
            "請求伝票（請求伝票.CSV）: ファイルの行は 27 行ですが、バックアップで書き出したのは 30 行です。")))
            << asked[0].toStdString();
        // The question is about the missing rows alone. If the record's own name stood in it, the
        // record would have counted as unreadable.
        EXPECT_FALSE(asked[0].contains(kBackupRecordName)) << asked[0].toStdString();
        EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO")), before);
    }

    // One stray byte in front of a "rows" line, with the rest of the record untouched, must be
    // enough to make the record unreadable.
    QByteArray notCodePage932 = written;
    notCodePage932.insert(notCodePage932.indexOf("rows"), '\x80');
    // In the first four cases the contents are at fault and openError is 0. In the last the record
    // is whole but the system refuses to open it, so the reason given must be the permission and
    // not the form. The first case keeps 20 bytes from the last "file " on, which ends the record
    // inside that line.
    const struct {
        const char* what;
        QByteArray record;
        int openError;
        const char* why;
    } unread[] = {
        {"cut in a file's line", written.left(written.lastIndexOf("file ") + 20), 0, "記録の形になっていません"},
        {"empty", QByteArray(""), 0, "記録の形になっていません"},
        {"a line of the user's own", written + cp932::encode(u"メモ: 月末に取り直す\r\n"_qs), 0,
         "記録の形になっていません"},
        {"a byte of no code page", notCodePage932, 0, "記録の形になっていません"},
        {"another user's", written, EACCES, "権限"},
    };
    for (const auto& c : unread) {
        SCOPED_TRACE(c.what);
        // The record is written before the lock is armed, because opens of that path are refused
        // from then on.
        folder.writeBytes(QStringLiteral("out/") + kBackupRecordName, c.record);
        if (c.openError) {
            testing_support::FileLocks::arm(recordPath);
            testing_support::FileLocks::failOpens(c.openError);
        }
        const QStringList now = tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO"));
        QStringList asked;
        const RestoreResult no = restoreAnswering(files, false, &asked);
        EXPECT_FALSE(no.ok);
        EXPECT_TRUE(no.refusals.isEmpty());
        // One question, and not a second one about the missing rows: without a readable record
        // there is no count to hold the 27 rows against.
        ASSERT_EQ(asked.size(), 1);
        for (const QString& said :
             {QStringLiteral("次のバックアップの記録を読めません。\n\n%1（").arg(QDir::toNativeSeparators(recordPath)),
              QString::fromUtf8(c.why), QStringLiteral("確かめずに読み込みます"),
              QStringLiteral("「いいえ」を選ぶと、どの表も元のままです。")})
            EXPECT_TRUE(asked[0].contains(said)) << asked[0].toStdString() << "\nwanted: " << said.toStdString();
        EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO")), now);
        asked.clear();
        // Still under the refused open, so Yes is tested with the record as unreadable as it was
        // for No. The lock is lifted before the checks that follow.
        const RestoreResult yes = restoreAnswering(files, true, &asked);
        testing_support::FileLocks::disarm();
        EXPECT_TRUE(yes.ok) << yes.error.toStdString();
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("SEIK_HYO")), 27);
        // Back to the five rows each case starts from, so that a change under No would show and
        // the 27 under Yes can only come from the file.
        rawExec(folder.databasePath(), QStringLiteral("DELETE FROM SEIK_HYO WHERE GYONO > 5"));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
    }

    // The next backup of the masters alone keeps the slips' run of a record
    // saved with LF, in the record's own form.
    folder.writeBytes(QStringLiteral("out/") + kBackupRecordName, cp932::encode(lf));
    // Only the work types are backed up. The new run takes over their entry, while the earlier run
    // must stay for the slips, whose file it still describes.
    ASSERT_TRUE(BackupTables({files[0]}).ok);
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
    const QByteArray next = recordFile.readAll();
    bool whole = false;
    const QList<BackupRun> kept = parseRecord(next, &whole);
    EXPECT_TRUE(whole);
    // Two runs: the earlier one, now with the slips as its single file, and the new one. Its start
    // time and its count of 30 must come through unchanged, or a later restore would lose the
    // check for missing rows.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].started, runs[0].started);
    ASSERT_EQ(kept[0].files.size(), 1);
    EXPECT_EQ(kept[0].files[0].name, QStringLiteral("請求伝票.CSV"));
    EXPECT_EQ(kept[0].files[0].rows, 30);
    // The record was read with bare LF line ends and must be written back with CR LF in code page
    // 932.
    EXPECT_TRUE(next.contains(cp932::encode(QStringLiteral("請求伝票.CSV\r\nrows 30\r\nrun finished "))))
        << next.toStdString();
}

// A file the restore cannot read is told in Japanese, as the backup's own
// failures are, and nothing is restored: a folder of its name, or a file
// the user may not read, whose every open the system refuses (EACCES, as
// it refuses another user's file of mode 0600), told as a read refused.
TEST_F(RestoreTest, AFileThatCannotBeReadIsToldInTheUsersWords)
{
    using testing_support::FileLocks;
    const QString file = folder.file(QStringLiteral("BUME_MST.CSV"));
    // The order of the cases matters: the first leaves a folder under the file's name, and the
    // second has to remove it before it can write a file there.
    const struct {
        const char* what;
        bool mayNotRead;
        const char* why;
    } cases[] = {
        {"a folder of its name", false, "同じ名前のフォルダがあります"},
        {"a file the user may not read", true, "読み取りの権限がありません"},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mayNotRead) {
            ASSERT_TRUE(QDir(file).removeRecursively());
            folder.writeBytes(QStringLiteral("BUME_MST.CSV"), "\"BUCD\",\"BUNM\"\r\n1,\"別\"\r\n");
            FileLocks::arm(file);
            FileLocks::failOpens(EACCES);
        } else {
            ASSERT_TRUE(QDir().mkpath(file));
        }
        // No question callback is passed: a file that cannot be opened is a refusal, with nothing
        // for the user to decide.
        const RestoreResult r = RestoreTables({fileOf(folder.path(), "BUME_MST")});
        // Disarmed straight after the call and in both cases, before an ASSERT can leave the test,
        // so that the refusal to open does not outlast this restore.
        FileLocks::disarm();
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.refusals.size(), 1);
        EXPECT_EQ(r.refusals[0].title, QStringLiteral("BUME_MST.CSVの内容エラー"));
        EXPECT_TRUE(r.refusals[0].text.startsWith(QStringLiteral("ファイル %1 を読めません（%2）。")
                                                      .arg(QDir::toNativeSeparators(file), QString::fromUtf8(c.why))))
            << r.refusals[0].text.toStdString();
        // Reading failed, so the text must not speak of writing, as a backup's message would. The
        // check below looks for the system's own English, such as "Is a directory".
        EXPECT_FALSE(r.refusals[0].text.contains(QStringLiteral("書き込み"))) << r.refusals[0].text.toStdString();
        EXPECT_FALSE(r.refusals[0].text.contains(QStringLiteral("directory"))) << r.refusals[0].text.toStdString();
        EXPECT_EQ(snapshot(), before);
    }
}
