// The work table of 完成工事実績算定 (KJP0210) filled for ten picks, the
// generated office's largest completion groups (by invoice lines), through
// the layer (one transaction: emptied, then per member the grouped sums of
// the invoice lines, estimates and orders, one row per pick and item),
// beside bare SQLite running the same statements in one transaction and
// making the rows with the same figures code. Both work on one copy of the
// generated database, opened with the same flags. Each iteration is one
// user action on both sides; the median ratio is printed at the end against
// the goal of 1.5.
#include "gendata.h"
#include "reports/analysis/performance_table.h"
#include "shell/database.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

using reports::analysis::PerformancePick;

// The data both sides share: one writable copy of the generated database, a bare connection to it
// and the picks. The destructor body closes the connection before the member dir is destroyed, so
// the folder is removed only after SQLite has let go of the file.
struct Setup {
    QTemporaryDir dir;  // the copy the fills write to
    sqlite3* bare = nullptr;
    std::vector<PerformancePick> picks;
    int members = 0;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        const QString path = dir.filePath(QStringLiteral("DATA.MDB"));
        // An empty path from the cache and a failed copy both end the process here; when no error
        // text was set, the target path is printed in its place.
        if (cached.isEmpty() || !QFile::copy(cached, path)) {
            std::fprintf(stderr, "performance_bench: %s\n", qPrintable(error.isEmpty() ? path : error));
            std::exit(1);
        }
        // QFile::copy carries the source's permissions over, so write access is granted explicitly
        // in case the cached file is read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Points the layer at the same copy that the bare connection opens below.
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        bare = bench_support::openBare(path);
        sqlite3_stmt* st = nullptr;
        // The join yields one row per invoice line, so area and member count come from subqueries
        // on KOJI_MST alone: a project with three lines would otherwise add its MENSEKI three
        // times. total() gives 0.0 where sum() would give NULL, and the second sort key keeps the
        // ten picks the same when line counts tie.
        sqlite3_prepare_v2(
            bare,
            "SELECT k.KANKOJICD, (SELECT total(MENSEKI) FROM KOJI_MST m WHERE m.KANKOJICD = k.KANKOJICD),"
            " (SELECT count(*) FROM KOJI_MST m WHERE m.KANKOJICD = k.KANKOJICD)"
            " FROM SEIK_HYO s JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
            " GROUP BY k.KANKOJICD ORDER BY count(*) DESC, k.KANKOJICD LIMIT 10",
            -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            picks.push_back({sqlite3_column_double(st, 0), sqlite3_column_double(st, 1)});
            members += sqlite3_column_int(st, 2);
        }
        sqlite3_finalize(st);
    }
    ~Setup() { bench_support::closeBare(bare); }
};

Setup& setup()
{
    // Built on first use and kept until exit, so copying and picking happen once, outside the
    // timed loops.
    static Setup s;
    return s;
}

void BM_PerformanceFill_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        shell::ScopedTransaction tx;
        benchmark::DoNotOptimize(reports::analysis::fillPerformanceTable(s.picks));
        tx.Commit();
        bench_support::endUserAction();
    }
    state.counters["members"] = s.members;
}

// Owns one prepared statement for the whole benchmark. st stays null if preparing fails, and
// sqlite3_finalize accepts null.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const QString& sql)
    {
        sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    }
    ~Statement() { sqlite3_finalize(st); }
    sqlite3_stmt* bind(double v)
    {
        // SQLite refuses to bind to a statement that is still being stepped, so the reset comes
        // first. It also ends the previous result: one Statement serves one cursor at a time.
        sqlite3_reset(st);
        sqlite3_bind_double(st, 1, v);
        return st;
    }
};

// Sums of one item over all members of a pick. The zero defaults stand for figures that no query
// delivered for that item.
struct ItemSums {
    int major = 0;
    double estimate = 0, budget = 0, paid = 0, outside = 0, ordered = 0;
};

