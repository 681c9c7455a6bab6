// The cumulative vendor ledger, the project ledger of one fiscal year
// (cumulative and monthly) and the month's expense breakdowns of the vendor
// and project ledgers on the generated database (5,000 projects, 500,000
// invoice lines): read, walked and drawn into their page documents through
// the layer, each beside bare SQLite doing the same work: the account table
// and the same sums statement with the same values on a connection opened
// with the layer's flags, in one read transaction, read into the same
// account groups and sums with the same conversions, then the same lines
// made and drawn by the same functions, so that the reading layer is what
// differs. Each iteration is one user action on both sides. The median
// ratios are printed at the end against the goal of 1.5.
#include "platform/print/page_document.h"
#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <functional>

namespace {

using bench_support::BareStatement;
using reports::MonthMode;

// Fiscal year 2020 together with March 2021. The bare readers and the layer readers all take this
// one value, so the parameters bound on the two sides cannot drift apart.
const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};

// The handle is opened by the first call and returned unchanged by every later one, so all bare
// readers of the program share one connection.
sqlite3* bare()
{
    static sqlite3* h = bench_support::openCachedOffice("account_ledger_bench");
    return h;
}

// What a ledger reads: the account groups and the sums of the mode.
template <typename Sums>
struct Read {
    reports::AccountGroups groups;
    std::vector<Sums> sums;
};

// --- the bare readers --------------------------------------------------------

// The text AccountGroups::read runs.
const char* const kAccountsSql = "SELECT ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE FROM ZAIM_MST ORDER BY ZAIMCD";

// Columns are taken by position, so this must stay in step with the column order of kAccountsSql
// and with the field order of AccountRow.
reports::AccountGroups bareGroups(BareStatement& st)
{
    std::vector<reports::AccountRow> rows;
    // The statement is kept between iterations and has no parameters to bind, so it has to be
    // reset here before it can be walked again from the first row.
    st.reset();
    while (st.next())
        rows.push_back({st.value(0), st.text(1), st.integer(2), st.text(3), st.integer(4)});
    return reports::AccountGroups(rows);
}

// Reads the vendor sums without the layer. The statements are prepared in the constructor, so
// read() pays only for binding, stepping and converting, and may be called once an iteration.
class BareVendors {
public:
    explicit BareVendors(MonthMode mode)
        : query_(reports::vendorSumsQuery(kPeriod, mode)), accounts_(bare(), kAccountsSql), sums_(bare(), query_.sql)
    {}
    Read<reports::VendorSums> read()
    {
        // Opened before the first statement and held until the return, so that the account table
        // and the sums are read from the same state of the database.
        bench_support::BareSnapshot snapshot(bare());
        Read<reports::VendorSums> r{bareGroups(accounts_), {}};
        BareStatement& st = sums_.bind(query_.params);
        // The positions are resolved by name once a read, ahead of the loop, so that each row is
        // then read by plain index.
        const int v = st.column("V"), name = st.column("GYOSNM"), z = st.column("Z"), a = st.column("A"),
                  t = st.column("T");
        while (st.next()) {
            const int vendor = st.integer(v);
            // Folds the rows into one entry a vendor by comparing with the last entry only, which
            // relies on a vendor's rows arriving next to each other. Rows of vendors 7, 7, 9 give
            // two entries with two accounts and one. The test for empty comes first because back()
            // needs an element.
            if (r.sums.empty() || r.sums.back().vendor != vendor)
                r.sums.push_back({vendor, st.text(name), {}});
            r.sums.back().accounts.push_back({st.value(z), st.number(a), st.number(t)});
        }
        return r;
    }

private:
    // Must stay declared ahead of the statements: members are initialised in order of declaration,
    // and sums_ is prepared from query_.sql.
    reports::LedgerQuery query_;
    BareStatement accounts_, sums_;
};

