// How the four reports over a year of invoice lines grow with the office:
// the construction ledger (drawn into its page document), ZAIM_Z.CSV
// (written to its file), 工事別支払明細台帳 with its KMEISAI.CSV and 仕入帳
// with its SIIRE.CSV (both drawn and written) on the generated office at 1,
// 2 and 4 times its size, and 8 times with --with-8x. Each runs through the
// program's layer beside bare SQLite doing the same work: the
// same statement and plan, a connection opened as the layer opens its own,
// one read snapshot per run on both sides, every result of the engine
// checked, the same rows read with the reader's conversions (texts trimmed
// of U+0020 as NzText trims them) and drawn or written by the same
// functions. Both reports are also run bare on
// the office as the version before kept it (its per-project indexes and
// SQLite's own page cache) and on the 4 times office with SQLite's own
// cache, and the step that brings the earlier office's indexes up to date
// is timed on the 4 times office. The payment ledger's scan is stepped bare
// at each size three ways: its statement, its range's rows of SEIK_HYO
// alone and its range's index entries alone; 仕入帳's statement with and
// without its ORDER BY.
//
// Growth is judged in instructions by tools/bench-growth.sh, which counts
// each side under callgrind in one run of one iteration (--iterations=1;
// collection on for measuredRun alone): the layer's growth over 1 times at
// most 1.1 times its bare side's at the same size. The machine's caches
// move CPU time too far for a verdict (the bare statements alone grow x5.4
// to x5.7 in CPU time at 4 times, x4.1 to x4.5 in instructions). Here three
// repetitions, interleaved, by default; the table at the end gives each
// side's median CPU and wall time at each size and their growth over 1
// times, figures beside the counts, and each run's page-cache misses of
// the engine (SQLITE_DBSTATUS_CACHE_MISS) are its counter cache_misses.
// The larger offices take a few minutes and about 1.1 GB the first time,
// 2 GB with the 8 times one, and are kept.
#include "export/journal/account_names.h"
#include "export/journal/inspection_file.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/database.h"
#include "shell/indexes.h"
#include "shell/preview/preview.h"

#include "support/bare_sqlite.h"
#include "support/inspection_bare.h"
#include "support/median_reporter.h"
#include "support/report_bare.h"
#include "support/scaled_office.h"
#include "support/stored_rows.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace exports::journal;

namespace {

constexpr const char* kProgram = "scale_bench";
const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
constexpr int kInspectionYear = 2020;
const reports::analysis::RangeRequest kPaymentMonths{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));
// Iterations a run, with --iterations=N (one under callgrind); otherwise
// as many as the library takes.
int gIterations = 0;
// The sizes measured; 8 with --with-8x.
std::vector<int>& factors()
{
    static std::vector<int> f{1, 2, 4};
    return f;
}

using bench_support::BareStatement;

// The measured run of a benchmark: the part callgrind counts.
template <typename Run>
[[gnu::noinline]] void measuredRun(Run&& run)
{
    run();
    benchmark::ClobberMemory();
}

// The connections SQLite opens in the process by their file, the layer's
// among them: for their page-cache misses.
std::map<std::string, sqlite3*>& connections()
{
    static std::map<std::string, sqlite3*> all;
    return all;
}

int noteConnection(sqlite3* h, char**, const sqlite3_api_routines*)
{
    if (const char* file = sqlite3_db_filename(h, "main"))
        connections()[QFileInfo(QString::fromUtf8(file)).canonicalFilePath().toStdString()] = h;
    return SQLITE_OK;
}

// The engine's page-cache misses on a connection since the last call.
qint64 cacheMisses(sqlite3* h)
{
    int now = 0, highest = 0;
    if (!h || sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 1) != SQLITE_OK)
        return 0;
    return now;
}

// The layer's connection to the office, once it has opened one.
sqlite3* layerConnection(const QString& path)
{
    const auto it = connections().find(QFileInfo(path).canonicalFilePath().toStdString());
    return it == connections().end() ? nullptr : it->second;
}

// One run of a side, its cache misses counted on its connection.
template <typename Run>
void measure(benchmark::State& state, sqlite3* bare, const QString& layerPath, Run&& run)
{
    qint64 misses = 0;
    for (auto _ : state) {
        sqlite3* h = bare ? bare : layerConnection(layerPath);
        cacheMisses(h);
        measuredRun(run);
        misses += cacheMisses(bare ? bare : layerConnection(layerPath));
    }
    state.counters["cache_misses"] = benchmark::Counter(double(misses), benchmark::Counter::kAvgIterations);
}