// The same statements, the same sums and figures, the rows bound and written.
void BM_PerformanceFill_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const reports::analysis::PerformanceSql& sql = reports::analysis::performanceSql();
    Statement project(s.bare, sql.project), members(s.bare, sql.members), payments(s.bare, sql.payments),
        estimates(s.bare, sql.estimates), orders(s.bare, sql.orders), insert(s.bare, sql.insert),
        empty(s.bare, QStringLiteral("DELETE FROM W_KJP0210_A"));
    if (!project.st || !payments.st || !insert.st || !empty.st) {
        state.SkipWithError(sqlite3_errmsg(s.bare));
        return;
    }
    for (auto _ : state) {
        // Takes the write lock at once instead of at the first DELETE.
        bench_support::exec(s.bare, "BEGIN IMMEDIATE");
        sqlite3_reset(empty.st);
        sqlite3_step(empty.st);
        bool found = false;
        for (const PerformancePick& pick : s.picks) {
            sqlite3_stmt* p = project.bind(pick.code);
            if (sqlite3_step(p) != SQLITE_ROW)
                continue;
            // sqlite3_column_double turns NULL into 0, so the column type is tested first and a
            // missing group reaches completionGroupOf as a null QVariant.
            const double g = reports::analysis::completionGroupOf(sqlite3_column_type(p, 0) == SQLITE_NULL
                                                                      ? QVariant()
                                                                      : QVariant(sqlite3_column_double(p, 0)),
                                                                  pick.code);
            // Read in full before the sums, because each of the three queries below walks the list
            // again.
            std::vector<double> codes;
            for (sqlite3_stmt* m = members.bind(g); sqlite3_step(m) == SQLITE_ROW;)
                codes.push_back(sqlite3_column_double(m, 0));
            // Shared by the three queries, which merge by item: 100 paid by one member and 50 by
            // another on the same item become one entry, and one inserted row, with 150.
            std::map<int, ItemSums> items;
            // Relies on a common row shape: item first, then a value whose being positive sets
            // found, then the figures that add reads, and the major number last, wherever that
            // falls.
            auto each = [&](Statement& q, auto&& add) {
                for (const double member : codes)
                    for (sqlite3_stmt* r = q.bind(member); sqlite3_step(r) == SQLITE_ROW;) {
                        found = found || sqlite3_column_int(r, 1) > 0;
                        ItemSums& sums = items[sqlite3_column_int(r, 0)];
                        sums.major = sqlite3_column_int(r, sqlite3_column_count(r) - 1);
                        add(sums, r);
                    }
            };
            each(payments, [](ItemSums& x, sqlite3_stmt* r) {
                x.paid += sqlite3_column_double(r, 2);
                x.outside += sqlite3_column_double(r, 3);
            });
            each(estimates, [](ItemSums& x, sqlite3_stmt* r) {
                x.estimate += sqlite3_column_double(r, 2);
                x.budget += sqlite3_column_double(r, 3);
            });
            each(orders, [](ItemSums& x, sqlite3_stmt* r) { x.ordered += sqlite3_column_double(r, 2); });
            for (const auto& [item, x] : items) {
                const reports::analysis::PerformanceFigures f = reports::analysis::performanceFigures(item, x.budget,
                                                                                                      x.paid, x.ordered,
                                                                                                      pick.area);
                // In the parameter order of the insert statement: values[0] goes to parameter 1.
                // Indexes 2 and 3, item and major, are bound as integers and the rest as doubles.
                // All 14 are bound for every row, so nothing is left over from the row before.
                const double values[] = {g,       pick.code, double(item), double(x.major), x.estimate,   f.budget,
                                         x.paid,  x.outside, x.ordered,    f.budgetRatio,   f.difference, f.orderRatio,
                                         f.perM2, f.perTsubo};
                sqlite3_reset(insert.st);
                for (int i = 0; i < 14; ++i)
                    if (i == 2 || i == 3)
                        sqlite3_bind_int(insert.st, i + 1, int(values[i]));
                    else
                        sqlite3_bind_double(insert.st, i + 1, values[i]);
                sqlite3_step(insert.st);
            }
        }
        // Inside the timed loop, as tx.Commit() is on the layer's side, so both pay for writing
        // the transaction out.
        bench_support::exec(s.bare, "COMMIT");
        benchmark::DoNotOptimize(found);
        bench_support::endUserAction();
    }
    state.counters["members"] = s.members;
}

BENCHMARK(BM_PerformanceFill_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_PerformanceFill_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        // The fill commits: its syncs count on the wall clock.
        bench_support::printWaitingRatio("PerformanceFill", ms, "BM_PerformanceFill_Layer", "BM_PerformanceFill_Bare",
                                         bench_support::kReportGoal);
    });
}
