// How the two reports over a year of invoice lines grow with the office:
// the construction ledger (drawn into its page document) and ZAIM_Z.CSV
// (written to its file) on the generated office at 1, 2 and 4 times its
// size, each through the program's layer beside bare SQLite doing the same
// work: the same statement and plan, a connection opened as the layer opens
// its own, one read snapshot per run on both sides, the same rows built and
// drawn or written by the same functions. Both reports are also run bare on
// the office as the version before kept it (its per-project indexes and
// SQLite's own page cache) and on the 4 times office with SQLite's own
// cache, and the step that brings the earlier office's indexes up to date
// is timed on the 4 times office.
//
// Interleaved with repetitions by default; the growth of every side and the
// gain over the earlier indexes are printed at the end. The 4 times office
// takes a minute and about 400 MB the first time, and is kept.
#include "export/journal/account_names.h"
#include "export/journal/inspection_file.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/database.h"
#include "shell/indexes.h"
#include "shell/preview/preview.h"

#include "support/median_reporter.h"
#include "support/scaled_office.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace exports::journal;

namespace {

constexpr const char* kProgram = "scale_bench";
const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
constexpr int kInspectionYear = 2020;
constexpr int kFactors[] = {1, 2, 4};

sqlite3_stmt* prepare(sqlite3* h, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(h, utf8.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        bench_support::quit(kProgram, QString::fromUtf8(sqlite3_errmsg(h)));
    return st;
}

QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

QDate columnDate(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return {};
    return QDate::fromString(
        QLatin1String(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)).left(10),
        Qt::ISODate);
}

double columnAmount(sqlite3_stmt* st, int i) { return sqlite3_column_double(st, i); }

// One office file: the path the layer reads, and the bare side's connection
// with the two statements, prepared once.
struct Office {
    QString path;
    sqlite3* bare = nullptr;
    sqlite3_stmt* ledger = nullptr;
    sqlite3_stmt* inspection = nullptr;
    sqlite3_stmt* names = nullptr;
    reports::ProjectQuery ledgerQuery;

    Office(const QString& file, bool layerCache, bool earlier) : path(file)
    {
        bare = bench_support::openBare(kProgram, path, layerCache);
        ledgerQuery = reports::projectRowsQuery(kPeriod, reports::ProjectSelection::All,
                                                reports::ProjectOrder::WorkType);
        // On the earlier indexes, the statement as the version before wrote
        // it: its sums grouped by the line's project code.
        if (earlier)
            ledgerQuery.sql
                .replace(QStringLiteral("SELECT p.KOJICD AS KOJICD"), QStringLiteral("SELECT l.KOJICD AS KOJICD"))
                .replace(QStringLiteral("GROUP BY p.KOJICD"), QStringLiteral("GROUP BY l.KOJICD"));
        ledger = prepare(bare, ledgerQuery.sql);
        inspection = prepare(bare, inspectionSql());
        names = prepare(bare, QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"));
    }
    ~Office()
    {
        for (sqlite3_stmt* st : {ledger, inspection, names})
            sqlite3_finalize(st);
        sqlite3_close_v2(bare);
    }
};

QTemporaryDir& out()
{
    static QTemporaryDir dir;
    return dir;
}

// A factor of the office; 0 the 1 times office as the version before kept
// it; -f the f times office on a bare connection with SQLite's own page cache.
Office& office(int factor)
{
    static std::map<int, std::unique_ptr<Office>> offices;
    auto& o = offices[factor];
    if (!o)
        o = std::make_unique<Office>(factor == 0 ? bench_support::withEarlierIndexes(kProgram, 1)
                                                 : bench_support::scaledOffice(kProgram, std::abs(factor)),
                                     factor > 0, factor == 0);
    return *o;
}

// --- the construction ledger -------------------------------------------

int drawLedger(const std::vector<reports::ProjectRow>& rows)
{
    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    const int pages = reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows,
                                                  QDateTime::currentDateTime());
    vp.EndDoc();
    return pages;
}

// draw: the whole report; otherwise its rows only, the statement's part.
void ledgerLayer(benchmark::State& state, int factor, bool draw)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    size_t rows = 0;
    for (auto _ : state) {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        const auto projects = reports::readProjectRows(kPeriod, reports::ProjectSelection::All,
                                                       reports::ProjectOrder::WorkType);
        rows = projects.size();
        if (draw)
            benchmark::DoNotOptimize(drawLedger(projects));
    }
    state.counters["projects"] = double(rows);
}

