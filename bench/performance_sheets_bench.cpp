// The performance sheets over one fiscal year of the generated office (about
// 500 projects, 50,000 invoice lines in the year), each beside bare SQLite
// doing the same work in the same run: the same statements in one write
// transaction (BEGIN IMMEDIATE on both sides), the same merging of the
// grouped sums into work rows, the same reads of the rows, month tests and
// names, and the same row texts drawn into a page document of its own
// through the same sheet code, so that the drawing stands on both sides.
//
//   Payment run     支払実績算定表: the fill, the reads and ~500 pages
//   Payment fill    the W_KJP0080 fill alone (one Execute a work row)
//   WorkType run    工種別業者支払実績算定表 with its vendor query
//   Vendor fill     the W_KJP0082 fill alone (one Execute a work row)
//   Vendor document the reads and ~2,000 pages of the vendor sheet
//   Leading run     実行予算先行管理表: the fill with the budget columns as
//                   stored (estimate, budget, discount), the reads, the pages
//
// The connection is opened with the layer's flags. Each iteration is one
// user action on both sides. The median ratios are printed at the end
// against the goal of 1.5.
#include "gendata.h"
#include "platform/print/page_document.h"
#include "reports/performance/sheets.h"
#include "reports/performance/work_data.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/preview/preview.h"
#include "shell/report_run.h"
#include "shell/shared.h"
#include "shell/today.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace reports::performance;

// The year is bound to the project query, and the month goes through reports::monthOf to give the
// dates bound to the payment query and the month test. Both sides take the two through yearRun(),
// so a change here alters the workload of both alike.
constexpr int kYear = 2018;
const QDate kMonth(2018, 12, 1);

// The benchmarks write to a private copy of the generated database, which leaves the cached file
// as it was for the next run. The destructor's body closes the bare connection before the members
// are destroyed, so the file is no longer open when QTemporaryDir removes the folder.
struct Setup {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "performance_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, path);
        // QFile::copy carries the source's permissions over, so a read-only cached file would give
        // a read-only copy, and the fills have to write.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The shared settings name the same file that the bare connection opens below. Both sides
        // work on one database, which lets the bare vendor document read rows that the layer
        // filled.
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        bare = bench_support::openBare(path);
    }
    ~Setup() { bench_support::closeBare(bare); }
};

// Built at the first call and kept until the program exits. The layer benchmarks call it for its
// effect alone and before their timed loop, so that copying the database stays out of the times.
Setup& setup()
{
    static Setup s;
    return s;
}

SelectionRun yearRun()
{
    SelectionRun run;
    run.year = kYear;
    run.month = reports::monthOf(kMonth);
    return run;
}

// The layer keeps one read snapshot until the event loop turns: let it turn,
// as it does between two user actions, so neither side waits on the other.
void turnEventLoop() { QCoreApplication::processEvents(); }

// --- the bare side -----------------------------------------------------------

class Stmt {
public:
    // The persistent flag tells SQLite that the statement will be kept and used many times. A
    // failed prepare ends the program, so the other methods can count on a valid handle.
    Stmt(sqlite3* h, const QString& sql) : h_(h)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(h, text.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "performance_bench: %s\n%s\n", sqlite3_errmsg(h), text.constData());
            std::exit(1);
        }
    }
    // Statements have to be finalized before their connection closes. This holds because the
    // benchmarks keep their Bare as a local, while the connection belongs to the static Setup.
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt& bind(int i, double v)
    {
        sqlite3_bind_double(st_, i, v);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so a temporary such as
    // head.inCharge.toUtf8() may end right after the call.
    Stmt& bind(int i, const QByteArray& text)
    {
        sqlite3_bind_text(st_, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // An empty optional is stored as NULL, not as 0: a work row with payments but no order gets
    // NULL in its ordered column.
    Stmt& bind(int i, const std::optional<double>& v)
    {
        if (v)
            sqlite3_bind_double(st_, i, *v);
        else
            sqlite3_bind_null(st_, i);
        return *this;
    }
    // True while a row is at hand. The caller has to reset the statement after reading, even when
    // it wanted one row only, because SQLite refuses new bindings on a statement that was stepped
    // and not reset.
    bool step() { return sqlite3_step(st_) == SQLITE_ROW; }
    // For statements that give no rows: anything but SQLITE_DONE ends the program. It resets the
    // statement itself, so the caller can bind the next values at once.
    void run()
    {
        if (sqlite3_step(st_) != SQLITE_DONE) {
            std::fprintf(stderr, "performance_bench: %s\n", sqlite3_errmsg(h_));
            std::exit(1);
        }
        reset();
    }
    // Every use binds every value again, as the layer's does.
    void reset() { sqlite3_reset(st_); }
    // SQLite reads a NULL as 0 here and in integer(). Where NULL has to stay apart from zero,
    // value() gives an invalid QVariant instead.
    double real(int i) const { return sqlite3_column_double(st_, i); }
    qint64 integer(int i) const { return sqlite3_column_int64(st_, i); }
    bool null(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    QVariant value(int i) const { return null(i) ? QVariant() : QVariant(real(i)); }
    // A NULL column comes back as a null pointer with length 0, which makes an empty string.
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                                 sqlite3_column_bytes(st_, i))
            .trimmed();
    }

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* h, const char* sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "performance_bench: %s: %s\n", sql, sqlite3_errmsg(h));
        std::exit(1);
    }
}

