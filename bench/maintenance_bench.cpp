// The table backup and restore and the old-year archive on the generated
// database (500,000 invoice lines), each through the program beside bare
// SQLite doing the same work, on a connection opened with the same flags:
//   Backup   all 22 tables: the same page copy of the database into the
//            temporary folder, the same SELECT * ... ORDER BY on a
//            connection to the copy, in one read transaction, the same
//            lines written under a temporary name with their checksums,
//            synced, each block read back before it is written as the
//            restore reads it (each value as its column takes it and checked
//            as the program checks it, each unique index's key compared with
//            those before), the same record of the run written before the
//            renames and after them;
//   Restore  SEIK_HYO.CSV: the same file read by the same reader twice, as
//            the program reads it: a check pass over every record (each
//            value read as its column takes it, the pay day's 0 stored as
//            99, each value checked as the program checks it before it
//            writes; SEIK_HYO has no unique index, so no key is compared),
//            then in one transaction the table's rows deleted and every
//            record read again and appended by one prepared INSERT;
//   Archive  the old-year archive of the generated office's first year,
//            straight through as the program runs it: from one read
//            snapshot the year's projects read and each of the seven
//            tables' rows of the year copied into a new SV<yyyy>_<n>.Mdb
//            through the same statements (each value bound as the program
//            binds it, each row's fingerprint kept); under the main
//            database's write lock the year's rows compared with those
//            copied, the archive checked and its counts compared, the rows
//            deleted; the archive named, then the compaction, which is bare SQLite on both sides already (the
//            platform's VACUUM INTO, check and swap) and runs through the
//            same function on both. Every run starts from a fresh copy of
//            the database, made outside the timing.
// Then the old-year archive, the index step at the start, ﾃﾞｰﾀ最適化 and the
// table restore of SEIK_HYO.CSV (its backup made first), each once on
// a fresh copy of the generated office of four times the size, while
// another process of this program, one that leaves no mark in the folder
// (as an earlier version), saves every half second through the program's
// save and its own lock wait: the step's time, the saves made
// and refused, the longest a save waited (longest_wait_ms) and the longest
// the office was held (longest_hold_ms: another process's write lock on
// the file, as the kernel's lock table shows it to the saving process,
// looked at every 2 ms).
// The writes reach the disk: with TMPDIR on a RAM disk (/dev/shm) the
// disk's sync drops out of the times. Each iteration is one user action on
// both sides. The ratios are printed at the end against the goal of 1.5, in
// wall-clock time as well as in CPU time.
#include "export/maintenance/backup_record.h"
#include "export/maintenance/table_backup.h"
#include "export/maintenance/table_csv.h"
#include "export/maintenance/year_archive.h"
#include "gendata.h"
#include "platform/db/db.h"
#include "platform/text/workfile.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/indexes.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"
#include "support/scaled_office.h"

#include "../tests/support/office_saver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace maintenance;

struct Setup {
    QTemporaryDir dir;
    QString database;
    QString layerFolder, bareFolder;
    QList<TableFile> layerFiles, bareFiles;
    std::vector<std::shared_ptr<const db::TableInfo>> layouts;
    QString seikCsv;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "maintenance_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        database = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, database);
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        layerFolder = QDir(dir.path()).filePath(QStringLiteral("layer"));
        bareFolder = QDir(dir.path()).filePath(QStringLiteral("bare"));
        QDir().mkpath(layerFolder);
        QDir().mkpath(bareFolder);
        db::Database d = db::Database::Open(database);
        for (const BackupTable& t : backupTables()) {
            const QString table = QString::fromLatin1(t.table), name = QString::fromLatin1(t.fileName);
            layerFiles.append({table, QDir(layerFolder).filePath(name), name, QString::fromLatin1(t.sortFields)});
            bareFiles.append({table, QDir(bareFolder).filePath(name), name, QString::fromLatin1(t.sortFields)});
            layouts.push_back(d.Layout(table));
        }
        d.Close();
        seikCsv = layerFiles[0].path;
    }
};

void bareBackup(Setup& s, sqlite3* h);
sqlite3* openBareFile(const QString& path);