void ledgerBare(benchmark::State& state, int factor, bool draw)
{
    Office& o = office(factor);
    sqlite3_stmt* st = o.ledger;
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_exec(o.bare, "BEGIN", nullptr, nullptr, nullptr);
        int i = 1;
        for (const QVariant& v : o.ledgerQuery.params) {
            if (v.typeId() == QMetaType::Int) {
                sqlite3_bind_int(st, i++, v.toInt());
            } else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        std::vector<reports::ProjectRow> projects;
        while (sqlite3_step(st) == SQLITE_ROW) {
            reports::ProjectRow r;
            r.year = sqlite3_column_int(st, 0);
            r.workType = sqlite3_column_int(st, 1);
            r.code = sqlite3_column_double(st, 2);
            r.name = columnText(st, 3).trimmed();
            r.customerCode = columnText(st, 4);
            r.started = columnDate(st, 5);
            r.completed = columnDate(st, 6);
            r.contract = columnAmount(st, 7);
            r.budget = columnAmount(st, 8);
            r.customerName = columnText(st, 9).trimmed();
            r.personName = columnText(st, 10).trimmed();
            r.paid = columnAmount(st, 11);
            r.paidInMonth = columnAmount(st, 12);
            r.received = columnAmount(st, 13);
            r.receivedInMonth = columnAmount(st, 14);
            projects.push_back(std::move(r));
        }
        sqlite3_reset(st);
        sqlite3_exec(o.bare, "COMMIT", nullptr, nullptr, nullptr);
        rows = projects.size();
        if (draw)
            benchmark::DoNotOptimize(drawLedger(projects));
    }
    state.counters["projects"] = double(rows);
}

// --- ZAIM_Z.CSV ----------------------------------------------------------

void inspectionLayer(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    const QString path = QDir(out().path()).filePath(QStringLiteral("ZAIM_Z.CSV"));
    qint64 lines = 0;
    for (auto _ : state) {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        const AccountNames names = AccountNames::read();
        text::CsvFile file(path);
        file.open();
        const std::vector<InspectionLine> selected = readInspectionLines(kInspectionYear);
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : selected)
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        lines = n;
    }
    state.counters["lines"] = double(lines);
}

void inspectionBare(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    const QString path = QDir(out().path()).filePath(QStringLiteral("ZAIM_Z_bare.CSV"));
    sqlite3_stmt* st = o.inspection;
    qint64 lines = 0;
    for (auto _ : state) {
        sqlite3_exec(o.bare, "BEGIN", nullptr, nullptr, nullptr);
        AccountNames names;
        while (sqlite3_step(o.names) == SQLITE_ROW) {
            const int code = sqlite3_column_int(o.names, 0);
            if (code < 0 || code >= kAccountSlots)
                std::abort();
            names.set(code, columnText(o.names, 1));
        }
        sqlite3_reset(o.names);
        text::CsvFile file(path);
        file.open();
        sqlite3_bind_int(st, 1, kInspectionYear);
        std::vector<InspectionLine> selected;
        while (sqlite3_step(st) == SQLITE_ROW) {
            InspectionLine l;
            l.account = sqlite3_column_int(st, 0);
            if (l.account < 0 || l.account >= kAccountSlots)
                std::abort();
            l.vendor = sqlite3_column_int(st, 1);
            l.ymd = columnDate(st, 2);
            l.amount = sqlite3_column_double(st, 3);
            l.tax = sqlite3_column_double(st, 4);
            l.quantity = sqlite3_column_double(st, 5);
            l.taxClass = sqlite3_column_double(st, 6);
            l.project = sqlite3_column_double(st, 7);
            l.text = columnText(st, 8).trimmed();
            l.vendorName = columnText(st, 9).trimmed();
            l.address = columnText(st, 10).trimmed();
            l.projectName = columnText(st, 11).trimmed();
            selected.push_back(std::move(l));
        }
        sqlite3_reset(st);
        sqlite3_exec(o.bare, "COMMIT", nullptr, nullptr, nullptr);
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : selected)
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        lines = n;
    }
    state.counters["lines"] = double(lines);
}

// --- the index step --------------------------------------------------------

