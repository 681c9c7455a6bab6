// Two analyses on the generated office (5,000 projects, 800 vendors,
// 500,000 invoice lines), each beside a bare SQLite side doing the same
// work with the same row and CSV code, both inside one read snapshot:
//
//   仕入帳 (KJP0300) for one month and all vendors (about 4,000 lines): the
//   row texts and the SIIRE.CSV bytes, read through the layer (the ordered
//   query, the account table, the vendor's name once a vendor and the
//   project's name once a line through one set of lookups), beside a bare
//   join of the same lines with the same names; target 1.5.
//
//   指定業者支払集計 (KJP0280) for the ten busiest vendors and one fiscal
//   year up to its last month: the document recorded through the layer,
//   beside the same grouped statement and name statements stepped bare,
//   whose groups are drawn into a page document of its own through the
//   same row texts and page rules; target 2.
//
// Run interleaved with repetitions
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=9);
// the median ratios are printed at the end.
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/purchase_book.h"
#include "reports/analysis/selected_vendor_totals.h"
#include "shell/database.h"
#include "shell/period.h"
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

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

using reports::analysis::PurchaseLine;

const QDate kMonth(2020, 6, 1);           // the purchase book's month
const int kYear = 2020;                    // the totals' fiscal year, up to March 2021
const QDate kLastMonth(2021, 3, 1);
const QDateTime kStart(QDate(2021, 4, 1), QTime(9, 0));

struct Setup {
    sqlite3* bare = nullptr;
    QList<double> vendors;   // the ten busiest
    int lines = 0;           // of the month

    Setup()
    {
        bare = bench_support::openCachedOffice("analysis_range_bench");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare, "SELECT GYOSCD FROM SEIK_HYO GROUP BY GYOSCD ORDER BY count(*) DESC, GYOSCD LIMIT 10",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            vendors << sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(bare, "SELECT count(*) FROM SEIK_HYO WHERE YMD >= '2020-06-01' AND YMD < '2020-07-01'", -1,
                           &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            lines = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    ~Setup() { sqlite3_close_v2(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))
        .trimmed();
}

double columnValue(sqlite3_stmt* st, int i)
{
    return sqlite3_column_double(st, i);
}

// One read snapshot on the bare connection for the scope.
struct Snapshot {
    sqlite3* db;
    explicit Snapshot(sqlite3* d) : db(d) { sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr); }
    ~Snapshot() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
};

// --- 仕入帳: rows and SIIRE.CSV ---------------------------------------------

struct BookOutput {
    QBuffer buffer;
    text::CsvWriter csv{&buffer};
    qsizetype rowChars = 0;

    BookOutput()
    {
        buffer.open(QIODevice::WriteOnly);
        reports::analysis::writeSiireCaptions(csv);
        csv.endLine();
    }
    void add(const PurchaseLine& l, const QString& vendorName, const QString& projectName, const QString& account)
    {
        rowChars += reports::analysis::purchaseRow(l, account).size();
        reports::analysis::writeSiireLine(csv, l, vendorName, projectName, account);
        csv.endLine();
    }
    qint64 finish()
    {
        csv.flush();
        return buffer.size();
    }
};

void BM_PurchaseBook_Layer(benchmark::State& state)
{
    Setup& s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        BookOutput out;
        const reports::analysis::PurchaseNames accounts;
        shell::Lookups names;
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, reports::analysis::purchaseLinesSql(), db::ReadOnly,
                             {kMonth, shell::MonthEnd(kMonth)});
        int vendor = -1;
        QString vendorName;
        for (; !rs.Eof(); rs.MoveNext()) {
            const PurchaseLine l = reports::analysis::readPurchaseLine(rs);
            if (l.vendor != vendor) {
                vendor = l.vendor;
                vendorName = names.GetGyosText(vendor, shell::NameKind::Full);
            }
            out.add(l, vendorName, names.GetKojiName(l.project, shell::NameKind::Short), accounts.account(l.account));
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

void BM_PurchaseBook_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s.bare,
                       "SELECT s.GYOSCD, s.YMD, s.NAIYO, s.KOJICD, s.ZAIMCD, s.Suryo, s.TANI, s.TANKA, s.KINGAKU, s.Tax,"
                       " s.KAZEI, g.GYOSNAME, k.KOJINM, z.ZAIMNM"
                       " FROM SEIK_HYO AS s LEFT JOIN GYOS_MST AS g ON g.GYOSCD = ifnull(s.GYOSCD, 0)"
                       " LEFT JOIN KOJI_MST AS k ON k.KOJICD = ifnull(s.KOJICD, 0)"
                       " LEFT JOIN ZAIM_MST AS z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                       " WHERE s.YMD >= ? AND s.YMD <= ? ORDER BY ifnull(s.GYOSCD, 0), s.YMD, s.HARAIBI, s.GYONO",
                       -1, &st, nullptr);
    if (!st) {
        state.SkipWithError(sqlite3_errmsg(s.bare));
        return;
    }
    Snapshot snapshot(s.bare);
    qint64 bytes = 0;
    for (auto _ : state) {
        BookOutput out;
        sqlite3_bind_text(st, 1, "2020-06-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "2020-06-30", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            PurchaseLine l;
            l.vendor = sqlite3_column_int(st, 0);
            l.month = reports::analysis::monthText(columnText(st, 1));
            l.text = columnText(st, 2);
            l.project = columnValue(st, 3);
            l.account = sqlite3_column_int(st, 4);
            l.quantity = columnValue(st, 5);
            l.unit = columnText(st, 6);
            l.price = columnValue(st, 7);
            l.amount = columnValue(st, 8);
            l.tax = columnValue(st, 9);
            l.taxClass = sqlite3_column_int(st, 10);
            out.add(l, columnText(st, 11), columnText(st, 12), columnText(st, 13));
        }
        sqlite3_reset(st);
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
    }
    sqlite3_finalize(st);
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// --- 指定業者支払集計: the recorded document ------------------------------

reports::analysis::VendorTotalsRequest totalsRequest()
{
    return {kYear, kLastMonth, setup().vendors};
}

void BM_VendorTotals_Layer(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::writeVendorTotals(vp, totalsRequest(), kStart);
        vp.EndDoc();
        pages = vp.PageCount();
    }
    state.counters["pages"] = pages;
}