Setup& setup()
{
    static Setup s;
    static const bool checked = [] {
        // Both sides write the same bytes, or the comparison means nothing.
        const BackupResult r = BackupTables(s.layerFiles);
        sqlite3* h = openBareFile(s.database);
        bareBackup(s, h);
        bench_support::closeBare(h);
        for (qsizetype i = 0; r.ok && i < s.bareFiles.size(); ++i) {
            QFile a(s.bareFiles[i].path), b(s.layerFiles[i].path);
            if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
                std::fprintf(stderr, "maintenance_bench: the two sides wrote %s differently\n",
                             qPrintable(s.bareFiles[i].fileName));
                std::exit(1);
            }
        }
        if (!r.ok) {
            std::fprintf(stderr, "maintenance_bench: %s\n", qPrintable(r.error));
            std::exit(1);
        }
        QCoreApplication::processEvents();
        return true;
    }();
    (void)checked;
    return s;
}

// Lets the layer give up its read snapshot, as between two user actions.
void endUserAction() { QCoreApplication::processEvents(); }

sqlite3* openBareFile(const QString& path) { return bench_support::openBare(path); }

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0)
            std::abort();
        p += n;
        left -= n;
    }
}

// The file's records read as the program reads them, each value as its
// column takes it and checked as the program checks it; false at a fault.
class BareRecords {
public:
    BareRecords(const QByteArray& bytes, const db::TableInfo& info) : records_(bytes), info_(info)
    {
        std::vector<CsvRecords::Field> header;
        CsvFault fault;
        if (!records_.next(header, &fault))
            bench_support::fail("restore", "no header");
        const auto& columns = info.columns;
        std::vector<int> slotOfColumn(columns.size(), -1);
        for (const CsvRecords::Field& f : header) {
            QString name = shownValue(f);
            name.remove(u'"');
            int column = -1;
            for (size_t c = 0; c < columns.size(); ++c)
                if (columns[c].name == name)
                    column = int(c);
            if (column >= 0 && slotOfColumn[size_t(column)] < 0) {
                slotOfColumn[size_t(column)] = int(insertColumns_.size());
                insertColumns_.push_back(column);
            }
            slotOfField_.push_back(column < 0 ? -1 : slotOfColumn[size_t(column)]);
        }
        const int payDay = info.indexOf(u"HARAIBI");
        payDay_ = payDay < 0 ? -1 : slotOfColumn[size_t(payDay)];
        row_.resize(insertColumns_.size());
    }
    const std::vector<int>& insertColumns() const { return insertColumns_; }
    // The slot of a column in row(), -1 when the file has no field for it.
    int slotOf(int column) const
    {
        const auto it = std::find(insertColumns_.begin(), insertColumns_.end(), column);
        return it == insertColumns_.end() ? -1 : int(it - insertColumns_.begin());
    }
    bool next()
    {
        CsvFault fault;
        if (!records_.next(fields_, &fault)) {
            if (!fault.reason.isEmpty())
                bench_support::fail("restore", qPrintable(fault.reason));
            return false;
        }
        if (fields_.size() != slotOfField_.size())
            bench_support::fail("restore", "a record of another length");
        std::fill(row_.begin(), row_.end(), QVariant());
        for (size_t i = 0; i < fields_.size(); ++i) {
            const int slot = slotOfField_[i];
            if (slot < 0)
                continue;
            const int column = insertColumns_[size_t(slot)];
            QVariant v;
            QString reason;
            if (!readValue(info_.columns[size_t(column)], fields_[i], &v, &reason))
                bench_support::fail("restore", qPrintable(reason));
            if (slot == payDay_ && db::typeOf(v) == QMetaType::Int)
                v = shell::codes::PayDayKey(*static_cast<const int*>(v.constData()));
            db::checkStorable(info_, column, v);
            row_[size_t(slot)] = std::move(v);
        }
        return true;
    }
    const std::vector<QVariant>& row() const { return row_; }

private:
    CsvRecords records_;
    const db::TableInfo& info_;
    std::vector<int> insertColumns_, slotOfField_;
    int payDay_ = -1;
    std::vector<CsvRecords::Field> fields_;
    std::vector<QVariant> row_;
};

// A unique index of a table as the check compares its values: the index's
// columns, whether each compares texts without regard to case, and the keys
// met so far in the table's file.
struct BareKey {
    std::vector<int> columns;
    std::vector<bool> noCase;
    QHash<QString, int> seen;
};

