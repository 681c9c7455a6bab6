// 業者別支払一覧表 of one month of the generated office (800 vendors, 500,000
// invoice lines over ten years): the whole run into a page document through
// the layer, beside bare SQLite doing the same work: the same grouped
// statement with the same values on a connection opened with the layer's
// flags, in one read transaction, each record read as the list reads it
// and drawn by the same list writer, so that the reading layer is what
// differs. Each iteration is one user action on both sides. The median
// ratio is printed at the end against the goal of 1.5.
#include "platform/print/page_document.h"
#include "reports/monthly/vendor_payment_list.h"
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
    static sqlite3* h = bench_support::openCachedOffice("vendor_payment_list_bench");
    return h;
}

print::PageDocument& fresh(print::PageDocument& vp)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    return vp;
}

void BM_VendorPaymentList_Layer(benchmark::State& state)
{
    bare();
    ListRun run;
    for (auto _ : state) {
        print::PageDocument vp;
        run = runVendorPaymentList(kMonth, [&]() -> print::PageDocument& { return fresh(vp); });
        bench_support::endUserAction();
    }
    state.counters["rows"] = run.records;
    state.counters["pages"] = run.pages;
}

void BM_VendorPaymentList_Bare(benchmark::State& state)
{
    BareStatement st(bare(), vendorPaymentListSql());
    const int vendor = st.column("GYOSCD"), project = st.column("KOJICD"), account = st.column("ZAIMCD"),
              amount = st.column("SKIN"), tax = st.column("STAX"), vendorName = st.column("GYOSNM"),
              projectName = st.column("KOJINM"), accountName = st.column("ZAIMNM");
    ListRun run;
    for (auto _ : state) {
        print::PageDocument vp;
        {
            bench_support::BareSnapshot snapshot(bare());
            st.bind(1, bench_support::isoDate(kMonth.from)).bind(2, kMonth.end);
            VendorPaymentListWriter out(fresh(vp), kMonth, QDateTime::currentDateTime());
            while (st.next())
                out.record(st.isNull(vendor) ? QVariant(0) : st.value(vendor), st.value(project), st.value(account),
                           st.number(amount), st.number(tax), st.text(vendorName), st.text(projectName),
                           st.text(accountName));
            run = out.finish();
        }
        bench_support::endUserAction();
    }
    state.counters["rows"] = run.records;
    state.counters["pages"] = run.pages;
}

}  // namespace

BENCHMARK(BM_VendorPaymentList_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_VendorPaymentList_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("業者別支払一覧表", ms, "BM_VendorPaymentList_Layer", "BM_VendorPaymentList_Bare",
                                  bench_support::kReportGoal);
    });
}
