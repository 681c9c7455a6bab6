// Two analyses on the generated office (5,000 projects, 800 vendors,
// 500,000 invoice lines), each through the layer beside bare SQLite doing
// the same work: the same statements with the same values, prepared once,
// on a connection opened with the layer's flags, in one read transaction,
// their rows read with the same conversions and made into the same rows,
// bytes or document by the same code:
//
//   仕入帳 (KJP0300) for one month and all vendors (about 4,000 lines): the
//   row texts and the SIIRE.CSV bytes: the ordered query, the account
//   table, the vendor's name once a vendor and the project's name once a
//   line through the lookups' own statements.
//
//   指定業者支払集計 (KJP0280) for the ten busiest vendors and one fiscal
//   year up to its last month: the grouped statement and the names of each
//   drawn group through the lookups' statements, drawn by the same
//   document class.
//
//   工事別支払明細台帳 (KJP0310) for every project over a quarter, with its
//   KMEISAI.CSV: the ledger's one ordered query and the major accounts'
//   names, each line read as the ledger reads it, drawn and written by the
//   same ledger code.
//
// Each iteration is one user action on both sides. The median ratios are
// printed at the end against the goal of 1.5.
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/analysis/selected_vendor_totals.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"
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

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using reports::analysis::PurchaseLine;

const QDate kMonth(2020, 6, 1);  // the purchase book's month
const int kYear = 2020;          // the totals' fiscal year, up to March 2021
const QDate kLastMonth(2021, 3, 1);
const QDateTime kStart(QDate(2021, 4, 1), QTime(9, 0));

