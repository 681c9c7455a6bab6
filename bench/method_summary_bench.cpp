// 支払内訳集計表 of one month of the generated office (800 vendors, 500,000
// invoice lines over ten years), both methods and the bill section: the
// whole run into a page document beside bare SQLite reading the same
// per-vendor sums and the same bills with the same SQL.
// Both read inside one read snapshot, as the layer's reads between two
// event-loop passes do. The median ratio is printed at the end; the target
// is 2.
#include "gendata.h"
#include "platform/print/page_document.h"
#include "reports/monthly/method_summary.h"
#include "shell/period.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const QDate kMonth(2019, 11, 1);

struct Setup {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "method_summary_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Setup() { sqlite3_close_v2(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_MethodSummary_Layer(benchmark::State& state)
{
    setup();
    const reports::Month month = reports::monthOf(kMonth);
    int rows = 0, pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        const reports::ListRun run = reports::monthly::runMethodSummary(month, reports::monthly::MethodChoice::Both, [&]() -> print::PageDocument& {
            shell::ResetPrinter(vp);
            vp.setPreview(true);
            return vp;
        });
        rows = run.records;
        pages = run.pages;
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
}

QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
        .trimmed();
}

void BM_MethodSummary_Bare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    sqlite3_stmt* vendors = nullptr;
    sqlite3_stmt* bills = nullptr;
    const QByteArray vendorSql = reports::monthly::methodSummarySql().toUtf8();
    const QByteArray billSql = reports::monthly::monthBillsSql().toUtf8();
    if (sqlite3_prepare_v2(h, vendorSql.constData(), -1, &vendors, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(h, billSql.constData(), -1, &bills, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(h));
        return;
    }
    const QByteArray from = kMonth.toString(Qt::ISODate).toLatin1();
    const QByteArray to = shell::MonthEnd(kMonth).toString(Qt::ISODate).toLatin1();
    sqlite3_exec(h, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    int rows = 0, billRows = 0;
    for (auto _ : state) {
        rows = billRows = 0;
        double sum = 0;
        qsizetype names = 0;
        for (sqlite3_stmt* st : {vendors, bills}) {
            sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(vendors) == SQLITE_ROW) {
            ++rows;
            sum += sqlite3_column_int(vendors, 0) + sqlite3_column_int(vendors, 8);
            for (int i = 2; i < 8; ++i)
                sum += sqlite3_column_double(vendors, i);
            names += columnText(vendors, 1).size();
        }
        while (sqlite3_step(bills) == SQLITE_ROW) {
            ++billRows;
            sum += sqlite3_column_int(bills, 0) + sqlite3_column_double(bills, 2);
            names += columnText(bills, 1).size() + columnText(bills, 3).size();
        }
        sqlite3_reset(vendors);
        sqlite3_reset(bills);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(names);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(vendors);
    sqlite3_finalize(bills);
    state.counters["rows"] = rows;
    state.counters["bills"] = billRows;
}

BENCHMARK(BM_MethodSummary_Layer)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MethodSummary_Bare)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred
                && r.iterations > 0)
                perIteration_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto layer = perIteration_.find("BM_MethodSummary_Layer");
        const auto bare = perIteration_.find("BM_MethodSummary_Bare");
        if (layer == perIteration_.end() || bare == perIteration_.end())
            return;
        const double ratio = layer->second / bare->second;
        std::printf("MethodSummary layer %8.2f ms   bare %8.2f ms   ratio %.2f (target 2: %s)\n",
                    layer->second * 1e3, bare->second * 1e3, ratio, ratio <= 2 ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