// The project counterpart of BareVendors, with the same life cycle: prepared once, read once an
// iteration inside its own snapshot.
class BareProjects {
public:
    explicit BareProjects(MonthMode mode)
        : query_(reports::projectSumsQuery(kPeriod, mode)), accounts_(bare(), kAccountsSql), sums_(bare(), query_.sql)
    {}
    Read<reports::ProjectSums> read()
    {
        bench_support::BareSnapshot snapshot(bare());
        Read<reports::ProjectSums> r{bareGroups(accounts_), {}};
        BareStatement& st = sums_.bind(query_.params);
        const int done = st.column("DONE"), workType = st.column("BUCD"), code = st.column("KOJICD"),
                  name = st.column("KOJINM"), account = st.column("ZAIMCD"), amount = st.column("KINGAKU"),
                  tax = st.column("TAX");
        while (st.next()) {
            const double project = st.number(code);
            // The project code is a double and is compared exactly, so a row joins the last entry
            // only when its code is the identical value. Otherwise a new entry starts, taking its
            // state, work type and name from that first row.
            if (r.sums.empty() || r.sums.back().code != project)
                r.sums.push_back({st.integer(done) != 0, st.integer(workType), project, st.text(name), {}});
            r.sums.back().accounts.push_back({st.value(account), st.number(amount), st.number(tax)});
        }
        return r;
    }

private:
    // Declared first for the same reason as in BareVendors: sums_ is built from its text.
    reports::LedgerQuery query_;
    BareStatement accounts_, sums_;
};

// --- the documents, drawn alike on both sides -------------------------------

print::PageDocument& fresh(print::PageDocument& vp)
{
    // The reset comes first and the preview flag after it, so the reset cannot undo the flag.
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    return vp;
}

// Making the lines, drawing them and closing the document all happen here, so they are timed
// equally on both sides. The mode is fixed to cumulative, so only sums read in that mode may be
// passed in.
int vendorLedger(const Read<reports::VendorSums>& r)
{
    const auto lines = reports::vendorLedgerLines(r.groups, r.sums, MonthMode::Cumulative);
    print::PageDocument vp;
    const int pages = reports::writeVendorLedger(fresh(vp), kPeriod, MonthMode::Cumulative, r.groups, lines,
                                                 QDateTime::currentDateTime());
    vp.EndDoc();
    return pages;
}

// Takes the mode as an argument because both project ledgers use it. It must be the mode the sums
// were read with, which is why the callers name it twice.
int projectLedger(const Read<reports::ProjectSums>& r, MonthMode mode)
{
    const auto lines = reports::projectLedgerLines(r.groups, r.sums, kPeriod, mode);
    print::PageDocument vp;
    const int pages = reports::writeProjectAccountLedger(fresh(vp), r.groups, lines, QDateTime::currentDateTime());
    vp.EndDoc();
    return pages;
}

// One document for each breakdown group 1 to 9 that has lines, as the
// screens run them.
int vendorExpenses(const Read<reports::VendorSums>& r)
{
    int pages = 0;
    for (int g = 1; g <= 9; ++g) {
        const auto lines = reports::vendorExpenseLines(r.groups, g, r.sums);
        // A group without lines gets no document at all and adds nothing to the page count.
        if (lines.empty())
            continue;
        print::PageDocument vp;
        pages += reports::writeVendorExpenseLedger(fresh(vp), kPeriod, MonthMode::Monthly, g, r.groups, lines,
                                                   QDateTime::currentDateTime());
        vp.EndDoc();
    }
    return pages;
}

// Works as vendorExpenses does, but the line maker also needs the period and the mode.
int projectExpenses(const Read<reports::ProjectSums>& r)
{
    int pages = 0;
    for (int g = 1; g <= 9; ++g) {
        const auto lines = reports::projectExpenseLines(r.groups, g, r.sums, kPeriod, MonthMode::Monthly);
        if (lines.empty())
            continue;
        print::PageDocument vp;
        pages += reports::writeProjectExpenseLedger(fresh(vp), MonthMode::Monthly, g, r.groups, lines,
                                                    QDateTime::currentDateTime());
        vp.EndDoc();
    }
    return pages;
}

// The timed loop shared by all benchmarks here: read() makes the groups and sums, draw() turns
// them into documents and returns the page count. The temporary from read() lives until draw() has
// returned, so draw may take it by reference.
template <typename Reader, typename Draw>
void run(benchmark::State& state, Reader read, Draw draw)
{
    // Opens the shared connection ahead of the loop, so that opening the database does not count
    // in the first iteration of either side.
    bare();
    int pages = 0;
    for (auto _ : state) {
        pages = draw(read());
        bench_support::endUserAction();
    }
    // The page count of the last iteration. Equal counts on the Layer and Bare side of a pair show
    // that both drew the same amount.
    state.counters["pages"] = pages;
}