// Prepares its statements once and runs them again in each iteration. Most of the SQL comes from
// the sql:: functions of the sheets' own code, so a change there reaches this side too; the two
// name lookups are written out here. In a full run the calls go projects(), fill(), read(), since
// read() takes its figures from the table that fill() wrote.
class Bare {
public:
    Bare(sqlite3* h, WorkTable table, RowSource source, BudgetColumns budget = BudgetColumns::ByMethod)
        : h_(h), table_(table), budgetColumns_(budget), projects_(h, sql::projectsOfYear()),
          clear_(h, sql::clear(table)), budget_(h, sql::budget()), payments_(h, sql::payments(table)),
          orders_(h, sql::orders(table)), insert_(h, sql::insert(table)), monthTest_(h, sql::monthTest()),
          rows_(h, sql::rows(source)),
          mitu_(h, QStringLiteral("SELECT MITUNM, DAICD FROM MITU_MST WHERE MITUCD = ? ORDER BY MITUCD")),
          syai_(h, QStringLiteral("SELECT SYAINM FROM SYAI_MST WHERE SYAICD = ? ORDER BY SYAICD"))
    {}

    QList<ProjectHead> projects(int year)
    {
        QList<ProjectHead> out;
        projects_.bind(1, double(year));
        while (projects_.step())
            out.push_back({projects_.real(0), projects_.text(1), projects_.text(2), projects_.value(3),
                           projects_.value(4)});
        projects_.reset();
        return out;
    }

