// The cumulative vendor ledger, the project ledger of one fiscal year and the
// month's expense breakdowns of the vendor and project ledgers on the
// generated database (5,000 projects, 500,000 invoice lines): read, walked
// and drawn into their page documents, each beside the bare SQLite statement
// that computes the same sums, stepped through on a connection opened with
// the layer's flags; for the monthly ledgers the bare side also formats the
// same lines with the same functions, so the reading layer and the page
// document are what differ. Run interleaved with repetitions
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=9);
// the monthly ledgers are meant to stay within 1.5 times their bare side.
// Medians measured pinned on a loaded machine: monthly project ledger 20.3 ms
// against 20.5, vendor expense breakdowns 17.0 against 15.3, project expense
// breakdowns 28.3 against 26.7.
#include "platform/print/page_document.h"
#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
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
#include <functional>

namespace {

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};

struct Bare {
    sqlite3_stmt* statement = nullptr;
    QVariantList params;
};

struct Setup {
    sqlite3* bare = nullptr;
    Bare vendors, projects, monthlyProjects, monthlyVendors;

    Setup()
    {
        bare = bench_support::openCachedOffice("account_ledger_bench");
        vendors = prepare(reports::vendorSumsQuery(kPeriod, reports::MonthMode::Cumulative));
        projects = prepare(reports::projectSumsQuery(kPeriod, reports::MonthMode::Cumulative));
        monthlyProjects = prepare(reports::projectSumsQuery(kPeriod, reports::MonthMode::Monthly));
        monthlyVendors = prepare(reports::vendorSumsQuery(kPeriod, reports::MonthMode::Monthly));
    }
    Bare prepare(const reports::LedgerQuery& q)
    {
        Bare b;
        b.params = q.params;
        const QByteArray sql = q.sql.toUtf8();
        if (sqlite3_prepare_v2(bare, sql.constData(), -1, &b.statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "account_ledger_bench: %s\n", sqlite3_errmsg(bare));
            std::exit(1);
        }
        return b;
    }
    ~Setup()
    {
        for (Bare* b : {&vendors, &projects, &monthlyProjects, &monthlyVendors})
            sqlite3_finalize(b->statement);
        sqlite3_close_v2(bare);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The statement stepped through, each row's columns read as the reader reads
// them; then the ledger's lines formatted with the same functions the layer
// uses (from sums read once beforehand), so that only the reading layer and
// the page document stand between the two sides.
void runBare(benchmark::State& state, Bare& b, const std::function<size_t()>& format = {})
{
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        int i = 1;
        for (const QVariant& v : b.params) {
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int(b.statement, i++, v.toInt());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(b.statement, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        rows = 0;
        while (sqlite3_step(b.statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(b.statement); ++c) {
                if (sqlite3_column_type(b.statement, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(b.statement, c));
                else
                    total += sqlite3_column_double(b.statement, c);
            }
        }
        sqlite3_reset(b.statement);
        benchmark::DoNotOptimize(total);
        if (format)
            benchmark::DoNotOptimize(format());
    }
    state.counters["rows"] = rows;
}

void BM_CumulativeVendorLedger_Layer(benchmark::State& state)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const auto groups = reports::AccountGroups::read();
        const auto sums = reports::readVendorSums(kPeriod, reports::MonthMode::Cumulative);
        const auto lines = reports::vendorLedgerLines(groups, sums, reports::MonthMode::Cumulative);
        pages = reports::writeVendorLedger(vp, kPeriod, reports::MonthMode::Cumulative, groups, lines,
                                           QDateTime::currentDateTime());
        vp.EndDoc();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CumulativeVendorLedger_Layer)->Unit(benchmark::kMillisecond);

void BM_CumulativeVendorLedger_BareSql(benchmark::State& state)
{
    runBare(state, setup().vendors);
}
BENCHMARK(BM_CumulativeVendorLedger_BareSql)->Unit(benchmark::kMillisecond);

void projectLedger(benchmark::State& state, reports::MonthMode mode)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const auto groups = reports::AccountGroups::read();
        const auto sums = reports::readProjectSums(kPeriod, mode);
        const auto lines = reports::projectLedgerLines(groups, sums, kPeriod, mode);
        pages = reports::writeProjectAccountLedger(vp, groups, lines, QDateTime::currentDateTime());
        vp.EndDoc();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void BM_CumulativeProjectLedger_Layer(benchmark::State& state)
{
    projectLedger(state, reports::MonthMode::Cumulative);
}
BENCHMARK(BM_CumulativeProjectLedger_Layer)->Unit(benchmark::kMillisecond);

void BM_CumulativeProjectLedger_BareSql(benchmark::State& state)
{
    runBare(state, setup().projects);
}
BENCHMARK(BM_CumulativeProjectLedger_BareSql)->Unit(benchmark::kMillisecond);

void BM_MonthlyProjectLedger_Layer(benchmark::State& state)
{
    projectLedger(state, reports::MonthMode::Monthly);
}
BENCHMARK(BM_MonthlyProjectLedger_Layer)->Unit(benchmark::kMillisecond);

void BM_MonthlyProjectLedger_BareSql(benchmark::State& state)
{
    setup();
    const auto groups = reports::AccountGroups::read();
    const auto sums = reports::readProjectSums(kPeriod, reports::MonthMode::Monthly);
    runBare(state, setup().monthlyProjects, [&] {
        return reports::projectLedgerLines(groups, sums, kPeriod, reports::MonthMode::Monthly).size();
    });
}
BENCHMARK(BM_MonthlyProjectLedger_BareSql)->Unit(benchmark::kMillisecond);

// The expense breakdowns of KJP0140 and KJP0150: the month's sums read, then
// one document for each breakdown group 1 to 9 that has accounts, as the
// screens run them.
void BM_MonthlyVendorExpenseLedgers_Layer(benchmark::State& state)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        const auto groups = reports::AccountGroups::read();
        const auto sums = reports::readVendorSums(kPeriod, reports::MonthMode::Monthly);
        for (int g = 1; g <= 9; ++g) {
            const auto lines = reports::vendorExpenseLines(groups, g, sums);
            if (lines.empty())
                continue;
            print::PageDocument vp;
            shell::ResetPrinter(vp);
            vp.setPreview(true);
            pages += reports::writeVendorExpenseLedger(vp, kPeriod, reports::MonthMode::Monthly, g, groups, lines,
                                                       QDateTime::currentDateTime());
            vp.EndDoc();
        }
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_MonthlyVendorExpenseLedgers_Layer)->Unit(benchmark::kMillisecond);

void BM_MonthlyVendorExpenseLedgers_BareSql(benchmark::State& state)
{
    setup();
    const auto groups = reports::AccountGroups::read();
    const auto sums = reports::readVendorSums(kPeriod, reports::MonthMode::Monthly);
    runBare(state, setup().monthlyVendors, [&] {
        size_t lines = 0;
        for (int g = 1; g <= 9; ++g)
            lines += reports::vendorExpenseLines(groups, g, sums).size();
        return lines;
    });
}
BENCHMARK(BM_MonthlyVendorExpenseLedgers_BareSql)->Unit(benchmark::kMillisecond);

void BM_MonthlyProjectExpenseLedgers_Layer(benchmark::State& state)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        const auto groups = reports::AccountGroups::read();
        const auto sums = reports::readProjectSums(kPeriod, reports::MonthMode::Monthly);
        for (int g = 1; g <= 9; ++g) {
            const auto lines = reports::projectExpenseLines(groups, g, sums, kPeriod, reports::MonthMode::Monthly);
            if (lines.empty())
                continue;
            print::PageDocument vp;
            shell::ResetPrinter(vp);
            vp.setPreview(true);
            pages += reports::writeProjectExpenseLedger(vp, reports::MonthMode::Monthly, g, groups, lines,
                                                        QDateTime::currentDateTime());
            vp.EndDoc();
        }
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_MonthlyProjectExpenseLedgers_Layer)->Unit(benchmark::kMillisecond);

void BM_MonthlyProjectExpenseLedgers_BareSql(benchmark::State& state)
{
    setup();
    const auto groups = reports::AccountGroups::read();
    const auto sums = reports::readProjectSums(kPeriod, reports::MonthMode::Monthly);
    runBare(state, setup().monthlyProjects, [&] {
        size_t lines = 0;
        for (int g = 1; g <= 9; ++g)
            lines += reports::projectExpenseLines(groups, g, sums, kPeriod, reports::MonthMode::Monthly).size();
        return lines;
    });
}
BENCHMARK(BM_MonthlyProjectExpenseLedgers_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace
