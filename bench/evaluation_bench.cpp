// The evaluation data of the generated office (5,000 projects over ten
// years with their sites, customers and employees): the build of the business year with the most
// projects, and the editor's save of that year's rows, each through the
// program's layer beside bare SQLite doing the same work. The build runs
// the same statements on a connection with the layer's flags in one
// immediate transaction, reads the rows back as the layer's reader gives
// them (dates as dates) and writes KEISIN.TXT with the same record-line
// functions into a file that takes its name after the commit. The save is
// a DELETE and one prepared INSERT per row in one transaction. Run
// interleaved with repetitions; the median ratios are printed at the end
// (targets: build 2, save 1.5). The history of every work type of that
// year is timed on its own.
#include "evaluation/construction_history.h"
#include "evaluation/evaluation_table.h"
#include "gendata.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "shell/shared.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace evaluation;

namespace {

// Lets the layer give up its read snapshot, as it does between two user
// actions, so neither side waits on the other's locks.
void endUserAction() { QCoreApplication::processEvents(); }

struct Setup {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;
    int year = 0;
    std::vector<KeisinValues> rows;   // the year's rows as the editor saves them

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "evaluation_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        // The build writes: a copy of its own.
        const QString path = file("DATA.MDB");
        QFile::copy(cached, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            fail();
        sqlite3_extended_result_codes(bare, 1);
        sqlite3_busy_timeout(bare, 5000);
        exec("PRAGMA foreign_keys = OFF");
        sqlite3_stmt* st = prepare(QStringLiteral(
            "SELECT NENDO FROM KOJI_MST WHERE BUCD < 90 GROUP BY NENDO ORDER BY count(*) DESC, NENDO LIMIT 1"));
        if (sqlite3_step(st) == SQLITE_ROW)
            year = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        const int built = BuildEvaluationTable(year, file("KEISIN.TXT"));
        rows = LoadEvaluationRows();
        endUserAction();
        std::printf("busiest year %d: %d rows\n", year, built);
    }
    ~Setup() { sqlite3_close_v2(bare); }

    QString file(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    [[noreturn]] void fail() const
    {
        std::fprintf(stderr, "evaluation_bench: %s\n", sqlite3_errmsg(bare));
        std::exit(1);
    }
    void exec(const char* sql) const
    {
        if (sqlite3_exec(bare, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt* prepare(const QString& sql) const
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(bare, utf8.constData(), -1, &st, nullptr) != SQLITE_OK)
            fail();
        return st;
    }
    void step(sqlite3_stmt* st) const
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            fail();
        sqlite3_reset(st);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// A column as the layer's reader gives it: Null, a number, a text, a date.
QVariant columnValue(sqlite3_stmt* st, int i, bool date)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        if (date)
            return QDate::fromString(QLatin1StringView(t, n), Qt::ISODate);
        return QString::fromUtf8(t, n);
    }
    }
}

void bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(st, i);
        break;
    case QMetaType::QString: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    default:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    }
}

// --- the build ---------------------------------------------------------

void BM_Build_Layer(benchmark::State& state)
{
    Setup& s = setup();
    int rows = 0;
    for (auto _ : state) {
        rows = BuildEvaluationTable(s.year, s.file("KEISIN.TXT"));
        endUserAction();
    }
    state.counters["rows"] = rows;
}

void BM_Build_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* erase = s.prepare(buildDeleteSql());
    sqlite3_stmt* fill = s.prepare(buildInsertSql());
    sqlite3_stmt* read = s.prepare(keisinSelectSql());
    int rows = 0;
    for (auto _ : state) {
        text::CsvFile file(s.file("KEISIN_bare.TXT"));
        file.open();
        s.exec("BEGIN IMMEDIATE");
        s.step(erase);
        sqlite3_bind_int(fill, 1, s.year);
        s.step(fill);
        rows = sqlite3_changes(s.bare);
        text::CsvWriter& out = file.writer();
        writeKeisinCaptions(out);
        KeisinValues values;
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int i = 0; i < kKeisinFields; ++i)
                values[size_t(i)] = columnValue(read, i, i == Field::STARTYM || i == Field::ENDYM);
            writeKeisinRow(out, values);
        }
        sqlite3_reset(read);
        out.flush();
        s.exec("COMMIT");
        file.commit();
    }
    sqlite3_finalize(erase);
    sqlite3_finalize(fill);
    sqlite3_finalize(read);
    state.counters["rows"] = rows;
}

// --- the editor's save -------------------------------------------------

void BM_EditorSave_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        SaveEvaluationRows(s.rows);
        endUserAction();
    }
    state.counters["rows"] = double(s.rows.size());
}

void BM_EditorSave_Bare(benchmark::State& state)
{
    Setup& s = setup();
    QStringList names, marks;
    for (const char* f : keisinFields()) {
        names << QString::fromLatin1(f);
        marks << QStringLiteral("?");
    }
    sqlite3_stmt* erase = s.prepare(buildDeleteSql());
    sqlite3_stmt* insert = s.prepare(
        QStringLiteral("INSERT INTO KEIS_HYO (%1) VALUES (%2)").arg(names.join(u", "), marks.join(u", ")));
    for (auto _ : state) {
        s.exec("BEGIN IMMEDIATE");
        s.step(erase);
        for (const KeisinValues& row : s.rows) {
            for (int i = 0; i < kKeisinFields; ++i)
                bindValue(insert, i + 1, row[size_t(i)]);
            s.step(insert);
        }
        s.exec("COMMIT");
    }
    sqlite3_finalize(erase);
    sqlite3_finalize(insert);
    state.counters["rows"] = double(s.rows.size());
}

// --- the construction history ------------------------------------------

// Every work type of the built year read in the default order and laid out
// as the preview shows it.
void BM_History(benchmark::State& state)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        vp.setPreview(true);
        pages = WriteConstructionHistory(vp, ReadHistoryRows(0, defaultSortRanks())).pages;
        endUserAction();
    }
    state.counters["pages"] = pages;
}

BENCHMARK(BM_Build_Layer)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Build_Bare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EditorSave_Layer)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EditorSave_Bare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_History)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("Build", ms, "BM_Build_Layer", "BM_Build_Bare", 2.0);
        bench_support::printRatio("EditorSave", ms, "BM_EditorSave_Layer", "BM_EditorSave_Bare", 1.5);
        if (const auto h = ms.find("BM_History"); h != ms.end())
            std::printf("History: %.2f ms\n", h->second);
    });
}
