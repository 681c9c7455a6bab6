// The construction ledger of one fiscal year on the generated database
// (5,000 projects, 500,000 invoice lines, their deposits): read and drawn
// into its page document through the layer, beside bare SQLite doing the
// same work: the same statement with the same values on a connection opened
// with the layer's flags, in one read transaction, its rows read into the
// same project rows with the same conversions and drawn by the same writer,
// so that the reading layer is what differs. A second bare side runs the
// same statement through the C API and makes every cell by plain C++
// (integers to text with grouping, snprintf for codes and months), the
// group sums in whole yen, handing the same cells to the same ledger
// document; the two documents are compared once, page by page. Each
// iteration is one user action on both sides. The median ratios are printed
// at the end against the goal of 1.5.
#include "platform/print/page_document.h"
#include "reports/document/ledger_document.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"
#include "support/plain_text.h"
#include "support/report_bare.h"
#include "support/same_output.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using bench_support::BareStatement;

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
const reports::ProjectSelection kSelection = reports::ProjectSelection::All;
const reports::ProjectOrder kOrder = reports::ProjectOrder::WorkType;
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));

sqlite3* bare()
{
    static sqlite3* h = bench_support::openCachedOffice("ledger_bench");
    return h;
}

int draw(const std::vector<reports::ProjectRow>& rows, print::PageDocument& vp)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    const int pages = reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows, kPrinted);
    vp.EndDoc();
    return pages;
}

