// The table backup and restore on the generated database (500,000 invoice
// lines), each beside bare SQLite doing the same work:
//   backup of all 22 tables: the same page copy of the database into the
//   temporary folder, the same SELECT * ... ORDER BY on a connection to the
//   copy opened with the same flags, in one read transaction, the same lines
//   written under a temporary name with their checksums, synced, the same
//   record of the run written before the renames and after them;
//   restore of SEIK_HYO.CSV: the same file read by the same reader, the
//   table's rows deleted and appended by prepared INSERTs, in one
//   transaction (the program checks the whole file before it writes).
// Run pinned, with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5, and compare the medians: the backup is to stay
// within 1.5 times the bare work, the restore within 2 times.
#include "export/maintenance/backup_record.h"
#include "export/maintenance/table_backup.h"
#include "export/maintenance/table_csv.h"
#include "gendata.h"
#include "platform/db/connection.h"
#include "platform/text/workfile.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        sqlite3_close(h);
        for (qsizetype i = 0; r.ok && i < s.bareFiles.size(); ++i) {
            QFile a(s.bareFiles[i].path), b(s.layerFiles[i].path);
            if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
                std::fprintf(stderr, "maintenance_bench: the two sides wrote %s differently\n", qPrintable(s.bareFiles[i].fileName));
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

sqlite3* openBareFile(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, 5000);
    return h;
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0) std::abort();
        p += n;
        left -= n;
    }
}

// The backup without the layer: the same copy, statements, values, lines
// and record.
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
        QByteArray name = QFile::encodeName(f.path + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(name.data());
        ::fchmod(fd, 0644);
        QCryptographicHash sum(QCryptographicHash::Sha1);
        qint64 size = 0;
        QByteArray out = csvHeader(info);
        const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(f.table, f.sortFields).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            CsvLine line(out);
            for (int c = 0; c < n; ++c) {
                const db::TableColumn& col = info.columns[size_t(c)];
                const int type = sqlite3_column_type(st, c);
                switch (col.kind) {
                case db::ColumnKind::Integer:
                case db::ColumnKind::Real:
                    if (type == SQLITE_FLOAT) line.real(sqlite3_column_double(st, c));
                    else line.integer(sqlite3_column_int64(st, c));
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
                sum.addData(out);
                size += out.size();
                writeAll(fd, out);
                out.clear();
            }
        }
        sqlite3_finalize(st);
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

void BM_BackupLayer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        const BackupResult r = BackupTables(s.layerFiles);
        if (!r.ok) state.SkipWithError(r.error.toUtf8().constData());
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupBare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3* h = openBareFile(s.database);
    for (auto _ : state) bareBackup(s, h);
    sqlite3_close(h);
}
BENCHMARK(BM_BackupBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another computer saving while the backup runs: one small save after
// another on a connection of its own, which may wait for the backup's read
// as long as it likes. What it meets is the longest of those saves; the
// program's own saves give up after BusyTimeoutMs() (5 s).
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
                sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE KOJI_MST SET KOJINM = KOJINM WHERE rowid = 1; COMMIT;", nullptr, nullptr, nullptr);
                worst = std::max<qint64>(worst, t.elapsed());
                ++count;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sqlite3_close(h);
        });
        const BackupResult r = BackupTables(s.layerFiles);
        stop = true;
        other.join();
        if (!r.ok) state.SkipWithError(r.error.toUtf8().constData());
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
        db::SnapshotCopy(s.database, copy);
    }
    QFile::remove(copy);
}
BENCHMARK(BM_BackupReadLock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreLayer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        const RestoreResult r = RestoreTables({s.layerFiles[0]});
        if (!r.ok) state.SkipWithError(qPrintable(r.error + (r.refusals.isEmpty() ? QString() : r.refusals[0].text)));
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The restore without the layer: one read of the file by the same reader,
// the same values bound to prepared INSERTs.
void BM_RestoreBare(benchmark::State& state)
{
    Setup& s = setup();
    const db::TableInfo& info = *s.layouts[0];
    sqlite3* h = openBareFile(s.database);
    for (auto _ : state) {
        QFile file(s.seikCsv);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        CsvRecords records(bytes);
        std::vector<CsvRecords::Field> fields;
        CsvFault fault;
        records.next(fields, &fault);
        QStringList names, marks;
        std::vector<int> columnOf;
        for (const CsvRecords::Field& f : fields) {
            columnOf.push_back(info.indexOf(shownValue(f)));
            names << shownValue(f);
            marks << QStringLiteral("?");
        }
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "DELETE FROM SEIK_HYO", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            h, QStringLiteral("INSERT INTO SEIK_HYO (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')).toUtf8().constData(),
            -1, &st, nullptr);
        std::vector<QByteArray> texts(fields.size());
        while (records.next(fields, &fault)) {
            for (size_t i = 0; i < fields.size(); ++i) {
                QVariant v;
                QString why;
                readValue(info.columns[size_t(columnOf[i])], fields[i], &v, &why);
                const int at = int(i) + 1;
                switch (db::typeOf(v)) {
                case QMetaType::UnknownType: sqlite3_bind_null(st, at); break;
                case QMetaType::Int:
                case QMetaType::LongLong: sqlite3_bind_int64(st, at, v.toLongLong()); break;
                case QMetaType::Double: sqlite3_bind_double(st, at, v.toDouble()); break;
                case QMetaType::QDate:
                    texts[i] = v.toDate().toString(Qt::ISODate).toLatin1();
                    sqlite3_bind_text(st, at, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
                    break;
                default:
                    texts[i] = v.toString().toUtf8();
                    sqlite3_bind_text(st, at, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
}
BENCHMARK(BM_RestoreBare)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
