// 工事別支払財務科目明細 (KJP0190) for the ten projects of the generated office
// (5,000 projects, 500,000 invoice lines) with the most invoice lines: the
// row texts and the MEISAI.CSV bytes of their lines, read through the
// layer (one query per project, names through one set of lookups), beside
// bare SQLite joining the same lines with their vendor and account names;
// both make the same rows and bytes with the same formatting and CSV code,
// so only the data access differs. Both read inside one read snapshot. The
// whole run with its page document and its file is timed beside them. Run
// interleaved with repetitions
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=9);
// the median ratio is printed at the end, the target is 1.5.
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/invoice_line_listings.h"
#include "shell/lookups.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using reports::analysis::Listing;
using reports::analysis::ListedLine;

struct Setup {
    QTemporaryDir out;   // the whole run's MEISAI.CSV
    sqlite3* bare = nullptr;
    QList<double> projects;
    int lines = 0;

    Setup()
    {
        bare = bench_support::openCachedOffice("analysis_bench");
        shell::shared().ExportFolder = out.path() + QDir::separator();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare,
                           "SELECT KOJICD, count(*) FROM SEIK_HYO GROUP BY KOJICD ORDER BY count(*) DESC, KOJICD"
                           " LIMIT 10",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            projects << sqlite3_column_double(st, 0);
            lines += sqlite3_column_int(st, 1);
        }
        sqlite3_finalize(st);
    }
    ~Setup() { sqlite3_close_v2(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The rows and the file's bytes of one project's lines, as the report makes them.
struct Output {
    QBuffer buffer;
    text::CsvWriter csv{&buffer};
    qsizetype rowChars = 0;

    Output()
    {
        buffer.open(QIODevice::WriteOnly);
        reports::analysis::writeCsvCaptions(csv, Listing::Accounts);
        csv.endLine();
    }
    void add(double project, const QString& projectName, const ListedLine& line)
    {
        rowChars += reports::analysis::lineRow(Listing::Accounts, line).size();
        reports::analysis::writeCsvLine(csv, Listing::Accounts, project, projectName, line);
        csv.endLine();
    }
    qint64 finish()
    {
        csv.flush();
        return buffer.size();
    }
};

void BM_AccountDetails_Layer(benchmark::State& state)
{
    Setup& s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        Output out;
        shell::Lookups names;
        for (const double project : s.projects) {
            const std::vector<ListedLine> lines = reports::analysis::readListedLines(
                Listing::Accounts, reports::analysis::LineOrder::ByVendor, project, names);
            const QString projectName = names.GetKojiName(project, shell::NameKind::Full);
            for (const ListedLine& line : lines)
                out.add(project, projectName, line);
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
        .trimmed();
}

// The same lines joined with their names in one statement; a Null code or
// amount reads as 0, a Null text as "", as the layer reads them.
void BM_AccountDetails_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* lines = nullptr;
    sqlite3_stmt* project = nullptr;
    sqlite3_prepare_v2(s.bare,
                       "SELECT s.GYOSCD, s.YMD, s.NAIYO, s.ZAIMCD, s.KINGAKU, s.Tax, g.GYOSNAME, z.ZAIMNM"
                       " FROM SEIK_HYO AS s LEFT JOIN GYOS_MST AS g ON g.GYOSCD = ifnull(s.GYOSCD, 0)"
                       " LEFT JOIN ZAIM_MST AS z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                       " WHERE s.KOJICD = ? ORDER BY s.KOJICD, s.GYOSCD, s.YMD, s.HARAIBI, s.GYONO",
                       -1, &lines, nullptr);
    sqlite3_prepare_v2(s.bare, "SELECT KOJINAME FROM KOJI_MST WHERE KOJICD = ?", -1, &project, nullptr);
    if (!lines || !project) {
        state.SkipWithError(sqlite3_errmsg(s.bare));
        return;
    }
    sqlite3_exec(s.bare, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    qint64 bytes = 0;
    for (auto _ : state) {
        Output out;
        for (const double code : s.projects) {
            sqlite3_bind_double(project, 1, code);
            const QString projectName = sqlite3_step(project) == SQLITE_ROW ? columnText(project, 0) : QString();
            sqlite3_reset(project);
            sqlite3_bind_double(lines, 1, code);
            while (sqlite3_step(lines) == SQLITE_ROW) {
                ListedLine l;
                l.vendor = sqlite3_column_int(lines, 0);
                l.month = reports::analysis::monthText(columnText(lines, 1));
                l.text = columnText(lines, 2);
                l.account = sqlite3_column_int(lines, 3);
                l.amount = sqlite3_column_double(lines, 4);
                l.tax = sqlite3_column_double(lines, 5);
                l.vendorName = columnText(lines, 6);
                l.itemName = columnText(lines, 7);
                out.add(code, projectName, l);
            }
            sqlite3_reset(lines);
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
    }
    sqlite3_exec(s.bare, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(lines);
    sqlite3_finalize(project);
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// The whole run: the page document with its heads and totals, and
// MEISAI.CSV written to a file and renamed into place.
void BM_AccountDetails_WholeRun(benchmark::State& state)
{
    Setup& s = setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::DataFile file(shell::shared().ExportFolder + QStringLiteral("MEISAI.CSV"));
        file.open();
        reports::analysis::writeListing(vp, {Listing::Accounts, s.projects}, &file, QDateTime::currentDateTime());
        file.commit();
        vp.EndDoc();
        pages = vp.PageCount();
    }
    state.counters["pages"] = pages;
}

BENCHMARK(BM_AccountDetails_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountDetails_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountDetails_WholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("AccountDetails rows and bytes", ms, "BM_AccountDetails_Layer",
                                  "BM_AccountDetails_Bare", 1.5);
        if (const auto whole = ms.find("BM_AccountDetails_WholeRun"); whole != ms.end())
            std::printf("AccountDetails whole run with its page document: %.2f ms\n", whole->second);
    });
}