// What another computer waits for at the first start of this version: the
// 4 times office as the version before kept it, brought up to date.
void indexStep(benchmark::State& state)
{
    const QString earlier = bench_support::withEarlierIndexes(kProgram, 4);
    const QString work = QDir(out().path()).filePath(QStringLiteral("STEP.MDB"));
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        if (!QFile::copy(earlier, work))
            bench_support::quit(kProgram, QStringLiteral("cannot copy %1").arg(earlier));
        state.ResumeTiming();
        const db::IndexUpgrade r = db::UpgradeIndexes(work, QString::fromUtf8(shell::kIndexesSql));
        if (r.outcome != db::IndexUpgrade::Upgraded)
            bench_support::quit(kProgram, r.why);
        created = int(r.created.size());
    }
    QFile::remove(work);
    state.counters["created"] = created;
}

std::string name(const char* what, const char* side, int factor)
{
    if (factor == 0)
        return std::string(what) + "_BareEarlier";
    if (factor < 0)
        return std::string(what) + "_BareOwnCache_" + std::to_string(-factor) + "x";
    return std::string(what) + "_" + side + "_" + std::to_string(factor) + "x";
}

void registerAll()
{
    const auto add = [](const std::string& n, auto fn, auto... args) {
        benchmark::RegisterBenchmark(n.c_str(), fn, args...)->Unit(benchmark::kMillisecond);
    };
    for (int f : kFactors) {
        add(name("Ledger", "Layer", f), ledgerLayer, f, true);
        add(name("Ledger", "Bare", f), ledgerBare, f, true);
        add(name("Inspection", "Layer", f), inspectionLayer, f);
        add(name("Inspection", "Bare", f), inspectionBare, f);
    }
    add(name("Ledger", "", 0), ledgerBare, 0, true);
    add(name("Inspection", "", 0), inspectionBare, 0);
    // What the page cache buys on the largest office.
    add(name("Ledger", "", -4), ledgerBare, -4, true);
    add(name("Inspection", "", -4), inspectionBare, -4);
    // The ledger's rows alone, where the indexes tell.
    add(name("LedgerRows", "Layer", 1), ledgerLayer, 1, false);
    add(name("LedgerRows", "Bare", 1), ledgerBare, 1, false);
    add(name("LedgerRows", "", 0), ledgerBare, 0, false);
    benchmark::RegisterBenchmark("IndexStep_4x", indexStep)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
}

void printGrowth(const bench_support::Medians& ms)
{
    const auto at = [&](const std::string& n) {
        const auto it = ms.find(n);
        return it == ms.end() ? 0.0 : it->second;
    };
    for (const char* what : {"Ledger", "Inspection", "LedgerRows"}) {
        for (const char* side : {"Layer", "Bare"}) {
            const double one = at(name(what, side, 1));
            if (one <= 0)
                continue;
            std::printf("%s %s: 1x %.1f ms", what, side, one);
            for (int f : {2, 4}) {
                const double t = at(name(what, side, f));
                if (t <= 0)
                    continue;
                const double growth = t / one;
                std::printf(", %dx %.1f ms (x%.2f, target %.1f: %s)", f, t, growth, 1.1 * f,
                            growth <= 1.1 * f ? "met" : "MISSED");
            }
            std::printf("\n");
        }
        const double earlier = at(name(what, "", 0));
        for (const char* side : {"Layer", "Bare"})
            if (const double now = at(name(what, side, 1)); earlier > 0 && now > 0)
                std::printf("%s at 1x: bare on the earlier indexes %.1f ms, %s %.1f ms: %.2f times faster\n", what,
                            earlier, side, now, earlier / now);
    }
    for (const char* what : {"Ledger", "Inspection"})
        if (const double own = at(name(what, "", -4)), layer = at(name(what, "Bare", 4)); own > 0 && layer > 0)
            std::printf("%s at 4x, bare: SQLite's own page cache %.1f ms, the layer's %.1f ms\n", what, own, layer);
    if (const double step = at("IndexStep_4x"); step > 0)
        std::printf("Index step on the 4x office: %.0f ms\n", step);
}

}  // namespace

int main(int argc, char** argv)
{
    // Interleaved with repetitions unless told otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true", repeat = "--benchmark_repetitions=9",
                aggregates = "--benchmark_report_aggregates_only=true";
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag, 0) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    if (!given("--benchmark_repetitions"))
        args.push_back(repeat.data());
    if (!given("--benchmark_report_aggregates_only"))
        args.push_back(aggregates.data());
    int count = int(args.size());
    args.push_back(nullptr);
    registerAll();
    return bench_support::runWithMedians(count, args.data(), printGrowth);
}