// The table's unique indexes of plain columns, read as the check reads them.
std::vector<BareKey> bareKeys(sqlite3* h, const db::TableInfo& info)
{
    using bench_support::BareStatement;
    QStringList names;
    BareStatement list(h, "SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1");
    for (list.bind(1, info.name); list.next();)
        names << list.storedText(0);
    std::vector<BareKey> keys;
    BareStatement columns(h, "SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
    for (const QString& name : names) {
        BareKey key;
        bool usable = true;
        for (columns.bind(1, name); columns.next();) {
            const int column = columns.isNull(0) ? -1 : info.indexOf(columns.storedText(0));
            usable = usable && column >= 0;  // an expression is not compared
            key.columns.push_back(column);
            key.noCase.push_back(columns.storedText(1).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0);
        }
        if (usable && !key.columns.empty())
            keys.push_back(std::move(key));
    }
    return keys;
}

// A block of a table's lines read back as the restore reads them (the
// header before the first block's lines), each record's unique keys
// compared with those of the records before.
void checkBlock(const QByteArray& block, bool first, const db::TableInfo& info, std::vector<BareKey>& keys)
{
    const QByteArray bytes = first ? block : csvHeader(info) + block;
    QString text;
    for (BareRecords check(bytes, info); check.next();) {
        for (BareKey& key : keys) {
            text.clear();
            bool keyed = true;
            for (size_t i = 0; keyed && i < key.columns.size(); ++i) {
                const int slot = check.slotOf(key.columns[i]);
                const QVariant v = slot < 0 ? QVariant() : check.row()[size_t(slot)];
                switch (db::typeOf(v)) {
                case QMetaType::UnknownType: keyed = false; break;  // Null is never a duplicate
                case QMetaType::Int:
                case QMetaType::LongLong: text += u'i' + QString::number(v.toLongLong()); break;
                case QMetaType::Double: {
                    const double x = v.toDouble();
                    text += x == std::trunc(x) && std::fabs(x) < 9.0e15 ? u'i' + QString::number(qint64(x))
                                                                        : u'd' + QString::number(x, 'g', 17);
                    break;
                }
                case QMetaType::QDate: text += u't' + v.toDate().toString(Qt::ISODate); break;
                default: {
                    // NOCASE folds the ASCII letters only.
                    QString t = v.toString();
                    if (key.noCase[i])
                        for (QChar& c : t)
                            if (c >= u'a' && c <= u'z')
                                c = QChar(c.unicode() - 32);
                    text += u't' + t;
                }
                }
                text += QChar(0x1F);
            }
            if (keyed && !key.seen.contains(text))
                key.seen.insert(text, int(key.seen.size()));
            else if (keyed)
                bench_support::fail("backup", "a unique key twice");
        }
    }
}

// The backup without the layer: the same copy, statements, values, lines,
// check of every block as the restore reads it, and record.
void bareBackup(Setup& s, sqlite3* source)
{
    workfile::removeLeftovers(s.bareFolder);
    workfile::removeLeftovers(QDir::tempPath());
    QByteArray snapshot = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("DATA.MDB.XXXXXX")));
    ::close(::mkstemp(snapshot.data()));
    sqlite3* h = openBareFile(QFile::decodeName(snapshot));
    sqlite3_exec(h, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(source, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(h, "main", source, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);

    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<QByteArray> parts;
    BackupRun run{false, QDateTime::currentDateTime(), {}};
    for (qsizetype i = 0; i < s.bareFiles.size(); ++i) {
        const TableFile& f = s.bareFiles[i];
        const db::TableInfo& info = *s.layouts[size_t(i)];
        std::vector<BareKey> keys = bareKeys(h, info);
        QByteArray name = QFile::encodeName(f.path + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(name.data());
        ::fchmod(fd, 0644);
        QCryptographicHash sum(QCryptographicHash::Sha1);
        qint64 size = 0;
        QByteArray out = csvHeader(info);
        bool first = true;
        const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(f.table, f.sortFields).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            bench_support::fail(sql.constData(), sqlite3_errmsg(h));
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            CsvLine line(out);
            for (int c = 0; c < n; ++c) {
                const db::TableColumn& col = info.columns[size_t(c)];
                const int type = sqlite3_column_type(st, c);
                switch (col.kind) {
                case db::ColumnKind::Integer:
                case db::ColumnKind::Real:
                    if (type == SQLITE_FLOAT)
                        line.real(sqlite3_column_double(st, c));
                    else
                        line.integer(sqlite3_column_int64(st, c));
                    break;
                case db::ColumnKind::Date:
                    line.date(type == SQLITE_NULL ? QDate()
                                                  : QDate::fromString(QLatin1String(reinterpret_cast<const char*>(
                                                                          sqlite3_column_text(st, c))),
                                                                      Qt::ISODate));
                    break;
                default: {
                    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                           sqlite3_column_bytes(st, c));
                    line.text(db::NzText(text));
                }
                }
            }
            line.end();
            if (out.size() >= (1 << 20)) {
                checkBlock(out, first, info, keys);
                first = false;
                sum.addData(out);
                size += out.size();
                writeAll(fd, out);
                out.clear();
            }
        }
        sqlite3_finalize(st);
        checkBlock(out, first, info, keys);
        sum.addData(out);
        size += out.size();
        writeAll(fd, out);
        ::fsync(fd);
        ::close(fd);
        parts.push_back(name);
        run.files.append({f.fileName, size, sum.result().toHex()});
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ::unlink(snapshot.constData());
    const auto writeRecord = [&](const QList<BackupRun>& runs) {
        const QString record = QDir(s.bareFolder).filePath(kBackupRecordName);
        QByteArray name = QFile::encodeName(record + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(name.data());
        writeAll(fd, recordText(runs));
        ::fsync(fd);
        ::close(fd);
        std::rename(name.constData(), QFile::encodeName(record).constData());
    };
    writeRecord({run});
    for (qsizetype i = 0; i < s.bareFiles.size(); ++i)
        std::rename(parts[size_t(i)].constData(), QFile::encodeName(s.bareFiles[i].path).constData());
    run.finished = true;
    writeRecord({run});
}

void BM_Backup_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        const BackupResult r = BackupTables(s.layerFiles);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
        endUserAction();
    }
}
BENCHMARK(BM_Backup_Layer)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

