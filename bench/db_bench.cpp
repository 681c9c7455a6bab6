// The access layer beside bare SQLite on the same generated database:
// (a) a slip of 300 invoice lines appended in one workspace transaction,
// (b) one vendor's month of KINGAKU summed row by row, (c) a single name
// lookup, and (d) a report loop over a month's lines with a name lookup per
// line. The ratios are printed at the end; for (a) and (b) the layer is
// meant to stay within 1.3 times bare SQLite. The layer's reads share one
// read snapshot between calls, which the bare reads here do not, so its
// lookups come out faster than bare single statements.
#include "gendata.h"
#include "shell/database.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QDate kSlipMonth(2031, 1, 1);   // beyond the generated years: the slip starts empty
constexpr int kSlipVendor = 9999;
constexpr int kSlipPayDay = 99;
constexpr int kSlipLines = 300;
const QDate kMonth(2019, 11, 1);

struct Setup {
    QTemporaryDir dir;
    QString path;
    sqlite3* bare = nullptr;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "db_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(bare, 5000);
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
        std::fprintf(stderr, "db_bench: %s\n", sqlite3_errmsg(setup().bare));
        std::exit(1);
    }
    return st;
}

void bindText(sqlite3_stmt* st, int i, const QByteArray& t) { sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

// One line as the slip screen writes it.
struct Line {
    int gyono;
    double kojicd, suryo, tanka, kingaku, tax;
    QString naiyo, tani;
};

Line line(int i)
{
    const double suryo = 1 + i % 50, tanka = 1000.0 * (1 + i % 30);
    return {i + 1, 2019000.0 + 1 + i % 400, suryo, tanka, suryo * tanka, std::floor(suryo * tanka * 10 / 100),
            QStringLiteral("鉄筋工事　%1階").arg(i % 9 + 1), QStringLiteral("式")};
}

void BM_AppendSlip_Layer(benchmark::State& state)
{
    setup();
    const db::Params key{kSlipMonth, kSlipVendor, kSlipPayDay};
    for (auto _ : state) {
        shell::BeginTrans();
        shell::ExecuteSql("DELETE FROM SEIK_HYO WHERE YMD = ? AND GYOSCD = ? AND HARAIBI = ?", key);
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, "SELECT * FROM SEIK_HYO WHERE YMD = ? AND GYOSCD = ? AND HARAIBI = ?", 3, key);
        for (int i = 0; i < kSlipLines; ++i) {
            const Line l = line(i);
            rs.AddNew();
            rs["YMD"] = kSlipMonth;
            rs["GYOSCD"] = kSlipVendor;
            rs["HARAIBI"] = kSlipPayDay;
            rs["GYONO"] = l.gyono;
            rs["KOJICD"] = l.kojicd;
            rs["NAIYO"] = l.naiyo;
            rs["ZAIMCD"] = 3;
            rs["Suryo"] = l.suryo;
            rs["TANI"] = l.tani;
            rs["TANKA"] = l.tanka;
            rs["KINGAKU"] = l.kingaku;
            rs["Tax"] = l.tax;
            rs["MITUCD"] = 0;
            rs["TATEKAE"] = 0.0;
            rs["YOSANCD"] = 0;
            rs["KAZEI"] = 0;
            rs.Update();
        }
        rs.Close();
        d.Close();
        shell::CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_AppendSlip_Bare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    sqlite3_stmt* del = prepare("DELETE FROM SEIK_HYO WHERE YMD = ? AND GYOSCD = ? AND HARAIBI = ?");
    sqlite3_stmt* ins = prepare(
        "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax, "
        "MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QByteArray month = kSlipMonth.toString(Qt::ISODate).toLatin1();
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindText(del, 1, month);
        sqlite3_bind_int(del, 2, kSlipVendor);
        sqlite3_bind_int(del, 3, kSlipPayDay);
        sqlite3_step(del);
        sqlite3_reset(del);
        for (int i = 0; i < kSlipLines; ++i) {
            const Line l = line(i);
            bindText(ins, 1, month);
            sqlite3_bind_int(ins, 2, kSlipVendor);
            sqlite3_bind_int(ins, 3, kSlipPayDay);
            sqlite3_bind_int(ins, 4, l.gyono);
            sqlite3_bind_double(ins, 5, l.kojicd);
            bindText(ins, 6, l.naiyo.toUtf8());
            sqlite3_bind_int(ins, 7, 3);
            sqlite3_bind_double(ins, 8, l.suryo);
            bindText(ins, 9, l.tani.toUtf8());
            sqlite3_bind_double(ins, 10, l.tanka);
            sqlite3_bind_double(ins, 11, l.kingaku);
            sqlite3_bind_double(ins, 12, l.tax);
            sqlite3_bind_int(ins, 13, 0);
            sqlite3_bind_double(ins, 14, 0);
            sqlite3_bind_int(ins, 15, 0);
            sqlite3_bind_int(ins, 16, 0);
            if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(ins);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_MonthTotal_Layer(benchmark::State& state)
{
    setup();
    const db::Params params{gendata::busiestVendor(), kMonth, kMonth.addMonths(1)};
    double total = 0;
    for (auto _ : state) {
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, "SELECT KINGAKU FROM SEIK_HYO WHERE GYOSCD = ? AND YMD >= ? AND YMD < ?", 1, params);
        total = 0;
        for (; !rs.Eof(); rs.MoveNext()) total += db::NzValue(rs["KINGAKU"]).toDouble();
        benchmark::DoNotOptimize(total);
    }
    state.counters["total"] = total;
}

void BM_MonthTotal_Bare(benchmark::State& state)
{
    sqlite3_stmt* st = prepare("SELECT KINGAKU FROM SEIK_HYO WHERE GYOSCD = ? AND YMD >= ? AND YMD < ?");
    const QByteArray from = kMonth.toString(Qt::ISODate).toLatin1();
    const QByteArray to = kMonth.addMonths(1).toString(Qt::ISODate).toLatin1();
    double total = 0;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, gendata::busiestVendor());
        bindText(st, 2, from);
        bindText(st, 3, to);
        total = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_type(st, 0) != SQLITE_NULL) total += sqlite3_column_double(st, 0);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(st);
    state.counters["total"] = total;
}

// The same, with the bare connection in one read transaction throughout, as
// the layer's shared read snapshot is: what the layer itself adds.
void BM_MonthTotal_BareSnapshot(benchmark::State& state)
{
    sqlite3_exec(setup().bare, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    BM_MonthTotal_Bare(state);
    sqlite3_exec(setup().bare, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_NameLookup_Layer(benchmark::State& state)
{
    setup();
    int code = 0;
    for (auto _ : state) {
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, "SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?", 1, {1 + code++ % 800});
        QString name = rs.Eof() ? QString() : db::NzText(rs["GYOSNM"]);
        benchmark::DoNotOptimize(name);
    }
}

void BM_NameLookup_Bare(benchmark::State& state)
{
    sqlite3_stmt* st = prepare("SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?");
    int code = 0;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, 1 + code++ % 800);
        QString name;
        if (sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                     sqlite3_column_bytes(st, 0)).trimmed();
        sqlite3_reset(st);
        benchmark::DoNotOptimize(name);
    }
    sqlite3_finalize(st);
}

// A report loop: one month's lines, each with its vendor's name looked up.
void BM_ReportLoop_Layer(benchmark::State& state)
{
    setup();
    int lines = 0;
    for (auto _ : state) {
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, "SELECT GYOSCD, KINGAKU FROM SEIK_HYO WHERE YMD >= ? AND YMD < ?", 1,
                             {kMonth, kMonth.addMonths(1)});
        lines = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++lines) {
            db::Database ld;
            db::Recordset name;
            shell::OpenDataQuery(ld, name, "SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?", 1, {rs["GYOSCD"].value()});
            QString text = name.Eof() ? QString() : db::NzText(name["GYOSNM"]);
            benchmark::DoNotOptimize(text);
        }
    }
    state.counters["lines"] = lines;
}