int draw(const std::vector<reports::ProjectRow>& rows)
{
    print::PageDocument vp;
    return draw(rows, vp);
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
BENCHMARK(BM_ConstructionLedger_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

void BM_ConstructionLedger_Bare(benchmark::State& state)
{
    const reports::ProjectQuery query = bench_support::wholeYearQuery(kPeriod, kSelection, kOrder);
    BareStatement st(bare(), query.sql);
    int pages = 0;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<reports::ProjectRow> projects;
        {
            bench_support::BareSnapshot snapshot(bare());
            projects = bench_support::readProjectRows(st.bind(query.params));
        }
        rows = projects.size();
        pages = draw(projects);
        bench_support::endUserAction();
    }
    state.counters["projects"] = double(rows);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ConstructionLedger_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

// --- the same ledger, its cells by plain C++ ---------------------------------

struct PlainColumns {
    explicit PlainColumns(const BareStatement& st)
        : workType(st.column("BUCD")), code(st.column("KOJICD")), name(st.column("KOJINM")),
          started(st.column("Startym")), completed(st.column("KANSEIYM")), contract(st.column("KINGAKU")),
          budget(st.column("ZIKKOKIN")), customerName(st.column("KKYANM")), person(st.column("SYAINM")),
          paid(st.column("PAID")), received(st.column("RECEIVED"))
    {}
    int workType, code, name, started, completed, contract, budget, customerName, person, paid, received;
};

// The statement's rows drawn: the cells of each project, a 【計】 row under
// each work type whose sums are not all 0, 【総計】 at the end.
int drawPlain(BareStatement& st, const PlainColumns& c, print::PageDocument& vp)
{
    using namespace bench_support::plain;
    const reports::ProjectLedger& ledger = reports::constructionLedger();
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    reports::LedgerDocument doc(vp, reports::ledgerTitle(kPeriod.year, QString::fromUtf16(ledger.name), kPeriod.month),
                                reports::projectLedgerFormat(ledger), reports::projectLedgerHead(ledger), kPrinted);
    doc.begin();
    const int runMonth = kPeriod.month.year() * 100 + kPeriod.month.month();
    // contract, paid, received, uncollected, budget, unpaid
    using Sums = std::array<long long, 6>;
    Sums group{}, total{};
    const auto sumsRow = [](const char16_t* label, const Sums& sums) {
        QStringList cells{QString(), QString(), QString(), QString(), QString(), QString(), QString::fromUtf16(label)};
        for (const long long v : sums)
            cells << grouped(double(v));
        return cells << QString();
    };
    const auto closeGroup = [&](bool last) {
        if (std::any_of(group.begin(), group.end(), [](long long v) { return v != 0; })) {
            const QStringList row = sumsRow(u"【計】", group);
            last ? doc.closingRow(row) : doc.groupRow(row);
            for (size_t i = 0; i < total.size(); ++i)
                total[i] += group[i];
        }
        group = {};
    };
    sqlite3_stmt* r = st.get();
    bool first = true;
    int workType = 0;
    QStringList cells;
    while (st.next()) {
        const int w = sqlite3_column_int(r, c.workType);
        if (!first && w != workType)
            closeGroup(false);
        first = false;
        workType = w;
        const double contract = sqlite3_column_double(r, c.contract), paid = sqlite3_column_double(r, c.paid),
                     received = sqlite3_column_double(r, c.received), budget = sqlite3_column_double(r, c.budget);
        cells.clear();
        cells << integer(w);
        QString code;
        cents(code, sqlite3_column_double(r, c.code));
        cells << code << trimmed(r, c.name) << trimmed(r, c.customerName);
        QString month;
        if (Day d; isoDay(r, c.started, &d))
            date(month, "%02d/%02d", d.year % 100, d.month);
        cells << month << trimmed(r, c.person);
        QString completed;
        if (Day d; isoDay(r, c.completed, &d) && d.year * 100 + d.month <= runMonth)
            date(completed, "%04d/%02d", d.year, d.month);
        cells << completed;
        const Sums amounts{std::llround(contract), std::llround(paid),
                           std::llround(received), std::llround(contract - received),
                           std::llround(budget),   std::llround(contract - paid)};
        for (size_t i = 0; i < amounts.size(); ++i) {
            cells << grouped(double(amounts[i]));
            group[i] += amounts[i];
        }
        // The unpaid share of the contract in tenths of a per cent, halves up.
        QString rate = QStringLiteral("0.0");
        if (contract != 0 && contract - paid != 0) {
            const long long tenths = (long long)std::floor((contract - paid) / contract * 1000 + 0.5);
            const long long a = tenths < 0 ? -tenths : tenths;
            rate.clear();
            if (tenths < 0)
                rate += u'-';
            integer(rate, a / 10);
            rate += u'.';
            integer(rate, a % 10);
        }
        cells << rate;
        doc.detailRow(cells);
    }
    closeGroup(true);
    doc.closingRow(sumsRow(u"【総計】", total));
    doc.end();
    vp.EndDoc();
    return vp.PageCount();
}

int drawPlain(BareStatement& st, const PlainColumns& c, const reports::ProjectQuery& query, print::PageDocument& vp)
{
    bench_support::BareSnapshot snapshot(bare());
    st.bind(query.params);
    return drawPlain(st, c, vp);
}

void BM_ConstructionLedger_BarePlain(benchmark::State& state)
{
    const reports::ProjectQuery query = bench_support::wholeYearQuery(kPeriod, kSelection, kOrder);
    BareStatement st(bare(), query.sql);
    const PlainColumns columns(st);
    static const bool compared = [&] {
        print::PageDocument layer, plain;
        draw(reports::readProjectRows(kPeriod, kSelection, kOrder), layer);
        bench_support::endUserAction();
        drawPlain(st, columns, query, plain);
        bench_support::expectSamePages("工事台帳, layer and plain C++", layer, plain);
        return true;
    }();
    (void)compared;
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        pages = drawPlain(st, columns, query, vp);
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ConstructionLedger_BarePlain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("工事台帳", ms, "BM_ConstructionLedger_Layer", "BM_ConstructionLedger_Bare",
                                  bench_support::kReportGoal);
        bench_support::printRatio("工事台帳 against plain C++", ms, "BM_ConstructionLedger_Layer",
                                  "BM_ConstructionLedger_BarePlain", bench_support::kReportGoal);
    });
}
