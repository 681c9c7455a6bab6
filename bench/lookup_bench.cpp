// Name lookups as a report loop makes them: one per printed line, over a
// database of realistic size (2,000 vendors, 5,000 projects). An operation's
// Lookups object keeps its database open and its queries prepared; the free
// functions, as screens call them, open and close per call. Each beside
// bare SQLite doing the same work: the lookups' own statements with the
// same keys, prepared once, on a connection opened with the layer's flags,
// in the same read transactions (one per user action; the lookups of one
// benchmark loop share one, as the layer's between two turns of the event
// loop). The median ratios are printed at the end against the goal of 1.5.
// BM_LookupCold has no bare side: it measures the making of a Lookups
// object and its database through the workspace, which bare SQLite has no
// counterpart for.
#include "shell/lookups.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using bench_support::BareStatement;

constexpr int Vendors = 2000;
constexpr int Projects = 5000;
constexpr int Lines = 10000;

struct Data {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;
    Data()
    {
        const QString folder = QDir(dir.path()).absolutePath() + QDir::separator();
        QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), folder + QStringLiteral("DATA.MDB"));
        QFile::setPermissions(folder + QStringLiteral("DATA.MDB"), QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = folder;
        auto db = db::Database::Open(shell::DatabasePath());
        db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                  " INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME, TEL)"
                                  " SELECT i, '業者' || i, '業者株式会社' || i, '03-0000-' || i FROM n")
                       .arg(Vendors));
        db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                  " INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME)"
                                  " SELECT i + 0.5, 2024, '工事' || i, '工事名称' || i FROM n")
                       .arg(Projects));
        db.Execute(QStringLiteral("INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI)"
                                  " VALUES ('1000001', '東京都', '千代田区', '千代田')"));
        db.Close();
        bare = bench_support::openBare(shell::DatabasePath());
    }
    ~Data() { bench_support::closeBare(bare); }
};

Data& data()
{
    static Data d;
    return d;
}

// The statement a lookup in `table` runs and the column it reads.
struct BareLookup {
    BareLookup(sqlite3* h, QStringView table, const char* column)
        : st(h, shell::Lookups::statementFor(table)), at(st.column(column))
    {}
    template <typename Key>
    QString operator()(Key key)
    {
        return bench_support::lookUp(st, key, at);
    }
    BareStatement st;
    int at;
};

// A report's 10,000 lines, each looking up a vendor's short name and a
// project's name. Range 0: the codes of a month's invoice lines (300 vendors,
// 800 projects, repeated); range 1: every line a code not seen before.
void BM_ReportLoop_Layer(benchmark::State& state)
{
    data();
    const bool distinct = state.range(0) == 1;
    for (auto _ : state) {
        shell::Lookups lookups;
        qsizetype total = 0;
        for (int line = 0; line < Lines; ++line) {
            const int vendor = distinct ? line % Vendors + 1 : (line * 7) % 300 + 1;
            const double project = distinct ? line % Projects + 1.5 : line % 800 + 1.5;
            total += lookups.GetGyosText(vendor, shell::NameKind::Short).size();
            total += lookups.GetKojiName(project, shell::NameKind::Short).size();
        }
        benchmark::DoNotOptimize(total);
        bench_support::endUserAction();
    }
    state.SetItemsProcessed(state.iterations() * Lines * 2);
}
BENCHMARK(BM_ReportLoop_Layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

void BM_ReportLoop_Bare(benchmark::State& state)
{
    Data& d = data();
    const bool distinct = state.range(0) == 1;
    BareLookup vendors(d.bare, u"GYOS_MST", "GYOSNM"), projects(d.bare, u"KOJI_MST", "KOJINM");
    for (auto _ : state) {
        {
            bench_support::BareSnapshot snapshot(d.bare);
            qsizetype total = 0;
            for (int line = 0; line < Lines; ++line) {
                const int vendor = distinct ? line % Vendors + 1 : (line * 7) % 300 + 1;
                const double project = distinct ? line % Projects + 1.5 : line % 800 + 1.5;
                total += vendors(vendor).size();
                total += projects(shell::Lookups::projectKey(project)).size();
            }
            benchmark::DoNotOptimize(total);
        }
        bench_support::endUserAction();
    }
    state.SetItemsProcessed(state.iterations() * Lines * 2);
}
BENCHMARK(BM_ReportLoop_Bare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

// The first lookup of a fresh Lookups object.
void BM_LookupCold(benchmark::State& state)
{
    data();
    int code = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lookups = std::make_unique<shell::Lookups>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lookups->GetGyosText(code++ % Vendors + 1, shell::NameKind::Short));
        state.PauseTiming();
        lookups.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LookupCold);

// Once warm: the operation's queries prepared, the pages cached; the loop's
// lookups in one read transaction on both sides.
void BM_LookupWarm_Layer(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    int code = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.GetGyosText(code++ % Vendors + 1, shell::NameKind::Short));
    bench_support::endUserAction();
}
BENCHMARK(BM_LookupWarm_Layer)->Apply(bench_support::side);

void BM_LookupWarm_Bare(benchmark::State& state)
{
    Data& d = data();
    BareLookup vendors(d.bare, u"GYOS_MST", "GYOSNM");
    bench_support::BareSnapshot snapshot(d.bare);
    int code = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vendors(code++ % Vendors + 1));
}
BENCHMARK(BM_LookupWarm_Bare)->Apply(bench_support::side);

void BM_LookupNotOnFile_Layer(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.GetBumeName(77));
    bench_support::endUserAction();
}
BENCHMARK(BM_LookupNotOnFile_Layer)->Apply(bench_support::side);

void BM_LookupNotOnFile_Bare(benchmark::State& state)
{
    Data& d = data();
    BareLookup names(d.bare, u"BUME_MST", "BUNM");
    bench_support::BareSnapshot snapshot(d.bare);
    for (auto _ : state)
        benchmark::DoNotOptimize(names(77));
}
BENCHMARK(BM_LookupNotOnFile_Bare)->Apply(bench_support::side);

// The per-call function, as screens use it after a code is typed: each
// call a user action of its own.
void BM_FreeFunctionPerCall_Layer(benchmark::State& state)
{
    data();
    int code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell::GetGyosText(code++ % Vendors + 1, shell::NameKind::Short));
        bench_support::endUserAction();
    }
}
BENCHMARK(BM_FreeFunctionPerCall_Layer)->Apply(bench_support::side);

void BM_FreeFunctionPerCall_Bare(benchmark::State& state)
{
    Data& d = data();
    BareLookup vendors(d.bare, u"GYOS_MST", "GYOSNM");
    int code = 0;
    for (auto _ : state) {
        {
            bench_support::BareSnapshot snapshot(d.bare);
            benchmark::DoNotOptimize(vendors(code++ % Vendors + 1));
        }
        bench_support::endUserAction();
    }
}
BENCHMARK(BM_FreeFunctionPerCall_Bare)->Apply(bench_support::side);

void BM_AddressByZip_Layer(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.LookupAddressByZip(QStringLiteral("100-0001")));
    bench_support::endUserAction();
}
BENCHMARK(BM_AddressByZip_Layer)->Apply(bench_support::side);

void BM_AddressByZip_Bare(benchmark::State& state)
{
    Data& d = data();
    BareStatement st(d.bare, shell::Lookups::statementFor(u"ZIP_MST"));
    bench_support::BareSnapshot snapshot(d.bare);
    for (auto _ : state) {
        // The key as the lookup makes it from "123-4567".
        const QString zip = QStringLiteral("100-0001");
        const QString key = zip.size() >= 4 && zip.at(3) == u'-' ? zip.left(3) + zip.mid(4, 4) : zip;
        st.bind(1, key);
        QString address;
        if (st.next()) {
            address = st.text(0) + st.text(1) + st.text(2);
            st.reset();
        }
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_AddressByZip_Bare)->Apply(bench_support::side);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        for (const std::string arg : {"/0", "/1"})
            bench_support::printRatio(("ReportLoop" + arg).c_str(), ms, "BM_ReportLoop_Layer" + arg,
                                      "BM_ReportLoop_Bare" + arg, bench_support::kReportGoal);
        for (const char* pair : {"LookupWarm", "LookupNotOnFile", "FreeFunctionPerCall", "AddressByZip"})
            bench_support::printRatio(pair, ms, std::string("BM_") + pair + "_Layer",
                                      std::string("BM_") + pair + "_Bare", bench_support::kReportGoal);
    });
}