struct Setup {
    sqlite3* bare = nullptr;
    QList<double> vendors;  // the ten busiest
    int lines = 0;          // of the month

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
    ~Setup() { bench_support::closeBare(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

using bench_support::BareStatement;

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
                             {kMonth, shell::MonthBound(kMonth)});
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
        rs.Close();
        database.Close();
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// The text PurchaseNames runs.
const char* const kAccountNamesSql = "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST";

void BM_PurchaseBook_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement lines(s.bare, reports::analysis::purchaseLinesSql()), accounts(s.bare, kAccountNamesSql),
        vendors(s.bare, shell::Lookups::statementFor(u"GYOS_MST")),
        projects(s.bare, shell::Lookups::statementFor(u"KOJI_MST"));
    const int vendor = lines.column("GYOSCD"), ymd = lines.column("YMD"), naiyo = lines.column("NAIYO"),
              project = lines.column("KOJICD"), account = lines.column("ZAIMCD"), quantity = lines.column("Suryo"),
              unit = lines.column("TANI"), price = lines.column("TANKA"), amount = lines.column("KINGAKU"),
              tax = lines.column("Tax"), taxClass = lines.column("KAZEI");
    const int gyosname = vendors.column("GYOSNAME"), kojinm = projects.column("KOJINM");
    qint64 bytes = 0;
    for (auto _ : state) {
        BookOutput out;
        {
            bench_support::BareSnapshot snapshot(s.bare);
            std::array<QString, 100> accountNames;
            for (accounts.reset(); accounts.next();) {
                if (accounts.isNull(0))
                    continue;
                const int code = accounts.integer(0);
                if (code >= 0 && code < int(accountNames.size()))
                    accountNames[size_t(code)] = accounts.text(1);
            }
            const auto accountName = [&](int code) {
                return code >= 0 && code < int(accountNames.size()) ? accountNames[size_t(code)] : QString();
            };
            int named = -1;
            QString vendorName;
            for (lines.bind(1, bench_support::isoDate(kMonth)).bind(2, shell::MonthBound(kMonth)); lines.next();) {
                PurchaseLine l;
                l.vendor = int(lines.number(vendor));
                l.month = reports::analysis::monthText(lines.value(ymd, true));
                l.text = lines.text(naiyo);
                l.project = lines.number(project);
                l.account = int(lines.number(account));
                l.quantity = lines.number(quantity);
                l.unit = lines.text(unit);
                l.price = lines.number(price);
                l.amount = lines.number(amount);
                l.tax = lines.number(tax);
                l.taxClass = int(lines.number(taxClass));
                if (l.vendor != named) {
                    named = l.vendor;
                    vendorName = bench_support::lookUp(vendors, l.vendor, gyosname);
                }
                out.add(l, vendorName, bench_support::lookUp(projects, shell::Lookups::projectKey(l.project), kojinm),
                        accountName(l.account));
            }
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// --- 指定業者支払集計: the recorded document ------------------------------

reports::analysis::VendorTotalsRequest totalsRequest() { return {kYear, kLastMonth, setup().vendors}; }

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
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_VendorTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const auto request = totalsRequest();
    BareStatement st(s.bare, reports::analysis::vendorTotalsSql(int(s.vendors.size()))),
        vendorNames(s.bare, shell::Lookups::statementFor(u"GYOS_MST")),
        projectNames(s.bare, shell::Lookups::statementFor(u"KOJI_MST")),
        accountNames(s.bare, shell::Lookups::statementFor(u"ZAIM_MST"));
    db::Params params{request.year, shell::MonthBound(request.month)};
    for (const double v : s.vendors)
        params << v;
    const int vendor = st.column("VENDOR"), project = st.column("PROJECT"), account = st.column("ACCOUNT"),
              amount = st.column("AMOUNT"), tax = st.column("TAX");
    const int gyosnm = vendorNames.column("GYOSNM"), kojinm = projectNames.column("KOJINM"),
              zaimnm = accountNames.column("ZAIMNM");
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        {
            bench_support::BareSnapshot snapshot(s.bare);
            reports::analysis::VendorTotalsDocument doc(vp, request, kStart);
            int named = 0;
            QString vendorName;
            for (st.bind(params); st.next();) {
                reports::analysis::VendorGroup g;
                g.vendor = st.integer(vendor);
                g.project = st.number(project);
                g.account = st.integer(account);
                g.amount = st.number(amount);
                g.tax = st.number(tax);
                if (doc.drawn(g.amount, g.tax)) {
                    if (vendorName.isNull() || g.vendor != named) {
                        vendorName = bench_support::lookUp(vendorNames, g.vendor, gyosnm);
                        named = g.vendor;
                    }
                    g.vendorName = vendorName;
                    g.projectName = bench_support::lookUp(projectNames, shell::Lookups::projectKey(g.project), kojinm);
                    g.accountName = bench_support::lookUp(accountNames, g.account, zaimnm);
                }
                doc.add(g);
            }
            doc.finish();
        }
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

// --- 工事別支払明細台帳: the document and KMEISAI.CSV ---------------------

const reports::analysis::RangeRequest kQuarter{QDate(2020, 4, 1), QDate(2020, 6, 1), std::nullopt};

template <typename Draw>
void paymentLedger(benchmark::State& state, const char* fileName, Draw draw)
{
    setup();
    QTemporaryDir out;
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::DataFile file(QDir(out.path()).filePath(QString::fromLatin1(fileName)));
        if (!draw(vp, file))
            state.SkipWithError("the ledger found no lines");
        file.commit();
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_ProjectPaymentLedger_Layer(benchmark::State& state)
{
    paymentLedger(state, "KMEISAI.CSV", [](print::PageDocument& vp, reports::analysis::DataFile& file) {
        return reports::analysis::writeProjectLedger(vp, kQuarter, &file, kStart);
    });
}

// The ledger's query read bare, each line as the ledger's reader reads it.
class BareLedgerRows final : public reports::analysis::PaymentLedgerRows {
public:
    explicit BareLedgerRows(BareStatement& st) : st_(st)
    {
        st_.bind(1, bench_support::isoDate(kQuarter.from())).bind(2, kQuarter.end());
    }
    bool next(reports::analysis::PaymentLedgerLine& l, bool forFile) override
    {
        if (!st_.next())
            return false;
        l.project = st_.number(kKojicd);
        l.ymd = st_.value(kYmd, true);
        l.payDay = st_.value(kPayDay);
        l.vendor = int(st_.number(kGyoscd));
        l.vendorName = st_.text(kGyosnm);
        l.text = st_.text(kNaiyo);
        l.major = int(st_.number(kDaicd));
        l.amount = st_.number(kAmount);
        l.tax = st_.number(kTax);
        if (forFile) {
            l.storedProjectName = st_.storedText(kKojinm);
            l.storedVendorName = st_.storedText(kGyosnm);
        }
        return true;
    }
    QString headerLine() override
    {
        return reports::analysis::projectHeaderLine(st_.value(kKojicd), st_.value(kKojinm), st_.value(kContract),
                                                    st_.value(kContractTax), st_.value(kKanseiym, true),
                                                    st_.value(kBunm), st_.value(kStart, true), st_.value(kEnd, true));
    }

private:
    // The columns of projectLedgerSql(), in its order.
    enum : int {
        kKojicd,
        kKojinm,
        kContract,
        kContractTax,
        kKanseiym,
        kBunm,
        kStart,
        kEnd,
        kYmd,
        kPayDay,
        kGyoscd,
        kGyosnm,
        kNaiyo,
        kDaicd,
        kAmount,
        kTax
    };
    BareStatement& st_;
};

// The text readMajorAccountNames runs.
const char* const kMajorNamesSql = "SELECT DAICD, DAINM FROM ZDAI_MST";

void BM_ProjectPaymentLedger_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement lines(s.bare, reports::analysis::projectLedgerSql()), majors(s.bare, kMajorNamesSql);
    paymentLedger(state, "KMEISAI_bare.CSV", [&](print::PageDocument& vp, reports::analysis::DataFile& file) {
        bench_support::BareSnapshot snapshot(s.bare);
        reports::analysis::MajorAccountNames names;
        for (majors.reset(); majors.next();) {
            if (majors.isNull(0))
                continue;
            const double code = majors.number(0);
            if (code >= 0 && code <= 9 && code == std::floor(code))
                names[size_t(code)] = majors.storedText(1);
        }
        std::optional<BareLedgerRows> rows;
        const bool drew = reports::analysis::drawProjectLedger(vp, kQuarter, &file, kStart, names,
                                                               [&]() -> reports::analysis::PaymentLedgerRows& {
                                                                   return rows.emplace(lines);
                                                               });
        lines.reset();
        return drew;
    });
}

BENCHMARK(BM_PurchaseBook_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseBook_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorTotals_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendorTotals_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPaymentLedger_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectPaymentLedger_Bare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("仕入帳 rows and bytes", ms, "BM_PurchaseBook_Layer", "BM_PurchaseBook_Bare",
                                  bench_support::kReportGoal);
        bench_support::printRatio("指定業者支払集計 document", ms, "BM_VendorTotals_Layer", "BM_VendorTotals_Bare",
                                  bench_support::kReportGoal);
        bench_support::printRatio("工事別支払明細台帳 document and KMEISAI.CSV", ms, "BM_ProjectPaymentLedger_Layer",
                                  "BM_ProjectPaymentLedger_Bare", bench_support::kReportGoal);
    });
}