// One office file: the path the layer reads, and the bare side's connection
// with the statements, prepared once.
struct Office {
    QString path;
    sqlite3* bare = nullptr;
    reports::ProjectQuery ledgerQuery;
    std::unique_ptr<BareStatement> ledger, inspection, names, payments, majors;
    std::unique_ptr<bench_support::PurchaseBookBare> purchases;

    Office(const QString& file, bool layerCache, bool earlier) : path(file)
    {
        bare = bench_support::openBare(kProgram, path, layerCache);
        ledgerQuery = bench_support::wholeYearQuery(kPeriod, reports::ProjectSelection::All,
                                                    reports::ProjectOrder::WorkType);
        // On the earlier indexes, the statement as the version before wrote
        // it: its sums grouped by the line's project code.
        if (earlier)
            ledgerQuery.sql
                .replace(QStringLiteral("SELECT p.KOJICD AS KOJICD"), QStringLiteral("SELECT l.KOJICD AS KOJICD"))
                .replace(QStringLiteral("GROUP BY p.KOJICD"), QStringLiteral("GROUP BY l.KOJICD"));
        ledger = std::make_unique<BareStatement>(bare, ledgerQuery.sql);
        inspection = std::make_unique<BareStatement>(bare, inspectionSql());
        names = std::make_unique<BareStatement>(bare, "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST");
        payments = std::make_unique<BareStatement>(bare,
                                                   reports::analysis::projectLedgerSql(bench_support::everyProject()));
        majors = std::make_unique<BareStatement>(bare, bench_support::kMajorNamesSql);
        purchases = std::make_unique<bench_support::PurchaseBookBare>(bare);
    }
    ~Office()
    {
        ledger.reset();
        inspection.reset();
        names.reset();
        payments.reset();
        majors.reset();
        purchases.reset();
        bench_support::closeBare(bare);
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
    const int pages = reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows, kPrinted);
    vp.EndDoc();
    return pages;
}

// draw: the whole report; otherwise its rows only, the statement's part.
void ledgerLayer(benchmark::State& state, int factor, bool draw)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    size_t rows = 0;
    measure(state, nullptr, o.path, [&] {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        const auto projects = reports::readProjectRows(kPeriod, reports::ProjectSelection::All,
                                                       reports::ProjectOrder::WorkType);
        rows = projects.size();
        if (draw)
            benchmark::DoNotOptimize(drawLedger(projects));
    });
    state.counters["projects"] = double(rows);
}

void ledgerBare(benchmark::State& state, int factor, bool draw)
{
    Office& o = office(factor);
    size_t rows = 0;
    measure(state, o.bare, {}, [&] {
        std::vector<reports::ProjectRow> projects;
        {
            bench_support::BareSnapshot snapshot(o.bare);
            projects = bench_support::readProjectRows(o.ledger->bind(o.ledgerQuery.params));
        }
        rows = projects.size();
        if (draw)
            benchmark::DoNotOptimize(drawLedger(projects));
    });
    state.counters["projects"] = double(rows);
}

// --- ZAIM_Z.CSV ----------------------------------------------------------

void inspectionLayer(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    const QString path = QDir(out().path()).filePath(QStringLiteral("ZAIM_Z.CSV"));
    qint64 lines = 0;
    measure(state, nullptr, o.path, [&] {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        AccountNames names;
        text::CsvFile file(path);
        file.open();
        const std::vector<InspectionLine> selected = readInspectionLines(kInspectionYear, names);
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : selected)
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        lines = n;
    });
    state.counters["lines"] = double(lines);
}

// An account code as the reader takes it: Null as 0, then 0 to 99 or the end.
int accountSlot(const BareStatement& st, int column)
{
    const double code = st.isNull(column) ? 0 : st.number(column);
    if (code < 0 || code >= kAccountSlots || code != std::floor(code))
        bench_support::fail("ZAIMCD", "an account code without a slot");
    return int(code);
}

void inspectionBare(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    const QString path = QDir(out().path()).filePath(QStringLiteral("ZAIM_Z_bare.CSV"));
    BareStatement& st = *o.inspection;
    bench_support::InspectionNamesBare known(o.bare);
    qint64 lines = 0;
    measure(state, o.bare, {}, [&] {
        AccountNames names;
        std::vector<InspectionLine> selected;
        {
            bench_support::BareSnapshot snapshot(o.bare);
            for (o.names->reset(); o.names->next();) {
                if (o.names->isNull(0))
                    bench_support::fail("ZAIM_MST", "an account code without a slot");
                names.set(accountSlot(*o.names, 0), o.names->storedText(1));
            }
            known.read(kInspectionYear);
            db::StoredOrder<3> order;
            for (st.bind(1, kInspectionYear); st.next();) {
                const bench_support::InspectionNamesBare::Vendor* vendor = known.vendor(st.get(), 1);
                if (!vendor)
                    continue;
                InspectionLine l;
                l.account = accountSlot(st, 0);
                l.vendor = st.integer(1);
                l.ymd = st.date(2);
                l.amount = st.number(3);
                l.tax = st.number(4);
                l.quantity = st.number(5);
                l.taxClass = st.number(6);
                l.project = st.number(7);
                l.text = st.text(8);
                l.vendorName = vendor->name;
                l.address = vendor->address;
                l.projectName = known.project(st.integer64(9));
                order.add({bench_support::storedValue(st.get(), 0), bench_support::storedValue(st.get(), 1),
                           bench_support::storedValue(st.get(), 2)},
                          st.integer64(10));
                selected.push_back(std::move(l));
            }
            order.arrange(selected);
        }
        text::CsvFile file(path);
        file.open();
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : selected)
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        lines = n;
    });
    state.counters["lines"] = double(lines);
}

// --- 工事別支払明細台帳 and KMEISAI.CSV ------------------------------------

template <typename Draw>
void drawnReport(benchmark::State& state, sqlite3* bare, const QString& office, const char* fileName, Draw draw)
{
    const QString path = QDir(out().path()).filePath(QString::fromLatin1(fileName));
    int pages = 0;
    measure(state, bare, office, [&] {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::DataFile file(path);
        if (!draw(vp, file))
            bench_support::quit(kProgram, QStringLiteral("%1 found no lines").arg(QString::fromLatin1(fileName)));
        file.commit();
        vp.EndDoc();
        pages = vp.PageCount();
    });
    state.counters["pages"] = pages;
}

void paymentsLayer(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    drawnReport(state, nullptr, o.path, "KMEISAI.CSV", [](print::PageDocument& vp, reports::analysis::DataFile& file) {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        return reports::analysis::writeProjectLedger(vp, kPaymentMonths, &file, kPrinted);
    });
}

void paymentsBare(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    drawnReport(state, o.bare, {}, "KMEISAI_bare.CSV", [&](print::PageDocument& vp, reports::analysis::DataFile& file) {
        bench_support::BareSnapshot snapshot(o.bare);
        const reports::analysis::MajorAccountNames names = bench_support::readMajorAccountNames(*o.majors);
        std::optional<bench_support::PaymentLedgerRows> rows;
        const bool drew = reports::analysis::drawProjectLedger(vp, kPaymentMonths, &file, kPrinted, names,
                                                               [&]() -> reports::analysis::PaymentLedgerRows& {
                                                                   return rows.emplace(*o.payments, kPaymentMonths);
                                                               });
        o.payments->reset();
        return drew;
    });
}

// --- the payment ledger's scan ------------------------------------------------

// The rows of 工事別支払明細台帳's range stepped bare, nothing read from them:
// the whole statement (index, each line's row, its joins), the lines' rows
// alone and the index entries alone, to tell where the scan's growth lies.
enum class Scan { Statement, Lines, Index };

void paymentsScan(benchmark::State& state, int factor, Scan scan)
{
    Office& o = office(factor);
    BareStatement lines(o.bare, "SELECT S.NAIYO, S.KINGAKU FROM SEIK_HYO S WHERE S.YMD >= ? AND S.YMD < ?"),
        entries(o.bare, "SELECT S.GYONO FROM SEIK_HYO S WHERE S.YMD >= ? AND S.YMD < ?");
    BareStatement& st = scan == Scan::Statement ? *o.payments : scan == Scan::Lines ? lines : entries;
    qint64 rows = 0;
    measure(state, o.bare, {}, [&] {
        bench_support::BareSnapshot snapshot(o.bare);
        st.bind(1, bench_support::isoDate(kPaymentMonths.from())).bind(2, kPaymentMonths.end());
        rows = 0;
        while (st.next())
            ++rows;
    });
    state.counters["rows"] = double(rows);
}

// --- 仕入帳 and SIIRE.CSV --------------------------------------------------

// 仕入帳's statement stepped bare, nothing read: as the book runs it (in
// no order), and with the ORDER BY it had, to tell what the engine's sort
// would add to its growth.
void purchasesScan(benchmark::State& state, int factor, bool sorted)
{
    Office& o = office(factor);
    const QString sql = reports::analysis::purchaseLinesSql(bench_support::everyVendor());
    BareStatement st(o.bare,
                     sorted ? QString(sql).replace(QStringLiteral("ORDER BY GYOSCD"),
                                                   QStringLiteral("ORDER BY ifnull(GYOSCD, 0), YMD, HARAIBI, GYONO"))
                            : sql);
    qint64 rows = 0;
    measure(state, o.bare, {}, [&] {
        bench_support::BareSnapshot snapshot(o.bare);
        st.bind(1, bench_support::isoDate(kPaymentMonths.from())).bind(2, kPaymentMonths.end());
        rows = 0;
        while (st.next())
            ++rows;
    });
    state.counters["rows"] = double(rows);
}

void purchasesLayer(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    bench_support::useOffice(o.path);
    drawnReport(state, nullptr, o.path, "SIIRE.CSV", [](print::PageDocument& vp, reports::analysis::DataFile& file) {
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        return reports::analysis::writePurchaseBook(vp, kPaymentMonths, &file, kPrinted);
    });
}

