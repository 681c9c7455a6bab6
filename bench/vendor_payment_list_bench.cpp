// 業者別支払一覧表 of one month of the generated office (800 vendors, 500,000
// invoice lines over ten years): the whole run into a page document beside
// bare SQLite reading the same grouped sums and names with the same SQL.
// Both read inside one read snapshot, as the layer's reads between two
// event-loop passes do; the bare side formats the same row cells with the
// same functions, so the page document's drawing is what differs. The
// median ratio is printed at the end; the target is 1.5.
#include "gendata.h"
#include "platform/print/page_document.h"
#include "reports/monthly/vendor_payment_list.h"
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
            std::fprintf(stderr, "vendor_payment_list_bench: %s\n", qPrintable(error));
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

void BM_VendorPaymentList_Layer(benchmark::State& state)
{
    setup();
    const reports::Month month = reports::monthOf(kMonth);
    int rows = 0, pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        const reports::ListRun run = reports::monthly::runVendorPaymentList(month, [&]() -> print::PageDocument& {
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

void BM_VendorPaymentList_Bare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = reports::monthly::vendorPaymentListSql().toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(h));
        return;
    }
    const QByteArray from = kMonth.toString(Qt::ISODate).toLatin1();
    const QByteArray to = shell::MonthEnd(kMonth).toString(Qt::ISODate).toLatin1();
    sqlite3_exec(h, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    int rows = 0;
    QStringList row;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        rows = 0;
        double sum = 0;
        qsizetype names = 0;
        // The same row cells as the list writes, with the same functions:
        // only the reading layer and the page document differ.
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            const QVariant project = sqlite3_column_type(st, 1) == SQLITE_NULL
                                         ? QVariant()
                                         : QVariant(sqlite3_column_double(st, 1));
            const double amount = sqlite3_column_double(st, 3), tax = sqlite3_column_double(st, 4);
            reports::monthly::vendorPaymentRow(row, sqlite3_column_int(st, 0), project, sqlite3_column_int(st, 2),
                                               amount, tax, columnText(st, 5), columnText(st, 6), columnText(st, 7));
            sum += amount + tax;
            for (const QString& cell : row)
                names += cell.size();
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(names);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    state.counters["rows"] = rows;
}

BENCHMARK(BM_VendorPaymentList_Layer)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_VendorPaymentList_Bare)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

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
        const auto layer = perIteration_.find("BM_VendorPaymentList_Layer");
        const auto bare = perIteration_.find("BM_VendorPaymentList_Bare");
        if (layer == perIteration_.end() || bare == perIteration_.end())
            return;
        const double ratio = layer->second / bare->second;
        std::printf("VendorPaymentList layer %8.2f ms   bare %8.2f ms   ratio %.2f (target 1.5: %s)\n",
                    layer->second * 1e3, bare->second * 1e3, ratio, ratio <= 1.5 ? "met" : "MISSED");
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
