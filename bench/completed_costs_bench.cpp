// 完成工事支払累計 (KJP0200) and 財務大科目集計（累計） (KJP0260) of the
// generated office (5,000 projects, 500,000 invoice lines) for February of
// its last fiscal year but one: each document recorded through the layer
// beside bare SQLite doing the same work: the same statements with the same
// bound values, prepared once, on a connection opened with the layer's
// flags, in one read transaction; the same sums folded the same way (each
// project found again by its code in a hash, as the reader finds it) and
// drawn into a page document of its own through the same row texts and page
// rules. Each iteration is one user action on both sides. The median ratios
// are printed at the end against the goal of 1.5.
#include "platform/print/page_document.h"
#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_payments.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <map>
#include <memory>

namespace {

using namespace reports::analysis;
using bench_support::BareStatement;

const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0, 0));

struct Setup {
    sqlite3* bare = nullptr;
    reports::LedgerPeriod period;

    Setup()
    {
        const gendata::Options options;
        bare = bench_support::openCachedOffice("completed_costs_bench", options);
        const int year = options.firstYear + options.years - 2;
        period = {year, QDate(year + 1, 2, 1)};
    }
    ~Setup() { bench_support::closeBare(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

print::PageDocument& freshDocument(print::PageDocument& vp)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    return vp;
}

void BM_PaymentTotals_Layer(benchmark::State& state)
{
    Setup& s = setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        writeCompletedPaymentTotals(freshDocument(vp), s.period, kStart);
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

// The text readAccountChart runs.
const char* const kChartSql = "SELECT ZAIMCD, DAICD, DAINM, GCODE, ZAIMNM FROM ZAIM_MST ORDER BY rowid";

void BM_PaymentTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const reports::LedgerQuery projectsQuery = completedProjectsQuery(s.period),
                               costsQuery = completedCostsQuery(s.period);
    BareStatement projects(s.bare, projectsQuery.sql), costs(s.bare, costsQuery.sql), accounts(s.bare, kChartSql);
    int pages = 0;
    for (auto _ : state) {
        std::vector<CompletedProject> listed;
        AccountChart chart;
        {
            bench_support::BareSnapshot snapshot(s.bare);
            // Each project found again by its code in a hash, as the reader finds it.
            QHash<double, size_t> index;
            for (projects.bind(projectsQuery.params); projects.next();) {
                const double code = projects.number(0);
                index.insert(code, listed.size());
                listed.push_back({code, projects.integer(1), projects.text(2), projects.number(3), {}});
            }
            if (!listed.empty())
                for (costs.bind(costsQuery.params); costs.next();) {
                    const auto it = index.constFind(costs.number(0));
                    if (it != index.cend())
                        listed[*it].costs.push_back({accountCodeOf(costs.value(1)), costs.number(2), costs.number(3)});
                }
            for (accounts.reset(); accounts.next();)
                chart.accounts.push_back({accountCodeOf(accounts.value(0)), accounts.integer(1), accounts.text(2),
                                          accounts.integer(3), accounts.text(4)});
        }
        print::PageDocument vp;
        freshDocument(vp);
        writeCompletedDocument(vp, s.period, 0, paymentTotalsHead(chart), paymentTotalsLines(chart, listed), kStart);
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_AccountTotals_Layer(benchmark::State& state)
{
    Setup& s = setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        writeAccountTotals(freshDocument(vp), reports::MonthMode::Cumulative, s.period, kStart);
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_AccountTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const reports::MonthMode mode = reports::MonthMode::Cumulative;
    // One statement a section, prepared once as the layer's cache keeps them.
    std::map<AccountSection, std::pair<reports::LedgerQuery, std::unique_ptr<BareStatement>>> sections;
    for (const AccountSection section :
         {AccountSection::Completed, AccountSection::Uncompleted, AccountSection::Overhead}) {
        reports::LedgerQuery q = majorAccountQuery(section, mode, s.period);
        auto st = std::make_unique<BareStatement>(s.bare, q.sql);
        sections.emplace(section, std::make_pair(std::move(q), std::move(st)));
    }
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        {
            bench_support::BareSnapshot snapshot(s.bare);
            drawAccountTotals(freshDocument(vp), mode, s.period, kStart, [&](AccountSection section) {
                auto& [q, statement] = sections.at(section);
                BareStatement& st = statement->bind(q.params);
                const int d = st.column("D"), name = st.column("DAINM"), amount = st.column("AMOUNT"),
                          tax = st.column("TAX");
                std::vector<MajorAccountSum> sums;
                while (st.next()) {
                    const int major = st.integer(d);
                    if (sums.empty() || sums.back().major != major)
                        sums.push_back({major, st.text(name), 0, 0});
                    sums.back().amount += st.number(amount);
                    sums.back().tax += st.number(tax);
                }
                return sums;
            });
        }
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

BENCHMARK(BM_PaymentTotals_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_PaymentTotals_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_AccountTotals_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_AccountTotals_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("完成工事支払累計", ms, "BM_PaymentTotals_Layer", "BM_PaymentTotals_Bare",
                                  bench_support::kReportGoal);
        bench_support::printRatio("財務大科目集計（累計）", ms, "BM_AccountTotals_Layer", "BM_AccountTotals_Bare",
                                  bench_support::kReportGoal);
    });
}