// The book's statements bare, the same lines drawn and written by the same
// function, the names looked up bare one by one as the lookups do.
void purchasesBare(benchmark::State& state, int factor)
{
    Office& o = office(factor);
    bench_support::PurchaseBookBare& book = *o.purchases;
    drawnReport(state, o.bare, {}, "SIIRE_bare.CSV", [&](print::PageDocument& vp, reports::analysis::DataFile& file) {
        bench_support::BareSnapshot snapshot(o.bare);
        const reports::analysis::PurchaseNames names(book.accountNames());
        const reports::analysis::PurchaseBookReader reader{
            [&, read = false](std::deque<reports::analysis::PurchaseLine>& lines) mutable {
                if (std::exchange(read, true))
                    return false;
                lines = book.lines(kPaymentMonths.from(), kPaymentMonths.end());
                return true;
            },
            [&](const QVariant& vendor) { return book.vendorName(int(db::numberOf(vendor))); },
            [&](const QVariant& project) { return book.projectName(db::numberOf(project)); }};
        return reports::analysis::drawPurchaseBook(vp, kPaymentMonths, &file, kPrinted, names, reader);
    });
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
        const db::IndexUpgrade r = db::upgradeIndexes(work, QString::fromUtf8(shell::kIndexesSql));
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
        auto* b = benchmark::RegisterBenchmark(n.c_str(), fn, args...)
                      ->Unit(benchmark::kMillisecond)
                      ->MeasureProcessCPUTime();
        if (gIterations > 0)
            b->Iterations(gIterations);
    };
    for (int f : factors()) {
        add(name("Ledger", "Layer", f), ledgerLayer, f, true);
        add(name("Ledger", "Bare", f), ledgerBare, f, true);
        add(name("Inspection", "Layer", f), inspectionLayer, f);
        add(name("Inspection", "Bare", f), inspectionBare, f);
        add(name("Payments", "Layer", f), paymentsLayer, f);
        add(name("Payments", "Bare", f), paymentsBare, f);
        add(name("Purchases", "Layer", f), purchasesLayer, f);
        add(name("Purchases", "Bare", f), purchasesBare, f);
        add(name("PaymentsScan", "Bare", f), paymentsScan, f, Scan::Statement);
        add(name("PaymentsScanLines", "Bare", f), paymentsScan, f, Scan::Lines);
        add(name("PaymentsScanIndex", "Bare", f), paymentsScan, f, Scan::Index);
        add(name("PurchasesScan", "Bare", f), purchasesScan, f, true);
        add(name("PurchasesScanUnsorted", "Bare", f), purchasesScan, f, false);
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

// The medians of every benchmark's repetitions, per iteration: the wall
// clock's and the process's CPU time's, in milliseconds.
struct Medians {
    std::map<std::string, double> wall, cpu;
};

class GrowthReporter : public benchmark::ConsoleReporter {
public:
    GrowthReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (((r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") || r.repetitions <= 1)
                && !r.error_occurred && r.iterations > 0) {
                ms_.wall[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations) * 1e3;
                ms_.cpu[r.run_name.function_name] = r.cpu_accumulated_time / double(r.iterations) * 1e3;
            }
    }
    const Medians& medians() const { return ms_; }

private:
    Medians ms_;
};

double at(const std::map<std::string, double>& ms, const std::string& n)
{
    const auto it = ms.find(n);
    return it == ms.end() ? 0.0 : it->second;
}

// The columns a title takes on a terminal: two for a Japanese character.
int shownWidth(const char* utf8)
{
    int width = 0;
    for (const QChar c : QString::fromUtf8(utf8))
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

void printGrowth(const Medians& ms)
{
    struct Report {
        const char* what;
        const char* title;
    };
    const Report reports[] = {{"Ledger", "construction ledger"},
                              {"Inspection", "ZAIM_Z.CSV"},
                              {"Payments", "工事別支払明細台帳 + KMEISAI.CSV"},
                              {"Purchases", "仕入帳 + SIIRE.CSV"},
                              {"PaymentsScan", "支払明細台帳's statement stepped"},
                              {"PaymentsScanLines", "its range's rows of SEIK_HYO"},
                              {"PaymentsScanIndex", "its range's index entries"},
                              {"PurchasesScan", "仕入帳's statement, ORDER BY"},
                              {"PurchasesScanUnsorted", "仕入帳's statement stepped"}};
    std::printf("\nCPU and wall time (median per run) and their growth over 1x, figures: growth is judged in\n"
                "instructions against the bare side (tools/bench-growth.sh)\n");
    std::printf("%-34s %-5s %6s %10s %8s %10s %8s\n", "report", "side", "factor", "CPU ms", "growth", "wall ms",
                "growth");
    for (const Report& r : reports)
        for (const char* side : {"Layer", "Bare"}) {
            const double cpuOne = at(ms.cpu, name(r.what, side, 1)), wallOne = at(ms.wall, name(r.what, side, 1));
            if (cpuOne <= 0)
                continue;
            for (int f : factors()) {
                const double cpu = at(ms.cpu, name(r.what, side, f)), wall = at(ms.wall, name(r.what, side, f));
                if (cpu <= 0)
                    continue;
                std::printf("%s%*s %-5s %5dx %10.1f", r.title, std::max(0, 34 - shownWidth(r.title)), "",
                            side == std::string("Layer") ? "layer" : "bare", f, cpu);
                if (f == 1)
                    std::printf(" %8s %10.1f %8s\n", "", wall, "");
                else
                    std::printf(" %7.2fx %10.1f %7.2fx\n", cpu / cpuOne, wall, wall / wallOne);
            }
        }
    std::printf("\n");
    for (const char* what : {"Ledger", "Inspection", "LedgerRows"}) {
        const double earlier = at(ms.cpu, name(what, "", 0));
        for (const char* side : {"Layer", "Bare"})
            if (const double now = at(ms.cpu, name(what, side, 1)); earlier > 0 && now > 0)
                std::printf("%s at 1x, CPU: bare on the earlier indexes %.1f ms, %s %.1f ms: %.2f times faster\n", what,
                            earlier, side, now, earlier / now);
    }
    for (const char* what : {"Ledger", "Inspection"})
        if (const double own = at(ms.cpu, name(what, "", -4)), layer = at(ms.cpu, name(what, "Bare", 4));
            own > 0 && layer > 0)
            std::printf("%s at 4x, bare, CPU: SQLite's own page cache %.1f ms, the layer's %.1f ms\n", what, own,
                        layer);
    if (const double step = at(ms.wall, "IndexStep_4x"); step > 0)
        std::printf("Index step on the 4x office: %.0f ms wall\n", step);
}

// The benchmarks by the flags given, then the table of growth.
int run(int argc, char** argv)
{
    // Interleaved, three repetitions, unless told otherwise.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true", repeat = "--benchmark_repetitions=3",
                aggregates = "--benchmark_report_aggregates_only=true";
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag, 0) == 0)
                return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-8x") == 0)
            factors().push_back(8);
        else if (std::strncmp(argv[i], "--iterations=", 13) == 0)
            gIterations = std::max(1, std::atoi(argv[i] + 13));
        else
            args.push_back(argv[i]);
    }
    // One run of each, as counted, unless told otherwise.
    if (gIterations > 0)
        repeat = "--benchmark_repetitions=1";
    if (!given("--benchmark_enable_random_interleaving") && gIterations == 0)
        args.push_back(interleave.data());
    if (!given("--benchmark_repetitions"))
        args.push_back(repeat.data());
    if (!given("--benchmark_report_aggregates_only") && gIterations == 0)
        args.push_back(aggregates.data());
    int count = int(args.size());
    args.push_back(nullptr);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    registerAll();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printGrowth(reporter.medians());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv, run); }
