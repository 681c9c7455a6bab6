// The construction ledger of one fiscal year on the generated database
// (5,000 projects, 500,000 invoice lines, their deposits): read and drawn
// into its page document, beside the bare SQLite statement that computes
// the same per-project sums, stepped through on a connection opened with
// the layer's flags. Run interleaved with repetitions
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=9);
// the ledger is meant to stay within 2 times the bare statement.
#include "platform/print/page_document.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};

struct Setup {
    sqlite3* bare = nullptr;
    sqlite3_stmt* statement = nullptr;
    reports::ProjectQuery query;

    Setup()
    {
        bare = bench_support::openCachedOffice("ledger_bench");
        query = reports::projectRowsQuery(kPeriod, reports::ProjectSelection::All, reports::ProjectOrder::WorkType);
        const QByteArray sql = query.sql.toUtf8();
        if (sqlite3_prepare_v2(bare, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "ledger_bench: %s\n", sqlite3_errmsg(bare));
            std::exit(1);
        }
    }
    ~Setup()
    {
        sqlite3_finalize(statement);
        sqlite3_close_v2(bare);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_ConstructionLedger_Layer(benchmark::State& state)
{
    setup();
    int pages = 0;
    size_t rows = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const auto projects = reports::readProjectRows(kPeriod, reports::ProjectSelection::All,
                                                       reports::ProjectOrder::WorkType);
        rows = projects.size();
        pages = reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, projects,
                                            QDateTime::currentDateTime());
        vp.EndDoc();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["projects"] = double(rows);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ConstructionLedger_Layer)->Unit(benchmark::kMillisecond);

// The same statement and values, each row's columns read as the reader
// reads them.
void BM_ConstructionLedger_BareSql(benchmark::State& state)
{
    Setup& s = setup();
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        int i = 1;
        for (const QVariant& v : s.query.params) {
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int(s.statement, i++, v.toInt());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(s.statement, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        rows = 0;
        while (sqlite3_step(s.statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(s.statement); ++c) {
                if (sqlite3_column_type(s.statement, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(s.statement, c));
                else
                    total += sqlite3_column_double(s.statement, c);
            }
        }
        sqlite3_reset(s.statement);
        benchmark::DoNotOptimize(total);
    }
    state.counters["projects"] = rows;
}
BENCHMARK(BM_ConstructionLedger_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace
