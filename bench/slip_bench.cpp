// The invoice slip by vendor and the payment breakdown on the generated
// database, each through the store beside bare SQLite doing the same work:
// the same statements with the same values, prepared once, on a connection
// opened with the layer's flags, the reads of one user action in one read
// transaction and the save in one write transaction, as the layer runs
// them:
//   SaveSlip300    as the slip screen saves, in one write transaction: the
//                  check of 300 lines (their project and account on file),
//                  the slip's stored lines and header read by the save's
//                  condition and their fingerprint (each row's values as
//                  kind and bytes, hashed) compared with the one loaded,
//                  the save of the slip with its header (the lines deleted
//                  and appended, each text cut to its column's bytes as the
//                  store cuts it), and the slip's fingerprint read again;
//   LoadSlip300    the slip loaded back with the line names, and the
//                  fingerprint of its stored rows that its save compares;
//   Breakdown800   the breakdown of a month holding a header for every
//                  vendor, each header's invoiced total from one grouped
//                  query over the lines, and the fingerprint of the headers
//                  shown, read key by key.
// The save commits to the disk: with TMPDIR on a RAM disk (/dev/shm) the
// disk's sync, which moves from run to run and once made the bare save look
// slower than the layer's, drops out of the times (in instructions the bare
// save is the smaller). Each iteration is one user action on both sides.
// The ratios are printed at the end against the goal of 1.5, the save's in
// wall-clock time as well as in CPU time.
#include "entry/slips/payment_breakdown_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "gendata.h"
#include "platform/text/bytetext.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace entry::slips;
using bench_support::BareStatement;
using bench_support::isoDate;

const QDate kSlipMonth(2031, 1, 1);  // beyond the generated years
constexpr int kSlipVendor = 7;
constexpr int kSlipPayDay = 99;
constexpr int kSlipLines = 300;
const QDate kBreakdownMonth(2019, 11, 1);

