// 支払内訳集計表 of one month of the generated office (800 vendors, 500,000
// invoice lines over ten years), both methods and the bill section: the
// whole run into a page document through the layer, beside bare SQLite
// doing the same work: the same two statements with the same values on a
// connection opened with the layer's flags, in one read transaction, each
// row read as the summary reads it and drawn by the same summary writer, so
// that the reading layer is what differs. Each iteration is one user action
// on both sides. The median ratio is printed at the end against the goal
// of 1.5.
#include "platform/print/page_document.h"
#include "reports/monthly/method_summary.h"
#include "shell/period.h"
#include "shell/preview/preview.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace reports;
using namespace reports::monthly;
using bench_support::BareStatement;

const Month kMonth = monthOf(QDate(2019, 11, 1));

sqlite3* bare()
{
    static sqlite3* h = bench_support::openCachedOffice("method_summary_bench");
    return h;
}

print::PageDocument& fresh(print::PageDocument& vp)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    return vp;
}

void BM_MethodSummary_Layer(benchmark::State& state)
{
    bare();
    ListRun run;
    for (auto _ : state) {
        print::PageDocument vp;
        run = runMethodSummary(kMonth, MethodChoice::Both, [&]() -> print::PageDocument& { return fresh(vp); });
        bench_support::endUserAction();
    }
    state.counters["rows"] = run.records;
    state.counters["pages"] = run.pages;
}

void BM_MethodSummary_Bare(benchmark::State& state)
{
    BareStatement vendors(bare(), methodSummarySql()), bills(bare(), monthBillsSql());
    const int code = vendors.column("GYOSCD"), name = vendors.column("GYOSNM"), method = vendors.column("HOUHOU"),
              amount = vendors.column("SKIN"), tax = vendors.column("STAX"), tegata = vendors.column("STEGATA"),
              safety = vendors.column("SANZEN"), fee2 = vendors.column("SKAIHI2"),
              advances = vendors.column("STATEKAE");
    const int billCode = bills.column("GYOSCD"), billName = bills.column("GYOSNAME"), bill = bills.column("TEGATA"),
              settled = bills.column("KESSAIBI");
    ListRun run;
    for (auto _ : state) {
        print::PageDocument vp;
        {
            bench_support::BareSnapshot snapshot(bare());
            MethodSummaryWriter out(
                kMonth, MethodChoice::Both, [&]() -> print::PageDocument& { return fresh(vp); },
                QDateTime::currentDateTime());
            vendors.bind(1, bench_support::isoDate(kMonth.from)).bind(2, kMonth.end);
            while (vendors.next())
                out.vendor(vendors.isNull(code) ? QVariant(0) : vendors.value(code), vendors.text(name),
                           vendors.integer(method), vendors.number(amount), vendors.number(tax), vendors.number(tegata),
                           vendors.number(safety), vendors.number(fee2), vendors.number(advances));
            if (!out.endVendors()) {
                state.SkipWithError("no vendor in the month");
                break;
            }
            bills.bind(1, bench_support::isoDate(kMonth.from)).bind(2, kMonth.end);
            while (bills.next())
                out.bill(bills.value(billCode), bills.text(billName), bills.number(bill), bills.value(settled, true));
            run = out.finish();
        }
        bench_support::endUserAction();
    }
    state.counters["rows"] = run.records;
    state.counters["pages"] = run.pages;
}

}  // namespace

BENCHMARK(BM_MethodSummary_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_MethodSummary_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("支払内訳集計表", ms, "BM_MethodSummary_Layer", "BM_MethodSummary_Bare",
                                  bench_support::kReportGoal);
    });
}
