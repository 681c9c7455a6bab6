// Name lookups as a report loop makes them: one per printed line, over a
// database of realistic size (2,000 vendors, 5,000 projects). An operation's
// Lookups object keeps its database open and its queries prepared; the free
// functions, as screens call them, open and close per call.
#include "shell/lookups.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Vendors = 2000;
constexpr int Projects = 5000;
constexpr int Lines = 10000;

struct Data {
    QTemporaryDir dir;
    Data()
    {
        const QString folder = QDir(dir.path()).absolutePath() + QDir::separator();
        QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), folder + QStringLiteral("DATA.MDB"));
        QFile::setPermissions(folder + QStringLiteral("DATA.MDB"), QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = folder;
        auto db = db::Database::Open(shell::DatabasePath());
        db.Execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                       " INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME, TEL)"
                       " SELECT i, '業者' || i, '業者株式会社' || i, '03-0000-' || i FROM n")
                       .arg(Vendors));
        db.Execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                       " INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME)"
                       " SELECT i + 0.5, 2024, '工事' || i, '工事名称' || i FROM n")
                       .arg(Projects));
        db.Execute(QStringLiteral("INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI)"
                                  " VALUES ('1000001', '東京都', '千代田区', '千代田')"));
    }
};

Data& data()
{
    static Data d;
    return d;
}

// A report's 10,000 lines, each looking up a vendor's short name and a
// project's name. Range 0: the codes of a month's invoice lines (300 vendors,
// 800 projects, repeated); range 1: every line a code not seen before.
void BM_ReportLoop(benchmark::State& state)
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
    }
    state.SetItemsProcessed(state.iterations() * Lines * 2);
}
BENCHMARK(BM_ReportLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// Once warm: the operation's queries prepared, the pages cached.
void BM_LookupWarm(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    int code = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.GetGyosText(code++ % Vendors + 1, shell::NameKind::Short));
}
BENCHMARK(BM_LookupWarm);

void BM_LookupNotOnFile(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.GetBumeName(77));
}
BENCHMARK(BM_LookupNotOnFile);

// The per-call function, as screens use it after a code is typed.
void BM_FreeFunctionPerCall(benchmark::State& state)
{
    data();
    int code = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::GetGyosText(code++ % Vendors + 1, shell::NameKind::Short));
}
BENCHMARK(BM_FreeFunctionPerCall);

void BM_AddressByZip(benchmark::State& state)
{
    data();
    shell::Lookups lookups;
    for (auto _ : state)
        benchmark::DoNotOptimize(lookups.LookupAddressByZip(QStringLiteral("100-0001")));
}
BENCHMARK(BM_AddressByZip);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
