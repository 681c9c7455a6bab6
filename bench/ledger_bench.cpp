// The construction ledger of one fiscal year on the generated database
// (5,000 projects, 500,000 invoice lines, their deposits): read and drawn
// into its page document through the layer, beside bare SQLite doing the
// same work: the same statement with the same values on a connection opened
// with the layer's flags, in one read transaction, its rows read into the
// same project rows with the same conversions and drawn by the same writer,
// so that the reading layer is what differs. Each iteration is one user
// action on both sides. The median ratio is printed at the end against the
// goal of 1.5.
#include "platform/print/page_document.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

using bench_support::BareStatement;

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
const reports::ProjectSelection kSelection = reports::ProjectSelection::All;
const reports::ProjectOrder kOrder = reports::ProjectOrder::WorkType;

sqlite3* bare()
{
    static sqlite3* h = bench_support::openCachedOffice("ledger_bench");
    return h;
}

int draw(const std::vector<reports::ProjectRow>& rows)
{
    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    const int pages = reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows,
                                                  QDateTime::currentDateTime());
    vp.EndDoc();
    return pages;
}

void BM_ConstructionLedger_Layer(benchmark::State& state)
{
    bare();
    int pages = 0;
    size_t rows = 0;
    for (auto _ : state) {
        const auto projects = reports::readProjectRows(kPeriod, kSelection, kOrder);
        rows = projects.size();
        pages = draw(projects);
        bench_support::endUserAction();
    }
    state.counters["projects"] = double(rows);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ConstructionLedger_Layer)->Unit(benchmark::kMillisecond);

// The reader's loop over the same statement: every column by its index,
// found once, read as the reader reads it.
std::vector<reports::ProjectRow> readBare(BareStatement& st)
{
    const int year = st.column("NENDO"), workType = st.column("BUCD"), code = st.column("KOJICD"),
              name = st.column("KOJINM"), customer = st.column("KKYACD"), started = st.column("Startym"),
              completed = st.column("KANSEIYM"), contract = st.column("KINGAKU"), budget = st.column("ZIKKOKIN"),
              customerName = st.column("KKYANM"), person = st.column("SYAINM"), paid = st.column("PAID"),
              paidInMonth = st.column("PAIDINMONTH"), received = st.column("RECEIVED"),
              receivedInMonth = st.column("RECEIVEDINMONTH");
    std::vector<reports::ProjectRow> rows;
    while (st.next()) {
        reports::ProjectRow r;
        r.year = st.integer(year);
        r.workType = st.integer(workType);
        r.code = st.number(code);
        r.name = st.text(name);
        r.customerCode = st.storedText(customer);
        r.started = st.date(started);
        r.completed = st.date(completed);
        r.contract = st.number(contract);
        r.budget = st.number(budget);
        r.customerName = st.text(customerName);
        r.personName = st.text(person);
        r.paid = st.number(paid);
        r.paidInMonth = st.number(paidInMonth);
        r.received = st.number(received);
        r.receivedInMonth = st.number(receivedInMonth);
        rows.push_back(std::move(r));
    }
    return rows;
}

void BM_ConstructionLedger_Bare(benchmark::State& state)
{
    const reports::ProjectQuery query = reports::projectRowsQuery(kPeriod, kSelection, kOrder);
    BareStatement st(bare(), query.sql);
    int pages = 0;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<reports::ProjectRow> projects;
        {
            bench_support::BareSnapshot snapshot(bare());
            projects = readBare(st.bind(query.params));
        }
        rows = projects.size();
        pages = draw(projects);
        bench_support::endUserAction();
    }
    state.counters["projects"] = double(rows);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ConstructionLedger_Bare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("工事台帳", ms, "BM_ConstructionLedger_Layer", "BM_ConstructionLedger_Bare",
                                  bench_support::kReportGoal);
    });
}