struct Setup {
    QTemporaryDir dir;
    QString path;
    sqlite3* bare = nullptr;
    std::vector<SlipLine> lines;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty())
            bench_support::fail("generating", qPrintable(error));
        // The saves write: a copy of its own.
        path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        if (!QFile::copy(cached, path))
            bench_support::fail("copying", qPrintable(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        bare = bench_support::openBare(path);
        // A header for every vendor in the breakdown's month.
        bench_support::exec(
            bare, "INSERT OR IGNORE INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, HOUHOU)"
                  " SELECT '2019-11-01', GYOSCD, HARAIBI, 0, 100, 0, 0, HOUHOU FROM GYOS_MST");
        // The slip's lines: projects and accounts that are on file.
        std::vector<double> projects;
        for (BareStatement st(bare, "SELECT KOJICD FROM KOJI_MST ORDER BY KOJICD LIMIT 400"); st.next();)
            projects.push_back(st.number(0));
        for (int i = 0; i < kSlipLines; ++i) {
            SlipLine l;
            l.row = i;
            l.project = projects[size_t(i) % projects.size()];
            l.account = 1 + i % 8;
            l.amount = 1000.0 * (1 + i % 30);
            l.tax = std::floor(l.amount / 10);
            l.remark = QStringLiteral("鉄筋工事　%1階").arg(i % 9 + 1);
            lines.push_back(l);
        }
        SaveSlip(key(), lines, header());
        bench_support::endUserAction();
    }
    ~Setup() { bench_support::closeBare(bare); }

    static SlipKey key() { return {kSlipMonth, kSlipVendor, kSlipPayDay}; }
    static SlipHeader header()
    {
        SlipHeader h;
        h.anzen = 300;
        h.method = 2;
        return h;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The slip's key as the store binds it: the month's range, the vendor and
// both spellings of the pay day.
BareStatement& bindKey(BareStatement& st, int first)
{
    return st.bind(first, isoDate(kSlipMonth))
        .bind(first + 1, shell::MonthBound(kSlipMonth))
        .bind(first + 2, kSlipVendor)
        .bind(first + 3, kSlipPayDay)
        .bind(first + 4, 0);
}

// The fingerprint of the slip's stored lines and header, as a save compares
// them: every column of every row, read by the slip's own condition.
bench_support::BarePrint slipPrint(BareStatement& lines, BareStatement& headers)
{
    bench_support::BarePrint print;
    print.addRows(bindKey(lines, 1), 0);
    print.addRows(bindKey(headers, 1), 1);
    return print;
}

void BM_SaveSlip300_Layer(benchmark::State& state)
{
    Setup& s = setup();
    shell::RowsPrint loaded = LoadSlip(Setup::key()).print;
    bench_support::endUserAction();
    for (auto _ : state) {
        shell::ScopedTransaction tx;
        if (CheckSlip(s.lines))
            state.SkipWithError("check refused the slip");
        shell::RequireUnchanged(StoredSlip(Setup::key()).print, loaded, QString());
        SaveSlip(Setup::key(), s.lines, Setup::header());
        loaded = StoredSlip(Setup::key()).print;
        tx.Commit();
        bench_support::endUserAction();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_SaveSlip300_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3* h = s.bare;
    const QString where = SlipWhere();
    BareStatement koji(h, "SELECT 1 FROM KOJI_MST WHERE KOJICD = ?"),
        zaim(h, "SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?"), delLines(h, QStringLiteral("DELETE FROM SEIK_HYO") + where),
        delHeader(h, QStringLiteral("DELETE FROM SIHA_HYO") + where),
        // The columns in the table's order, as the recordset writes them.
        ins(h, "INSERT INTO \"SEIK_HYO\" (\"YMD\",\"GYOSCD\",\"HARAIBI\",\"GYONO\",\"KOJICD\",\"NAIYO\",\"ZAIMCD\","
               "\"Suryo\",\"TANI\",\"TANKA\",\"KINGAKU\",\"Tax\",\"MITUCD\",\"TATEKAE\",\"YOSANCD\",\"KAZEI\") VALUES "
               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        head(h, "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        lines(h, QStringLiteral("SELECT * FROM SEIK_HYO") + where), headers(h, QStringLiteral("SELECT * FROM SIHA_HYO") + where);
    // The slip's stored rows as the save compares them, as the screen's load read them.
    const auto readSlip = [&] { return slipPrint(lines, headers); };
    bench_support::BarePrint loaded = readSlip();
    const int textBytes = shell::TextLimit(QStringLiteral("SEIK_HYO"), QStringLiteral("NAIYO"));
    const SlipHeader header = Setup::header();
    const int method = header.method == shell::codes::PayCollected ? shell::codes::PayCollected
                                                                   : shell::codes::PayTransfer;
    // As the screen saves: the check, the stored slip compared with the one
    // loaded, the writes and the slip read again, in one write transaction.
    const auto save = [&](bench_support::BarePrint& loaded) {
        bench_support::BareTransaction tx(h);
        for (const SlipLine& l : s.lines) {
            koji.bind(1, l.project);
            zaim.bind(1, l.account);
            if (!koji.next() || !zaim.next())
                state.SkipWithError("not on file");
            koji.reset();
            zaim.reset();
        }
        if (!(readSlip() == loaded))
            state.SkipWithError("the slip changed since its load");
        bindKey(delLines, 1).run();
        for (const SlipLine& l : s.lines) {
            ins.bind(1, isoDate(kSlipMonth)).bind(2, kSlipVendor).bind(3, kSlipPayDay).bind(4, l.row + 1);
            ins.bind(5, std::round(l.project * 100.0) / 100.0);
            ins.bind(6, textBytes > 0 ? text::TruncateBytes(l.remark, textBytes) : l.remark);
            ins.bind(7, l.account)
                .bind(8, 1.0)
                .bind(9, QString())
                .bind(10, l.amount)
                .bind(11, l.amount)
                .bind(12, l.tax);
            ins.bind(13, 0).bind(14, 0.0).bind(15, 0).bind(16, l.taxClass);
            ins.run();
        }
        bindKey(delHeader, 1).run();
        head.bind(1, isoDate(kSlipMonth)).bind(2, kSlipVendor).bind(3, kSlipPayDay).bind(4, header.tegata);
        head.bind(5, header.anzen).bind(6, header.tatekae).bind(7, header.kaihi2).bindNull(8).bind(9, method);
        head.run();
        loaded = readSlip();
    };
    for (auto _ : state) {
        save(loaded);
        bench_support::endUserAction();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_LoadSlip300_Layer(benchmark::State& state)
{
    setup();
    size_t n = 0;
    for (auto _ : state) {
        LoadedSlip slip = LoadSlip(Setup::key());
        n = slip.lines.size();
        benchmark::DoNotOptimize(slip);
        bench_support::endUserAction();
    }
    state.counters["lines"] = double(n);
}

void BM_LoadSlip300_Bare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    BareStatement lines(h,
                        "SELECT s.KOJICD, k.KOJINM, s.ZAIMCD, z.ZAIMNM, s.KINGAKU, s.Tax, s.NAIYO, s.KAZEI, c.KAZEINM,"
                        " s.Suryo, s.TANI, s.TANKA, s.MITUCD, s.TATEKAE, s.YOSANCD"
                        " FROM SEIK_HYO s"
                        " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)"
                        " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                        " LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
                        " WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
                        " ORDER BY s.GYONO, s.rowid"),
        head(h, QStringLiteral("SELECT ANZEN, TATEKAE, TEGATA, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO") + SlipWhere()
                    + QStringLiteral(" ORDER BY HARAIBI DESC")),
        stored(h, QStringLiteral("SELECT * FROM SEIK_HYO") + SlipWhere()),
        storedHeaders(h, QStringLiteral("SELECT * FROM SIHA_HYO") + SlipWhere());
    size_t n = 0;
    for (auto _ : state) {
        LoadedSlip slip;
        {
            bench_support::BareSnapshot snapshot(h);
            for (bindKey(lines, 1); lines.next();) {
                SlipLine l;
                l.row = int(slip.lines.size());
                l.project = lines.number(0);
                l.projectName = lines.text(1);
                l.account = lines.integer(2);
                l.accountName = lines.text(3);
                l.amount = lines.number(4);
                l.tax = lines.number(5);
                l.remark = lines.text(6);
                l.keptRemark = lines.value(6);
                l.taxClass = lines.integer(7);
                l.taxClassName = lines.text(8);
                l.stored = StoredLine{lines.value(9),  lines.value(10), lines.value(11), lines.value(12),
                                      lines.value(13), lines.value(14), l.amount};
                slip.lines.push_back(std::move(l));
            }
            if (bindKey(head, 1).next()) {
                SlipHeader hd;
                hd.anzen = head.number(0);
                hd.tatekae = head.number(1);
                hd.tegata = head.number(2);
                hd.kaihi2 = head.number(3);
                hd.settlement = head.date(4);
                hd.method = head.integer(5);
                slip.header = hd;
                head.reset();
            }
            // What a save compares against, in the same snapshot.
            benchmark::DoNotOptimize(slipPrint(stored, storedHeaders));
        }
        n = slip.lines.size();
        benchmark::DoNotOptimize(slip);
        bench_support::endUserAction();
    }
    state.counters["lines"] = double(n);
}

void BM_Breakdown800_Layer(benchmark::State& state)
{
    setup();
    size_t n = 0;
    for (auto _ : state) {
        LoadedPayments p = LoadPayments(kBreakdownMonth);
        n = p.rows.size();
        benchmark::DoNotOptimize(p);
        bench_support::endUserAction();
    }
    state.counters["headers"] = double(n);
}

void BM_Breakdown800_Bare(benchmark::State& state)
{
    sqlite3* h = setup().bare;
    BareStatement st(
        h, "SELECT h.GYOSCD, CASE h.HARAIBI WHEN 0 THEN 99 ELSE h.HARAIBI END AS PD, g.GYOSNM, s.SKIN, s.STAX,"
           " h.TEGATA, h.KESSAIBI, h.ANZEN, h.KAIHI2, h.TATEKAE, h.HOUHOU"
           " FROM SIHA_HYO h"
           " LEFT JOIN GYOS_MST g ON g.GYOSCD = h.GYOSCD"
           " LEFT JOIN (SELECT GYOSCD, CASE HARAIBI WHEN 0 THEN 99 ELSE HARAIBI END AS PD,"
           "   sum(KINGAKU) AS SKIN, sum(Tax) AS STAX FROM SEIK_HYO"
           "   WHERE YMD >= ? AND YMD < ? GROUP BY GYOSCD, PD) s"
           "   ON s.GYOSCD = h.GYOSCD AND s.PD = CASE h.HARAIBI WHEN 0 THEN 99 ELSE h.HARAIBI END"
           " WHERE h.YMD >= ? AND h.YMD < ?"
           " ORDER BY h.GYOSCD, PD");
    BareStatement headers(h, QStringLiteral("SELECT * FROM SIHA_HYO") + SlipWhere());
    const QByteArray from = isoDate(kBreakdownMonth), to = shell::MonthBound(kBreakdownMonth).toLatin1();
    size_t n = 0;
    for (auto _ : state) {
        LoadedPayments out;
        {
            bench_support::BareSnapshot snapshot(h);
            for (st.bind(1, from).bind(2, to).bind(3, from).bind(4, to); st.next();) {
                PaymentRow r;
                r.row = int(out.rows.size());
                r.vendor = st.integer(0);
                r.payDay = st.integer(1);
                r.vendorName = st.text(2);
                r.invoiced = st.number(3) + st.number(4);
                r.tegata = st.number(5);
                const QDate settlement = st.date(6);
                r.settlementText = settlement.isValid() ? settlement.toString(QStringLiteral("yyyy/MM/dd")) : QString();
                r.anzen = st.number(7);
                r.kaihi2 = st.number(8);
                r.tatekae = st.number(9);
                const int method = st.integer(10);
                r.method = method == shell::codes::PayTransfer ? shell::codes::PayTransfer : shell::codes::PayCollected;
                const PayKey key{r.vendor, r.payDay};
                if (!out.keys.empty() && out.keys.back() == key)
                    continue;
                out.keys.push_back(key);
                out.rows.push_back(std::move(r));
            }
            // The headers of the keys shown, each key once in key order, as a save compares them.
            std::set<std::pair<int, int>> keys;
            for (const PayKey& k : out.keys)
                keys.insert({k.vendor, k.payDay});
            bench_support::BarePrint print;
            for (const auto& [vendor, pay] : keys) {
                const int payDay = shell::codes::PayDayKey(pay);
                print.addRows(headers.bind(1, from).bind(2, to).bind(3, vendor).bind(4, payDay).bind(
                    5, OtherPayDaySpelling(payDay)));
            }
            benchmark::DoNotOptimize(print);
        }
        n = out.rows.size();
        benchmark::DoNotOptimize(out);
        bench_support::endUserAction();
    }
    state.counters["headers"] = double(n);
}

}  // namespace

BENCHMARK(BM_SaveSlip300_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_SaveSlip300_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LoadSlip300_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LoadSlip300_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_Breakdown800_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_Breakdown800_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        // The save commits: its syncs count on the wall clock.
        bench_support::printWaitingRatio("SaveSlip300", ms, "BM_SaveSlip300_Layer", "BM_SaveSlip300_Bare",
                                         bench_support::kReportGoal);
        for (const char* pair : {"LoadSlip300", "Breakdown800"})
            bench_support::printRatio(pair, ms, std::string("BM_") + pair + "_Layer",
                                      std::string("BM_") + pair + "_Bare", bench_support::kReportGoal);
    });
}