    // Empties the work table, then merges budget, payments and orders of each project in memory
    // and inserts one row per key. Returns the number of rows inserted, item totals included; on 0
    // runBare skips the read.
    int fill(const QList<ProjectHead>& projects, const reports::Month& month, int method)
    {
        clear_.run();
        const QByteArray from = month.from.toString(Qt::ISODate).toLatin1();
        const QByteArray to = month.end.toLatin1();
        int written = 0;
        for (const ProjectHead& p : projects) {
            struct Row {
                // Optionals keep a missing figure apart from a zero one, so a column that no query
                // supplied is inserted as NULL.
                std::optional<double> estimate, discount, budget, paid, within, outside, month, ordered;
            };
            // Keyed by item and vendor, with vendor 0 as the item's total. A row comes into being
            // when the first of the three queries names its key, so an item with payments but no
            // budget still gets one.
            std::map<std::pair<qint64, qint64>, Row> rows;
            budget_.bind(1, p.code);
            // Of two budget rows for one item the later one stays, as the fill keeps it.
            while (budget_.step()) {
                Row& w = rows[{budget_.integer(0), 0}];
                const double budget = budget_.real(2), discount = budget_.real(3);
                // With a budget of 1000 and a discount of 50, AsStored keeps both figures and the
                // estimate. Otherwise the budget alone is written, 950 under the Revised method
                // and 1000 under the others, and estimate and discount stay NULL.
                if (budgetColumns_ == BudgetColumns::AsStored) {
                    w.estimate = budget_.real(1);
                    w.budget = budget;
                    w.discount = discount;
                } else {
                    w.budget = method == Revised ? budget - discount : budget;
                }
            }
            budget_.reset();
            payments_.bind(1, p.code).bind(2, from).bind(3, to);
            while (payments_.step()) {
                const qint64 item = payments_.integer(0), vendor = payments_.integer(1);
                Row& total = rows[{item, 0}];
                // The total adds up over the vendors: 100 from vendor 3 and 50 from vendor 7 make
                // 150 in the item's vendor 0 row.
                total.paid = total.paid.value_or(0) + payments_.real(2);
                total.within = total.within.value_or(0) + payments_.real(3);
                total.outside = total.outside.value_or(0) + payments_.real(4);
                total.month = total.month.value_or(0) + payments_.real(5);
                // The total above already holds a payment without a vendor, so it gets no second
                // row. A vendor's figures are assigned, not added, which relies on the query
                // giving one grouped row per item and vendor.
                if (vendor != 0) {
                    Row& r = rows[{item, vendor}];
                    r.paid = payments_.real(2);
                    r.within = payments_.real(3);
                    r.outside = payments_.real(4);
                    r.month = payments_.real(5);
                }
            }
            payments_.reset();
            orders_.bind(1, p.code);
            while (orders_.step()) {
                const qint64 item = orders_.integer(0), vendor = orders_.integer(1);
                Row& total = rows[{item, 0}];
                // Orders merge by the same rule as payments, into the same rows, so an item that
                // was ordered but not yet paid gets a row as well.
                total.ordered = total.ordered.value_or(0) + orders_.real(2);
                if (vendor != 0)
                    rows[{item, vendor}].ordered = orders_.real(2);
            }
            orders_.reset();
            const bool byVendor = table_ == WorkTable::ByVendor;
            for (const auto& [key, r] : rows) {
                // The running index keeps the parameters in step for both tables: 10 values for
                // ByItem, 11 for ByVendor, whose vendor code comes third and moves the rest up by
                // one. The chained calls rely on C++17 evaluating them from left to right. The
                // order has to match the columns of sql::insert, with the month last, after the
                // ordered amount.
                int i = 1;
                insert_.bind(i++, p.code).bind(i++, double(key.first));
                if (byVendor)
                    insert_.bind(i++, double(key.second));
                insert_.bind(i++, r.estimate).bind(i++, r.discount).bind(i++, r.budget);
                insert_.bind(i++, r.paid).bind(i++, r.within).bind(i++, r.outside).bind(i++, r.ordered);
                insert_.bind(i++, r.month);
                insert_.run();
            }
            written += int(rows.size());
        }
        return written;
    }

    // Collects what the drawing needs, in the order of the project list. A project is left out
    // when the month test finds no row or when it has no work rows, so the result may be shorter
    // than the list.
    std::vector<ProjectRows> read(const QList<ProjectHead>& projects, const reports::Month& month)
    {
        std::vector<ProjectRows> out;
        const QByteArray from = month.from.toString(Qt::ISODate).toLatin1();
        const QByteArray to = month.end.toLatin1();
        for (const ProjectHead& head : projects) {
            monthTest_.bind(1, head.code).bind(2, from).bind(3, to);
            // Whether a row exists is all that counts, so one step is enough.
            const bool inMonth = monthTest_.step();
            monthTest_.reset();
            if (!inMonth)
                continue;
            ProjectRows project;
            rows_.bind(1, head.code);
            while (rows_.step()) {
                WorkRow r;
                r.item = rows_.integer(0);
                r.vendor = rows_.integer(1);
                r.vendorName = rows_.text(2);
                // The NULLs that the fill stored come back as 0 from here on, so the drawing can't
                // tell a missing figure from a zero.
                r.estimate = rows_.real(3);
                r.discount = rows_.real(4);
                r.budget = rows_.real(5);
                r.paid = rows_.real(6);
                r.withinOrders = rows_.real(7);
                r.outsideBudget = rows_.real(8);
                r.ordered = rows_.real(9);
                r.thisMonth = rows_.real(10);
                // Only the total rows look up an item name; vendor rows carry their name from the
                // query. Item 0 takes a fixed text without a lookup, and an item that the master
                // lacks keeps an empty name.
                if (r.vendor == 0) {
                    if (r.item == 0) {
                        r.itemName = QStringLiteral("不明");
                    } else {
                        mitu_.bind(1, double(r.item));
                        if (mitu_.step())
                            r.itemName = mitu_.text(0);
                        mitu_.reset();
                    }
                }
                project.rows.push_back(std::move(r));
            }
            rows_.reset();
            if (project.rows.empty())
                continue;
            // The head and the name of the person in charge wait until the project is known to
            // have rows, which saves the lookup for projects that are dropped.
            project.head = head;
            syai_.bind(1, head.inCharge.toUtf8());
            if (syai_.step())
                project.inChargeName = syai_.text(0);
            syai_.reset();
            out.push_back(std::move(project));
        }
        return out;
    }

private:
    sqlite3* h_;
    WorkTable table_;
    // The choice of columns, not to be confused with budget_ below, which is the statement that
    // reads the budget rows.
    BudgetColumns budgetColumns_;
    Stmt projects_, clear_, budget_, payments_, orders_, insert_, monthTest_, rows_, mitu_, syai_;
};

// --- the sheets --------------------------------------------------------------

// Both sides start and end the document as a run does.
int drawn(const SheetKind& kind, print::PageDocument& vp, const std::function<bool(print::PageDocument&)>& body)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    const shell::ReportWritten w = shell::WriteReport(
        sheetReport(kind).description, vp, [&](shell::ReportPages& pages) { return body(pages.document()); });
    return w.pages;
}

void runLayer(benchmark::State& state, const SheetKind& kind)
{
    setup();
    const SelectionRun run = yearRun();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        pages = drawn(kind, vp, [&](print::PageDocument& doc) { return runSheet(kind, run, doc); });
        turnEventLoop();
    }
    state.counters["pages"] = pages;
}

// The statements are prepared before the timed loop, so their cost isn't measured. Each iteration
// then fills, reads and draws in a new document, and the page counter shows the count of the last
// iteration.
void runBare(benchmark::State& state, const SheetKind& kind)
{
    sqlite3* h = setup().bare;
    Bare bare(h, kind.table, kind.rows, kind.budget);
    const SelectionRun run = yearRun();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        pages = drawn(kind, vp, [&](print::PageDocument& doc) {
            exec(h, "BEGIN IMMEDIATE");
            const QList<ProjectHead> projects = bare.projects(run.year);
            std::vector<ProjectRows> rows;
            if (bare.fill(projects, run.month, run.method) > 0)
                rows = bare.read(projects, run.month);
            // The drawing works from the rows in memory, so the transaction ends first and the
            // write lock isn't held while the pages are made.
            exec(h, "COMMIT");
            return drawSheets(kind, doc, run, rows, shell::Today());
        });
        turnEventLoop();
    }
    state.counters["pages"] = pages;
}

void fillLayer(benchmark::State& state, WorkTable table)
{
    setup();
    const SelectionRun run = yearRun();
    for (auto _ : state) {
        shell::ScopedTransaction tx;
        const QList<ProjectHead> projects = runProjects(run);
        benchmark::DoNotOptimize(fillWorkTable(table, BudgetColumns::ByMethod, run, projects));
        // The commit has to come before the event loop turns, so that the iteration includes
        // writing the rows and the next one starts afresh.
        tx.Commit();
        turnEventLoop();
    }
}

void fillBare(benchmark::State& state, WorkTable table)
{
    sqlite3* h = setup().bare;
    // The row source matters to read() alone, which isn't called here, so Items serves for both
    // tables.
    Bare bare(h, table, RowSource::Items);
    const SelectionRun run = yearRun();
    int rows = 0;
    for (auto _ : state) {
        exec(h, "BEGIN IMMEDIATE");
        rows = bare.fill(bare.projects(run.year), run.month, run.method);
        exec(h, "COMMIT");
        turnEventLoop();
    }
    state.counters["rows"] = rows;
}

// The vendor sheet's reads and pages over a table filled once.
void fillVendorRowsOnce()
{
    // The static's initializer runs once per process, whichever vendor document benchmark comes
    // first. The fill is committed so that the bare connection sees the rows too.
    static const bool filled = [] {
        shell::ScopedTransaction tx;
        const SelectionRun run = yearRun();
        fillWorkTable(WorkTable::ByVendor, BudgetColumns::ByMethod, run, runProjects(run));
        tx.Commit();
        turnEventLoop();
        return true;
    }();
    (void)filled;
}

void vendorDocumentLayer(benchmark::State& state)
{
    setup();
    fillVendorRowsOnce();
    const SelectionRun run = yearRun();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        pages = drawn(vendorSheet(), vp, [&](print::PageDocument& doc) {
            std::vector<ProjectRows> rows;
            {
                // The inner block ends the transaction before the drawing starts, as the COMMIT
                // does on the bare side.
                shell::ScopedTransaction tx;
                rows = readProjectRows(RowSource::ItemsAndVendors, run, runProjects(run));
                tx.Commit();
            }
            return drawSheets(vendorSheet(), doc, run, rows, shell::Today());
        });
        turnEventLoop();
    }
    state.counters["pages"] = pages;
}

void vendorDocumentBare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    fillVendorRowsOnce();
    Bare bare(h, WorkTable::ByVendor, RowSource::ItemsAndVendors);
    const SelectionRun run = yearRun();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        pages = drawn(vendorSheet(), vp, [&](print::PageDocument& doc) {
            // Nothing is written here, yet the write lock is taken all the same, to match the
            // transaction that the layer opens for its reads.
            exec(h, "BEGIN IMMEDIATE");
            const std::vector<ProjectRows> rows = bare.read(bare.projects(run.year), run.month);
            exec(h, "COMMIT");
            return drawSheets(vendorSheet(), doc, run, rows, shell::Today());
        });
        turnEventLoop();
    }
    state.counters["pages"] = pages;
}

// main() puts these names together from "BM_", the pair's name and "_Layer" or "_Bare", so a
// renamed function needs its entry there changed as well.
void BM_PaymentRun_Layer(benchmark::State& s) { runLayer(s, paymentSheet()); }
void BM_PaymentRun_Bare(benchmark::State& s) { runBare(s, paymentSheet()); }
void BM_PaymentFill_Layer(benchmark::State& s) { fillLayer(s, WorkTable::ByItem); }
void BM_PaymentFill_Bare(benchmark::State& s) { fillBare(s, WorkTable::ByItem); }
void BM_WorkTypeRun_Layer(benchmark::State& s) { runLayer(s, workTypeSheet()); }
void BM_WorkTypeRun_Bare(benchmark::State& s) { runBare(s, workTypeSheet()); }
void BM_VendorFill_Layer(benchmark::State& s) { fillLayer(s, WorkTable::ByVendor); }
void BM_VendorFill_Bare(benchmark::State& s) { fillBare(s, WorkTable::ByVendor); }
void BM_VendorDocument_Layer(benchmark::State& s) { vendorDocumentLayer(s); }
void BM_LeadingRun_Layer(benchmark::State& s) { runLayer(s, leadingSheet()); }
void BM_LeadingRun_Bare(benchmark::State& s) { runBare(s, leadingSheet()); }
void BM_VendorDocument_Bare(benchmark::State& s) { vendorDocumentBare(s); }

#define PERFORMANCE_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Apply(bench_support::side)
PERFORMANCE_BENCH(BM_PaymentRun_Layer);
PERFORMANCE_BENCH(BM_PaymentRun_Bare);
PERFORMANCE_BENCH(BM_PaymentFill_Layer);
PERFORMANCE_BENCH(BM_PaymentFill_Bare);
PERFORMANCE_BENCH(BM_WorkTypeRun_Layer);
PERFORMANCE_BENCH(BM_WorkTypeRun_Bare);
PERFORMANCE_BENCH(BM_VendorFill_Layer);
PERFORMANCE_BENCH(BM_VendorFill_Bare);
PERFORMANCE_BENCH(BM_VendorDocument_Layer);
PERFORMANCE_BENCH(BM_VendorDocument_Bare);
PERFORMANCE_BENCH(BM_LeadingRun_Layer);
PERFORMANCE_BENCH(BM_LeadingRun_Bare);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        // The fills commit their rows, so their syncs count on the wall clock;
        // the vendor document only reads.
        const struct {
            // The middle part of the benchmark names: "PaymentRun" stands for BM_PaymentRun_Layer
            // and BM_PaymentRun_Bare. A new pair needs an entry here to have its ratio printed.
            const char* name;
            bench_support::Waits waits;
        } pairs[] = {{"PaymentRun", bench_support::Waits::Yes},    {"PaymentFill", bench_support::Waits::Yes},
                     {"WorkTypeRun", bench_support::Waits::Yes},   {"VendorFill", bench_support::Waits::Yes},
                     {"VendorDocument", bench_support::Waits::No}, {"LeadingRun", bench_support::Waits::Yes}};
        for (const auto& p : pairs)
            bench_support::printRatio(p.name, ms, std::string("BM_") + p.name + "_Layer",
                                      std::string("BM_") + p.name + "_Bare", bench_support::kReportGoal, "layer",
                                      "bare", p.waits);
    });
}