void BM_Backup_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3* h = openBareFile(s.database);
    for (auto _ : state) {
        bareBackup(s, h);
        endUserAction();
    }
    bench_support::closeBare(h);
}
BENCHMARK(BM_Backup_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

// Another computer saving while the backup runs: one small save after
// another on a connection of its own, which may wait for the backup's read
// as long as it likes. What it meets is the longest of those saves; the
// program's own saves give up after busyTimeoutMs() (5 s).
void BM_SaveDuringBackup(benchmark::State& state)
{
    Setup& s = setup();
    double longest = 0, saves = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<qint64> worst{0};
        std::atomic<int> count{0};
        std::thread other([&] {
            sqlite3* h = openBareFile(s.database);
            sqlite3_busy_timeout(h, 600000);
            while (!stop) {
                QElapsedTimer t;
                t.start();
                sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE KOJI_MST SET KOJINM = KOJINM WHERE rowid = 1; COMMIT;",
                             nullptr, nullptr, nullptr);
                worst = std::max<qint64>(worst, t.elapsed());
                ++count;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sqlite3_close(h);
        });
        const BackupResult r = BackupTables(s.layerFiles);
        stop = true;
        other.join();
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
        longest = std::max(longest, double(worst));
        saves += count;
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
    }
    state.counters["longest_save_ms"] = longest;
    state.counters["saves"] = benchmark::Counter(saves, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveDuringBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole of the backup's read of the database: its page copy, under
// the read lock.
void BM_BackupReadLock(benchmark::State& state)
{
    Setup& s = setup();
    const QString copy = QDir(s.dir.path()).filePath(QStringLiteral("COPY.MDB"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile(copy).open(QIODevice::WriteOnly);
        state.ResumeTiming();
        db::snapshotCopy(s.database, copy);
    }
    QFile::remove(copy);
}
BENCHMARK(BM_BackupReadLock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Restore_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        const RestoreResult r = RestoreTables({s.layerFiles[0]});
        if (!r.ok)
            state.SkipWithError(qPrintable(r.error + (r.refusals.isEmpty() ? QString() : r.refusals[0].text)));
        endUserAction();
    }
}
BENCHMARK(BM_Restore_Layer)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

void BM_Restore_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const db::TableInfo& info = *s.layouts[0];
    sqlite3* h = openBareFile(s.database);
    for (auto _ : state) {
        QFile file(s.seikCsv);
        if (!file.open(QIODevice::ReadOnly))
            bench_support::fail("restore", qPrintable(s.seikCsv));
        const QByteArray bytes = file.readAll();
        // The check pass, over the whole file before anything is written.
        for (BareRecords check(bytes, info); check.next();) {
        }
        BareRecords records(bytes, info);
        QStringList names, marks;
        for (int c : records.insertColumns()) {
            names << info.columns[size_t(c)].name;
            marks << QStringLiteral("?");
        }
        {
            bench_support::BareTransaction tx(h);
            bench_support::exec(h, "DELETE FROM SEIK_HYO");
            bench_support::BareStatement insert(
                h, QStringLiteral("INSERT INTO SEIK_HYO (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')));
            while (records.next()) {
                const std::vector<QVariant>& row = records.row();
                for (size_t i = 0; i < row.size(); ++i)
                    insert.bind(int(i) + 1, row[i]);
                insert.run();
            }
        }
        endUserAction();
    }
    bench_support::closeBare(h);
}
BENCHMARK(BM_Restore_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

// --- the old-year archive -------------------------------------------------------

// A folder of its own with a fresh copy of the generated database, made
// outside the timing before every run; the layer lets go of the file first.
class ArchiveFolder {
public:
    ArchiveFolder() : folder_(QDir(dir_.path()).absolutePath() + QDir::separator()) {}
    QString folder() const { return folder_; }
    QString database() const { return folder_ + QStringLiteral("DATA.MDB"); }
    void fresh(const QString& cached)
    {
        db::Workspace::Default().ReleaseFile(database());
        for (const QString& name : QDir(folder_).entryList(QDir::Files))
            QFile::remove(folder_ + name);
        if (!QFile::copy(cached, database()))
            bench_support::fail("copying", qPrintable(database()));
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
        db::Workspace::Default().RecheckFiles();
    }

private:
    QTemporaryDir dir_;
    QString folder_;
};

const int kArchiveYear = gendata::Options{}.firstYear;

QString cachedOffice()
{
    QString error;
    const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
    if (cached.isEmpty())
        bench_support::fail("generating", qPrintable(error));
    return cached;
}

void BM_Archive_Layer(benchmark::State& state)
{
    Setup& s = setup();
    const QString cached = cachedOffice();
    ArchiveFolder archive;
    for (auto _ : state) {
        state.PauseTiming();
        archive.fresh(cached);
        shell::shared().DataFolderPath = archive.folder();
        state.ResumeTiming();
        const ArchiveResult r = ArchiveYear(kArchiveYear);
        if (r.outcome != ArchiveOutcome::Done)
            state.SkipWithError(qPrintable(r.error));
        endUserAction();
        state.PauseTiming();
        shell::shared().DataFolderPath = QFileInfo(s.database).absolutePath() + QDir::separator();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Archive_Layer)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

// The archive file on a connection of its own, opened as the program opens it.
sqlite3* openArchive(const QString& path, int flags)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr) != SQLITE_OK)
        bench_support::fail(qPrintable(path), sqlite3_errmsg(h));
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, db::busyTimeoutMs());
    return h;
}

// A value bound as the program's archive binds what the layer's reader gives.
void bindArchived(bench_support::BareStatement& st, int i, const QVariant& v)
{
    switch (db::typeOf(v)) {
    case QMetaType::UnknownType: st.bindNull(i); break;
    case QMetaType::Int:
    case QMetaType::LongLong: st.bind(i, qint64(v.toLongLong())); break;
    case QMetaType::Double: st.bind(i, v.toDouble()); break;
    case QMetaType::QDate: st.bind(i, v.toDate().toString(Qt::ISODate).toLatin1()); break;
    default: st.bind(i, v.toString()); break;
    }
}

// The archive as the program runs it: the copy from one read snapshot,
// each copied row's fingerprint kept; in one write transaction the year's
// rows compared with those copied, the archive checked and counted, the
// rows deleted; the archive named, the compaction.
void bareArchive(const QString& folder, int year)
{
    using bench_support::BareStatement;
    const QString database = folder + QStringLiteral("DATA.MDB");
    sqlite3* h = bench_support::openBare(database);
    // As the program looks first for a killed run's compaction to finish:
    // its work file, or the free pages its deletion left.
    {
        BareStatement free(h, "SELECT freelist_count AS FREE FROM pragma_freelist_count()");
        if (QFileInfo::exists(db::compactWorkPath(folder, QStringLiteral("DATA.MDB"))) || !free.next()
            || free.integer64(0) > kCompactFreePages)
            bench_support::fail("archive", "a killed run's compaction is left to finish");
        free.reset();
    }
    const std::span<const ArchiveStep> steps = archiveSteps();
    std::vector<qint64> archived;
    std::vector<bench_support::BarePrint> copied(steps.size());
    QString name, part;
    {
        bench_support::BareSnapshot snapshot(h);
        // A killed run's unnamed archive is looked for before the year's projects.
        if (!QDir(folder).entryList({QStringLiteral("SV*_*.Mdb.part")}, QDir::Files).isEmpty())
            bench_support::fail("archive", "a killed run's archive is left");
        // The year's projects, held with their rowids as the editable recordset holds them.
        std::vector<std::vector<QVariant>> projects;
        {
            BareStatement st(h, "SELECT rowid, * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD");
            for (st.bind(1, year); st.next();) {
                std::vector<QVariant> row;
                for (int c = 0; c < sqlite3_column_count(st.get()); ++c)
                    row.push_back(st.value(
                        c, sqlite3_column_decltype(st.get(), c)
                               && QByteArray(sqlite3_column_decltype(st.get(), c)).toUpper().startsWith("DATE")));
                projects.push_back(std::move(row));
            }
        }
        if (projects.empty())
            bench_support::fail("archive", "the year has no projects");
        name = freeArchiveName(folder, year);
        part = folder + name + QStringLiteral(".part");
        sqlite3* arc = openArchive(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        bench_support::exec(arc, "BEGIN");
        BareStatement info(h, "SELECT name, type FROM pragma_table_info(?)");
        for (size_t i = 0; i < steps.size(); ++i) {
            const QString table = QString::fromLatin1(steps[i].table);
            QStringList columns, marks;
            std::vector<bool> dates;
            for (info.bind(1, table); info.next();) {
                columns << QStringLiteral("\"%1\" %2").arg(info.storedText(0), info.storedText(1));
                marks << QStringLiteral("?");
                dates.push_back(info.storedText(1).toUpper().startsWith(QLatin1String("DATE")));
            }
            bench_support::exec(arc, QStringLiteral("CREATE TABLE SV_%1 (%2)")
                                         .arg(table, columns.join(QStringLiteral(", ")))
                                         .toUtf8()
                                         .constData());
            BareStatement insert(arc, QStringLiteral("INSERT INTO SV_%1 VALUES (%2)").arg(table, marks.join(u',')));
            BareStatement rows(h, archiveReadSql(table));
            qint64 n = 0;
            for (rows.bind(1, year); rows.next(); ++n) {
                for (int c = 0; c < int(dates.size()); ++c)
                    bindArchived(insert, c + 1, rows.value(c, dates[size_t(c)]));
                insert.run();
                copied[i].addRow(rows);
            }
            archived.push_back(n);
        }
        bench_support::exec(arc, "COMMIT");
        sqlite3_close(arc);
    }
    db::adoptOwnerAndMode(part, database);
    {
        bench_support::BareTransaction tx(h);
        for (size_t i = 0; i < steps.size(); ++i) {
            BareStatement rows(h, archiveReadSql(QString::fromLatin1(steps[i].table)));
            bench_support::BarePrint now;
            now.addRows(rows.bind(1, year));
            if (!(now == copied[i]))
                bench_support::fail("archive", "the year changed since its copy");
        }
        db::checkDatabaseFile(part);
        {
            sqlite3* check = openArchive(part, SQLITE_OPEN_READWRITE);
            for (size_t i = 0; i < steps.size(); ++i) {
                const QString table = QString::fromLatin1(steps[i].table);
                BareStatement taken(h, archiveCountSql(table));
                BareStatement inArchive(check, QStringLiteral("SELECT count(*) FROM SV_%1").arg(table));
                if (!taken.bind(1, year).next() || !inArchive.next() || taken.integer64(0) != archived[i]
                    || inArchive.integer64(0) != archived[i])
                    bench_support::fail("archive", "the counts differ");
                taken.reset();
                inArchive.reset();
            }
            sqlite3_close(check);
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            BareStatement erase(h, archiveDeleteSql(QString::fromLatin1(steps[i].table)));
            erase.bind(1, year).run();
            if (sqlite3_changes(h) != archived[i])
                bench_support::fail("archive", "the deletion's count differs");
        }
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(folder + name).constData()) != 0)
        bench_support::fail("archive", "the archive could not be named");
    bench_support::closeBare(h);
    const db::CompactResult compacted = db::CompactDatabase(folder, QStringLiteral("DATA.MDB"));
    if (!compacted.ok)
        bench_support::fail("compacting", qPrintable(compacted.error));
}

void BM_Archive_Bare(benchmark::State& state)
{
    setup();
    const QString cached = cachedOffice();
    ArchiveFolder archive;
    for (auto _ : state) {
        state.PauseTiming();
        archive.fresh(cached);
        state.ResumeTiming();
        bareArchive(archive.folder(), kArchiveYear);
        endUserAction();
    }
}
BENCHMARK(BM_Archive_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench_support::side);

// --- the office of four times the size while another computer saves -------

using testing_support::kSaveEveryMs;
constexpr const char* kSaverArg = "--saver=";

// The engine's lock bytes: a write lock in them (the reserved or pending
// byte, or the shared range taken exclusively) keeps every save out.
constexpr off_t kLockBytes = 0x40000000;
constexpr off_t kLockBytesLength = 2 + 510;

// Whether another process holds a write lock on the file at path, the file
// opened again once another has been renamed over it.
struct HoldProbe {
    explicit HoldProbe(QByteArray path) : path_(std::move(path)) {}
    ~HoldProbe()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool held()
    {
        struct stat st {};
        if (::stat(path_.constData(), &st) == 0 && (fd_ < 0 || st.st_ino != ino_)) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = ::open(path_.constData(), O_RDONLY);
            ino_ = st.st_ino;
        }
        if (fd_ < 0)
            return false;
        struct flock l {};
        l.l_type = F_RDLCK;  // met only by write locks
        l.l_whence = SEEK_SET;
        l.l_start = kLockBytes;
        l.l_len = kLockBytesLength;
        return ::fcntl(fd_, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    }

private:
    QByteArray path_;
    int fd_ = -1;
    ino_t ino_ = 0;
};

// Another computer: a save every half second as a screen saves (the
// program's lock wait, run once more on a replaced file) until the stop
// file appears; a line per save, "saved <ms>" or "refused <ms>", then
// "held <ms>", the longest another process held the office meanwhile.
int saver(const QString& folder, const QString& stop)
{
    shell::shared().DataFolderPath = folder + QDir::separator();
    shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
    std::atomic<bool> done{false};
    qint64 longestHold = 0;
    std::thread probe([&] {
        HoldProbe office(QFile::encodeName(QDir(folder).filePath(QStringLiteral("DATA.MDB"))));
        QElapsedTimer clock;
        clock.start();
        qint64 since = -1;
        while (!done) {
            const bool held = office.held();
            if (held && since < 0)
                since = clock.elapsed();
            if (!held && since >= 0) {
                longestHold = std::max(longestHold, clock.elapsed() - since);
                since = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    testing_support::saveEveryHalfSecond(stop, [](qint64 ms, const std::exception* refused) {
        std::printf("%s %lld\n", refused ? "refused" : "saved", static_cast<long long>(ms));
        std::fflush(stdout);
        endUserAction();
    });
    done = true;
    probe.join();
    std::printf("held %lld\n", static_cast<long long>(longestHold));
    return 0;
}

// The step timed while the saver saves, from its first save on; the
// saver's figures become the benchmark's counters.
void whileAnotherComputerSaves(benchmark::State& state, const QString& office, const std::function<void()>& step)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString database = QDir(folder).filePath(QStringLiteral("DATA.MDB"));
    const QString stop = QDir(folder).filePath(QStringLiteral("stop"));
    const QString kept = shell::shared().DataFolderPath;
    for (auto _ : state) {
        state.PauseTiming();
        if (!QFile::copy(office, database))
            bench_support::fail("copying", qPrintable(database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = folder + QDir::separator();
        QProcess saver;
        saver.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSaverArg) + folder, stop});
        QStringList lines;
        const auto readLines = [&] {
            while (saver.canReadLine())
                lines << QString::fromUtf8(saver.readLine()).trimmed();
        };
        while (lines.isEmpty() && saver.waitForReadyRead(60000))
            readLines();
        state.ResumeTiming();
        step();
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kSaveEveryMs));
        QFile(stop).open(QIODevice::WriteOnly);
        saver.waitForFinished(120000);
        readLines();
        double saved = 0, refused = 0, longestWait = 0, longestHold = 0;
        for (const QString& line : lines) {
            const double ms = line.section(u' ', 1, 1).toDouble();
            if (line.startsWith(QStringLiteral("held ")))
                longestHold = ms;
            else
                longestWait = std::max(longestWait, ms);
            saved += line.startsWith(QStringLiteral("saved "));
            refused += line.startsWith(QStringLiteral("refused "));
        }
        state.counters["saves"] = saved;
        state.counters["refused"] = refused;
        state.counters["longest_wait_ms"] = longestWait;
        state.counters["longest_hold_ms"] = longestHold;
        db::Workspace::Default().ReleaseFile(database);
        shell::shared().DataFolderPath = kept;
        endUserAction();
        state.ResumeTiming();
    }
}

void BM_LargeOfficeArchive(benchmark::State& state)
{
    const QString office = bench_support::scaledOffice("maintenance_bench", 4);
    whileAnotherComputerSaves(state, office, [&] {
        QElapsedTimer clock;
        clock.start();
        qint64 toCompaction = -1;
        const ArchiveResult r = ArchiveYear(gendata::scaled(4).firstYear, [&](int, const QString& status) {
            if (toCompaction < 0 && status.startsWith(QStringLiteral("データベース最適化中")))
                toCompaction = clock.elapsed();
        });
        if (r.outcome != ArchiveOutcome::Done)
            state.SkipWithError(qPrintable(r.error));
        // The copy and the deletion; then the compaction.
        state.counters["to_compaction_ms"] = double(toCompaction);
    });
}
BENCHMARK(BM_LargeOfficeArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LargeOfficeIndexStep(benchmark::State& state)
{
    const QString office = bench_support::withEarlierIndexes("maintenance_bench", 4);
    whileAnotherComputerSaves(state, office, [&] {
        // Started again until done, as the program is: a save (of a program
        // that leaves no mark) that holds the file at the step's start leaves
        // it to the next.
        int starts = 1;
        for (;; ++starts) {
            const db::IndexUpgrade r = shell::UpgradeIndexes();
            if (r.outcome == db::IndexUpgrade::UpToDate || starts == 200)
                break;
            if (r.outcome == db::IndexUpgrade::LeftAsItWas)
                std::this_thread::sleep_for(std::chrono::milliseconds(kSaveEveryMs / 3));
        }
        state.counters["starts"] = starts;
    });
}
BENCHMARK(BM_LargeOfficeIndexStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LargeOfficeOptimize(benchmark::State& state)
{
    const QString office = bench_support::scaledOffice("maintenance_bench", 4);
    whileAnotherComputerSaves(state, office, [&] {
        QString error;
        if (!shell::OptimizeDatabase(shell::shared().DataFolderPath, &error))
            state.SkipWithError(qPrintable(error));
    });
}
BENCHMARK(BM_LargeOfficeOptimize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// SEIK_HYO.CSV of the office of four times the size, its table backup made
// once from a copy of its own.
QString largeOfficeInvoiceLines(const QString& office)
{
    static QTemporaryDir dir;
    const QString csv = QDir(dir.path()).filePath(QStringLiteral("SEIK_HYO.CSV"));
    if (QFileInfo::exists(csv))
        return csv;
    const QString database = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
    if (!QFile::copy(office, database))
        bench_support::fail("copying", qPrintable(database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    const QString kept = shell::shared().DataFolderPath;
    shell::shared().DataFolderPath = dir.path() + QDir::separator();
    const BackupTable& lines = backupTables()[0];
    const BackupResult r = BackupTables({{QString::fromLatin1(lines.table), csv, QString::fromLatin1(lines.fileName),
                                          QString::fromLatin1(lines.sortFields)}});
    endUserAction();
    db::Workspace::Default().ReleaseFile(database);
    QFile::remove(database);
    shell::shared().DataFolderPath = kept;
    if (!r.ok)
        bench_support::fail("the backup of SEIK_HYO", qPrintable(r.error));
    return csv;
}

void BM_LargeOfficeTableRestore(benchmark::State& state)
{
    const QString office = bench_support::scaledOffice("maintenance_bench", 4);
    const BackupTable& lines = backupTables()[0];
    const TableFile file{QString::fromLatin1(lines.table), largeOfficeInvoiceLines(office),
                         QString::fromLatin1(lines.fileName), QString::fromLatin1(lines.sortFields)};
    whileAnotherComputerSaves(state, office, [&] {
        const RestoreResult r = RestoreTables({file});
        if (!r.ok)
            state.SkipWithError(qPrintable(r.error + (r.refusals.isEmpty() ? QString() : r.refusals[0].text)));
    });
}
BENCHMARK(BM_LargeOfficeTableRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strncmp(argv[1], kSaverArg, std::strlen(kSaverArg)) == 0) {
        QCoreApplication app(argc, argv);
        return saver(QString::fromLocal8Bit(argv[1] + std::strlen(kSaverArg)), QString::fromLocal8Bit(argv[2]));
    }
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        // All three sync what they write and hold locks others wait for.
        bench_support::printWaitingRatio("Backup", ms, "BM_Backup_Layer", "BM_Backup_Bare", bench_support::kReportGoal);
        bench_support::printWaitingRatio("Restore", ms, "BM_Restore_Layer", "BM_Restore_Bare",
                                         bench_support::kReportGoal);
        bench_support::printWaitingRatio("年度データ退避・削除", ms, "BM_Archive_Layer", "BM_Archive_Bare",
                                         bench_support::kReportGoal);
    });
}