void BM_ReportLoop_Bare(benchmark::State& state)
{
    sqlite3_stmt* outer = prepare("SELECT GYOSCD, KINGAKU FROM SEIK_HYO WHERE YMD >= ? AND YMD < ?");
    sqlite3_stmt* st = prepare("SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?");
    const QByteArray from = kMonth.toString(Qt::ISODate).toLatin1();
    const QByteArray to = kMonth.addMonths(1).toString(Qt::ISODate).toLatin1();
    int lines = 0;
    for (auto _ : state) {
        bindText(outer, 1, from);
        bindText(outer, 2, to);
        lines = 0;
        while (sqlite3_step(outer) == SQLITE_ROW) {
            ++lines;
            sqlite3_bind_int(st, 1, sqlite3_column_int(outer, 0));
            QString name;
            if (sqlite3_step(st) == SQLITE_ROW)
                name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                         sqlite3_column_bytes(st, 0)).trimmed();
            sqlite3_reset(st);
            benchmark::DoNotOptimize(name);
        }
        sqlite3_reset(outer);
    }
    sqlite3_finalize(outer);
    sqlite3_finalize(st);
    state.counters["lines"] = lines;
}

#define DB_BENCH(name, unit) BENCHMARK(name)->Unit(unit)->Repetitions(5)->ReportAggregatesOnly(true)
DB_BENCH(BM_AppendSlip_Layer, benchmark::kMillisecond);
DB_BENCH(BM_AppendSlip_Bare, benchmark::kMillisecond);
DB_BENCH(BM_MonthTotal_Layer, benchmark::kMicrosecond);
DB_BENCH(BM_MonthTotal_Bare, benchmark::kMicrosecond);
DB_BENCH(BM_MonthTotal_BareSnapshot, benchmark::kMicrosecond);
DB_BENCH(BM_NameLookup_Layer, benchmark::kMicrosecond);
DB_BENCH(BM_NameLookup_Bare, benchmark::kMicrosecond);
DB_BENCH(BM_ReportLoop_Layer, benchmark::kMillisecond);
DB_BENCH(BM_ReportLoop_Bare, benchmark::kMillisecond);

// Prints each layer/bare pair's ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions: a slip's commit waits for the disk,
        // whose delays vary far more than the work compared here.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred &&
                r.iterations > 0)
                perIteration_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // (a) and (b) carry the 1.3 target; (c) and (d) show what lookups cost.
        const struct { const char* name; const char* bare; bool target; } pairs[] = {
            {"AppendSlip", "_Bare", true}, {"MonthTotal", "_Bare", true}, {"MonthTotal", "_BareSnapshot", true},
            {"NameLookup", "_Bare", false}, {"ReportLoop", "_Bare", false}};
        for (const auto& [name, bareName, target] : pairs) {
            const std::string base = std::string("BM_") + name;
            auto layer = perIteration_.find(base + "_Layer"), bare = perIteration_.find(base + bareName);
            if (layer == perIteration_.end() || bare == perIteration_.end()) continue;
            const double ratio = layer->second / bare->second;
            std::printf("%-12s layer %10.1f us   bare%-9s %10.1f us   ratio %.2f %s\n", name, bareName + 5,
                        layer->second * 1e6,
                        bare->second * 1e6, ratio, !target ? "" : ratio <= 1.3 ? "(target 1.3: met)" : "(target 1.3: MISSED)");
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
