// The yearly project list on a generated database with 800 projects in one
// fiscal year: the year's list read (the store function, and into the
// screen's grid), the rows' check, and the save that replaces the year,
// each beside bare SQLite doing the same SQL: the same query and the same
// seven name lookups per row in one read snapshot, and the same delete and
// 800 inserts in one transaction. Bounds: the grid load under 100 ms, the
// check and save together under 300 ms. Ratios and bounds print at the end.
#include "gendata.h"
#include "projects/yearly_list.h"
#include "projects/yearly_list_store.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kYear = 2019;

gendata::Options options()
{
    gendata::Options o;
    o.projects = 8000;   // 800 a year over the ten years
    o.lines = 20000;
    return o;
}

struct Setup {
    QTemporaryDir dir;
    QString path;
    sqlite3* bare = nullptr;
    projects::YearListRows rows;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), options(), &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "projects_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        shell::shared().DataPathFromSettings = true;   // screens keep this folder
        sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(bare, 5000);
        rows = projects::LoadYearList({kYear, {}});
        if (rows.size() != 800) {
            std::fprintf(stderr, "projects_bench: %zu projects in %d\n", rows.size(), kYear);
            std::exit(1);
        }
    }
    ~Setup() { sqlite3_close_v2(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(setup().bare, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "projects_bench: %s\n", sqlite3_errmsg(setup().bare));
        std::exit(1);
    }
    return st;
}

void exec(const char* sql) { sqlite3_exec(setup().bare, sql, nullptr, nullptr, nullptr); }

QString columnText(sqlite3_stmt* st, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? QString::fromUtf8(t).trimmed() : QString();
}

QString lookup(sqlite3_stmt* st, const QVariant& key)
{
    sqlite3_reset(st);
    if (key.typeId() == QMetaType::QString) {
        const QByteArray k = key.toString().toUtf8();
        sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(st, 1, key.toLongLong());
    }
    return sqlite3_step(st) == SQLITE_ROW ? columnText(st, 0) : QString();
}

void BM_LoadYear_Layer(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        projects::YearListRows rows = projects::LoadYearList({kYear, {}});
        benchmark::DoNotOptimize(rows);
        QCoreApplication::processEvents();   // one snapshot per user action, as on screen
    }
}

void BM_LoadYear_Bare(benchmark::State& state)
{
    setup();
    sqlite3_stmt* list = prepare("SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD");
    sqlite3_stmt* names[] = {prepare("SELECT BUNM FROM BUME_MST WHERE BUCD = ?"),
                             prepare("SELECT KEINM FROM KKUB_MST WHERE KEIKB = ?"),
                             prepare("SELECT KKYANM FROM KKYA_MST WHERE KKYACD = ?"),
                             prepare("SELECT SYAINM FROM SYAI_MST WHERE SYAICD = ?"),
                             prepare("SELECT BASYONM FROM BASY_MST WHERE BASYOCD = ?"),
                             prepare("SELECT UKENM FROM UKKB_MST WHERE UKEKB = ?")};
    for (auto _ : state) {
        exec("BEGIN");
        sqlite3_reset(list);
        sqlite3_bind_int(list, 1, kYear);
        std::vector<QStringList> rows;
        const int n = sqlite3_column_count(list);
        while (sqlite3_step(list) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < n; ++i)
                r << columnText(list, i);
            r << lookup(names[0], sqlite3_column_int64(list, 6)) << lookup(names[1], sqlite3_column_int64(list, 9))
              << lookup(names[2], columnText(list, 15)) << lookup(names[3], columnText(list, 18))
              << lookup(names[4], sqlite3_column_int64(list, 7)) << lookup(names[5], sqlite3_column_int64(list, 10))
              << lookup(names[3], columnText(list, 19));
            rows.push_back(std::move(r));
        }
        exec("COMMIT");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(list);
    for (sqlite3_stmt* st : names)
        sqlite3_finalize(st);
}

// The list into the screen's grid, names, striping and numbering included.
void BM_LoadYearIntoGrid(benchmark::State& state)
{
    setup();
    projects::KJM0010 screen;
    for (auto _ : state) {
        screen.showList({kYear, {}});
        QCoreApplication::processEvents();
    }
}

void BM_CheckYear_Layer(benchmark::State& state)
{
    const Setup& s = setup();
    for (auto _ : state) {
        auto refusal = projects::CheckYearList({kYear, {}}, s.rows);
        if (refusal)
            state.SkipWithError("the generated rows were refused");
        QCoreApplication::processEvents();
    }
}

void BM_SaveYear_Layer(benchmark::State& state)
{
    const Setup& s = setup();
    for (auto _ : state)
        projects::SaveYearList({kYear, {}}, s.rows);
}

void BM_SaveYear_Bare(benchmark::State& state)
{
    setup();
    // The rows as the layer stores them, read once from its own save.
    std::vector<std::vector<QVariant>> rows;
    {
        sqlite3_stmt* st = prepare("SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD");
        sqlite3_bind_int(st, 1, kYear);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: r.emplace_back(); break;
                case SQLITE_INTEGER: r.emplace_back(qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: r.emplace_back(sqlite3_column_double(st, i)); break;
                default: r.emplace_back(columnText(st, i)); break;
                }
            }
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
    }
    sqlite3_stmt* del = prepare("DELETE FROM KOJI_MST WHERE NENDO = ?");
    sqlite3_stmt* ins = prepare("INSERT INTO KOJI_MST VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto _ : state) {
        exec("BEGIN");
        sqlite3_reset(del);
        sqlite3_bind_int(del, 1, kYear);
        sqlite3_step(del);
        for (const auto& r : rows) {
            sqlite3_reset(ins);
            for (int i = 0; i < int(r.size()); ++i) {
                const QVariant& v = r[size_t(i)];
                if (v.isNull())
                    sqlite3_bind_null(ins, i + 1);
                else if (v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(ins, i + 1, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(ins, i + 1, v.toDouble());
                else {
                    const QByteArray t = v.toString().toUtf8();
                    sqlite3_bind_text(ins, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(ins);
        }
        exec("COMMIT");
    }
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
}

#define PROJECTS_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
PROJECTS_BENCH(BM_LoadYear_Layer);
PROJECTS_BENCH(BM_LoadYear_Bare);
PROJECTS_BENCH(BM_LoadYearIntoGrid);
PROJECTS_BENCH(BM_CheckYear_Layer);
PROJECTS_BENCH(BM_SaveYear_Layer);
PROJECTS_BENCH(BM_SaveYear_Bare);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred &&
                r.iterations > 0)
                ms_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations) * 1e3;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* name : {"LoadYear", "SaveYear"}) {
            const std::string base = std::string("BM_") + name;
            if (ms_.count(base + "_Layer") && ms_.count(base + "_Bare"))
                std::printf("%-9s layer %7.1f ms   bare %7.1f ms   ratio %.2f\n", name, ms_[base + "_Layer"],
                            ms_[base + "_Bare"], ms_[base + "_Layer"] / ms_[base + "_Bare"]);
        }
        if (ms_.count("BM_LoadYearIntoGrid"))
            std::printf("load into the grid %7.1f ms (bound 100 ms: %s)\n", ms_["BM_LoadYearIntoGrid"],
                        ms_["BM_LoadYearIntoGrid"] < 100 ? "met" : "MISSED");
        if (ms_.count("BM_CheckYear_Layer") && ms_.count("BM_SaveYear_Layer")) {
            const double save = ms_["BM_CheckYear_Layer"] + ms_["BM_SaveYear_Layer"];
            std::printf("check and save of 800 rows %7.1f ms (bound 300 ms: %s)\n", save, save < 300 ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
