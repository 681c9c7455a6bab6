// 完成工事支払累計 (KJP0200) and 財務大科目集計（累計） (KJP0260) of the
// generated office (5,000 projects, 500,000 invoice lines) for February of
// its last fiscal year but one: each document recorded through the layer
// beside bare SQLite running the same statements with the same bound
// values, folding the same sums and drawing them into a page document of
// its own through the same row texts and page rules. Both sides read
// inside one read snapshot. Run interleaved with repetitions
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=9);
// the median ratios are printed at the end, the target is 2.
#include "platform/print/page_document.h"
#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_payments.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace reports::analysis;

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
    ~Setup() { sqlite3_close_v2(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// A prepared statement of the layer's text with its values bound.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const reports::LedgerQuery& q)
    {
        sqlite3_prepare_v2(db, q.sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < q.params.size(); ++i) {
            const QVariant& v = q.params[i];
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int(st, i + 1, v.toInt());
            else
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
    }
    ~Statement() { sqlite3_finalize(st); }
    bool next() { return sqlite3_step(st) == SQLITE_ROW; }
    QVariant value(int i) const
    {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return sqlite3_column_int64(st, i);
        case SQLITE_FLOAT: return sqlite3_column_double(st, i);
        default: return text(i);
        }
    }
    double number(int i) const { return sqlite3_column_double(st, i); }
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
            .trimmed();
    }
};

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
    }
    state.counters["pages"] = pages;
}

void BM_PaymentTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_exec(s.bare, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    int pages = 0;
    for (auto _ : state) {
        std::vector<CompletedProject> projects;
        {
            Statement st(s.bare, completedProjectsQuery(s.period));
            while (st.next())
                projects.push_back({st.number(0), sqlite3_column_int(st.st, 1), st.text(2), st.number(3), {}});
        }
        {
            Statement st(s.bare, completedCostsQuery(s.period));
            while (st.next()) {
                const double code = st.number(0);
                for (CompletedProject& p : projects)
                    if (p.code == code) {
                        p.costs.push_back({accountCodeOf(st.value(1)), st.number(2), st.number(3)});
                        break;
                    }
            }
        }
        AccountChart chart;
        {
            Statement st(s.bare, {QStringLiteral("SELECT ZAIMCD, DAICD, DAINM, GCODE, ZAIMNM FROM ZAIM_MST ORDER BY rowid"), {}});
            while (st.next())
                chart.accounts.push_back({accountCodeOf(st.value(0)), sqlite3_column_int(st.st, 1), st.text(2),
                                          sqlite3_column_int(st.st, 3), st.text(4)});
        }
        print::PageDocument vp;
        freshDocument(vp);
        writeCompletedDocument(vp, s.period, 0, paymentTotalsHead(chart), paymentTotalsLines(chart, projects), kStart);
        vp.EndDoc();
        pages = vp.PageCount();
    }
    sqlite3_exec(s.bare, "COMMIT", nullptr, nullptr, nullptr);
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
    }
    state.counters["pages"] = pages;
}

void BM_AccountTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const reports::MonthMode mode = reports::MonthMode::Cumulative;
    sqlite3_exec(s.bare, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        drawAccountTotals(freshDocument(vp), mode, s.period, kStart, [&](AccountSection section) {
            std::vector<MajorAccountSum> sums;
            Statement st(s.bare, majorAccountQuery(section, mode, s.period));
            while (st.next()) {
                const int major = sqlite3_column_int(st.st, 0);
                if (sums.empty() || sums.back().major != major)
                    sums.push_back({major, st.text(1), 0, 0});
                sums.back().amount += st.number(2);
                sums.back().tax += st.number(3);
            }
            return sums;
        });
        vp.EndDoc();
        pages = vp.PageCount();
    }
    sqlite3_exec(s.bare, "COMMIT", nullptr, nullptr, nullptr);
    state.counters["pages"] = pages;
}

BENCHMARK(BM_PaymentTotals_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentTotals_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountTotals_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountTotals_Bare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("完成工事支払累計", ms, "BM_PaymentTotals_Layer", "BM_PaymentTotals_Bare", 2.0);
        bench_support::printRatio("財務大科目集計（累計）", ms, "BM_AccountTotals_Layer", "BM_AccountTotals_Bare", 2.0);
    });
}