Read<reports::VendorSums> layerVendors(MonthMode mode)
{
    // A braced list is evaluated from left to right, so the accounts are read before the sums, in
    // the order the bare readers use.
    return {reports::AccountGroups::read(), reports::readVendorSums(kPeriod, mode)};
}

Read<reports::ProjectSums> layerProjects(MonthMode mode)
{
    return {reports::AccountGroups::read(), reports::readProjectSums(kPeriod, mode)};
}

void BM_CumulativeVendorLedger_Layer(benchmark::State& s)
{
    run(
        s, [] { return layerVendors(MonthMode::Cumulative); }, vendorLedger);
}
void BM_CumulativeVendorLedger_Bare(benchmark::State& s)
{
    // Built before run() starts the loop, which keeps preparing the statements out of the measured
    // time. The lambda holds it by reference and reuses it in every iteration.
    BareVendors b(MonthMode::Cumulative);
    run(
        s, [&] { return b.read(); }, vendorLedger);
}
void BM_CumulativeProjectLedger_Layer(benchmark::State& s)
{
    run(
        s, [] { return layerProjects(MonthMode::Cumulative); },
        [](const Read<reports::ProjectSums>& r) { return projectLedger(r, MonthMode::Cumulative); });
}
void BM_CumulativeProjectLedger_Bare(benchmark::State& s)
{
    BareProjects b(MonthMode::Cumulative);
    run(
        s, [&] { return b.read(); },
        [](const Read<reports::ProjectSums>& r) { return projectLedger(r, MonthMode::Cumulative); });
}
void BM_MonthlyProjectLedger_Layer(benchmark::State& s)
{
    run(
        s, [] { return layerProjects(MonthMode::Monthly); },
        [](const Read<reports::ProjectSums>& r) { return projectLedger(r, MonthMode::Monthly); });
}
void BM_MonthlyProjectLedger_Bare(benchmark::State& s)
{
    BareProjects b(MonthMode::Monthly);
    run(
        s, [&] { return b.read(); },
        [](const Read<reports::ProjectSums>& r) { return projectLedger(r, MonthMode::Monthly); });
}
void BM_MonthlyVendorExpenseLedgers_Layer(benchmark::State& s)
{
    run(
        s, [] { return layerVendors(MonthMode::Monthly); }, vendorExpenses);
}
void BM_MonthlyVendorExpenseLedgers_Bare(benchmark::State& s)
{
    // Read in monthly mode because vendorExpenses writes its documents as monthly ones.
    BareVendors b(MonthMode::Monthly);
    run(
        s, [&] { return b.read(); }, vendorExpenses);
}
void BM_MonthlyProjectExpenseLedgers_Layer(benchmark::State& s)
{
    run(
        s, [] { return layerProjects(MonthMode::Monthly); }, projectExpenses);
}
void BM_MonthlyProjectExpenseLedgers_Bare(benchmark::State& s)
{
    BareProjects b(MonthMode::Monthly);
    run(
        s, [&] { return b.read(); }, projectExpenses);
}

// The shared middle part of the benchmark names. main builds BM_CumulativeVendorLedger_Layer and
// BM_CumulativeVendorLedger_Bare from the first entry, so a renamed benchmark must be renamed here
// too, and one that is not listed gets no ratio.
const char* const kPairs[] = {"CumulativeVendorLedger", "CumulativeProjectLedger", "MonthlyProjectLedger",
                              "MonthlyVendorExpenseLedgers", "MonthlyProjectExpenseLedgers"};

}  // namespace

BENCHMARK(BM_CumulativeVendorLedger_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_CumulativeVendorLedger_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_CumulativeProjectLedger_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_CumulativeProjectLedger_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyProjectLedger_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyProjectLedger_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyVendorExpenseLedgers_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyVendorExpenseLedgers_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyProjectExpenseLedgers_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MonthlyProjectExpenseLedgers_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        for (const char* pair : kPairs)
            bench_support::printRatio(pair, ms, std::string("BM_") + pair + "_Layer",
                                      std::string("BM_") + pair + "_Bare", bench_support::kReportGoal);
    });
}