void BM_VendorTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* vendorName = nullptr;
    sqlite3_stmt* projectName = nullptr;
    sqlite3_stmt* accountName = nullptr;
    const QByteArray sql = reports::analysis::vendorTotalsSql(int(s.vendors.size())).toUtf8();
    sqlite3_prepare_v2(s.bare, sql.constData(), -1, &st, nullptr);
    sqlite3_prepare_v2(s.bare, "SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?", -1, &vendorName, nullptr);
    sqlite3_prepare_v2(s.bare, "SELECT KOJINM FROM KOJI_MST WHERE KOJICD = ?", -1, &projectName, nullptr);
    sqlite3_prepare_v2(s.bare, "SELECT ZAIMNM FROM ZAIM_MST WHERE ZAIMCD = ?", -1, &accountName, nullptr);
    if (!st || !vendorName || !projectName || !accountName) {
        state.SkipWithError(sqlite3_errmsg(s.bare));
        return;
    }
    auto name = [](sqlite3_stmt* q, double key) {
        sqlite3_bind_double(q, 1, key);
        const QString n = sqlite3_step(q) == SQLITE_ROW ? columnText(q, 0) : QString();
        sqlite3_reset(q);
        return n;
    };
    Snapshot snapshot(s.bare);
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::VendorTotalsDocument doc(vp, totalsRequest(), kStart);
        sqlite3_bind_int(st, 1, kYear);
        sqlite3_bind_text(st, 2, "2021-04-01", -1, SQLITE_STATIC);
        for (int i = 0; i < s.vendors.size(); ++i)
            sqlite3_bind_double(st, 3 + i, s.vendors[i]);
        int named = -1;
        QString vendor;
        while (sqlite3_step(st) == SQLITE_ROW) {
            reports::analysis::VendorGroup g;
            g.vendor = sqlite3_column_int(st, 0);
            g.project = columnValue(st, 1);
            g.account = sqlite3_column_int(st, 2);
            g.amount = columnValue(st, 3);
            g.tax = columnValue(st, 4);
            if (doc.drawn(g.amount, g.tax)) {
                if (g.vendor != named) {
                    vendor = name(vendorName, g.vendor);
                    named = g.vendor;
                }
                g.vendorName = vendor;
                g.projectName = name(projectName, g.project);
                g.accountName = name(accountName, g.account);
            }
            doc.add(g);
        }
        sqlite3_reset(st);
        doc.finish();
        vp.EndDoc();
        pages = vp.PageCount();
    }
    for (sqlite3_stmt* q : {st, vendorName, projectName, accountName})
        sqlite3_finalize(q);
    state.counters["pages"] = pages;
}

BENCHMARK(BM_PurchaseBook_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseBook_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorTotals_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorTotals_Bare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("PurchaseBook rows and bytes", ms, "BM_PurchaseBook_Layer", "BM_PurchaseBook_Bare",
                                  1.5);
        bench_support::printRatio("VendorTotals document", ms, "BM_VendorTotals_Layer", "BM_VendorTotals_Bare", 2.0);
    });
}
