// The invoice slip by vendor and the payment breakdown on the generated
// database, each beside bare SQLite doing the same statements:
// (a) checking and saving a slip of 300 lines with its header (target
// under 50 ms), (b) loading it back with the line names (under 30 ms),
// (c) the breakdown of a month holding a header for every vendor, with each
// header's invoiced total from one grouped query over the lines (under
// 100 ms). Run with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5 and compare the medians. On a loaded 8-core
// machine: save 13 ms (bare 17), load 1.1 ms (bare 0.5), breakdown of 800
// headers over 500,000 lines 10.5 ms (bare 10.4).
#include "entry/slips/vendor_slip_store.h"
#include "entry/slips/payment_breakdown_store.h"
#include "gendata.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/shared.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

using namespace entry::slips;

const QDate kSlipMonth(2031, 1, 1);   // beyond the generated years
constexpr int kSlipVendor = 7;
constexpr int kSlipPayDay = 99;
constexpr int kSlipLines = 300;
const QDate kBreakdownMonth(2019, 11, 1);

// Lets the layer give up its shared read snapshot, as it does between two
// user actions, so neither side waits on the other's locks.
void endUserAction() { QCoreApplication::processEvents(); }

struct Setup {
    QTemporaryDir dir;
    QString path;
    sqlite3* bare = nullptr;
    std::vector<SlipLine> lines;

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty()) {
            std::fprintf(stderr, "slip_bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        QFile::copy(cached, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(bare, 5000);
        // A header for every vendor in the breakdown's month.
        sqlite3_exec(bare,
                     "INSERT OR IGNORE INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, HOUHOU)"
                     " SELECT '2019-11-01', GYOSCD, HARAIBI, 0, 100, 0, 0, HOUHOU FROM GYOS_MST",
                     nullptr, nullptr, nullptr);
        // The slip's lines: projects and accounts that are on file.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare, "SELECT KOJICD FROM KOJI_MST ORDER BY KOJICD LIMIT 400", -1, &st, nullptr);
        std::vector<double> projects;
        while (sqlite3_step(st) == SQLITE_ROW) projects.push_back(sqlite3_column_double(st, 0));
        sqlite3_finalize(st);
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
        endUserAction();
    }
    ~Setup() { sqlite3_close_v2(bare); }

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

sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(setup().bare, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "slip_bench: %s\n", sqlite3_errmsg(setup().bare));
        std::exit(1);
    }
    return st;
}

void bindText(sqlite3_stmt* st, int i, const QByteArray& t) { sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }
QString textOf(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)).trimmed();
}
void bindRange(sqlite3_stmt* st, int first, const QDate& month)
{
    bindText(st, first, month.toString(Qt::ISODate).toLatin1());
    bindText(st, first + 1, shell::MonthEnd(month).toString(Qt::ISODate).toLatin1());
}

void BM_SaveSlip300_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
        if (CheckSlip(s.lines)) state.SkipWithError("check refused the slip");
        SaveSlip(Setup::key(), s.lines, Setup::header());
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_SaveSlip300_Bare(benchmark::State& state)
{
    setup();
    endUserAction();
    Setup& s = setup();
    sqlite3* h = s.bare;
    sqlite3_stmt* koji = prepare("SELECT 1 FROM KOJI_MST WHERE KOJICD = ?");
    sqlite3_stmt* zaim = prepare("SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?");
    const char* where = " WHERE YMD >= ? AND YMD <= ? AND GYOSCD = ? AND HARAIBI IN (?, ?)";
    sqlite3_stmt* delLines = prepare((std::string("DELETE FROM SEIK_HYO") + where).c_str());
    sqlite3_stmt* delHeader = prepare((std::string("DELETE FROM SIHA_HYO") + where).c_str());
    sqlite3_stmt* ins = prepare(
        "INSERT INTO SEIK_HYO (GYOSCD, YMD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
        " MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* head = prepare("INSERT INTO SIHA_HYO (GYOSCD, HARAIBI, YMD, TEGATA, ANZEN, TATEKAE, KAIHI2,"
                                 " KESSAIBI, HOUHOU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QByteArray month = kSlipMonth.toString(Qt::ISODate).toLatin1();
    const auto bindKey = [&](sqlite3_stmt* st) {
        bindRange(st, 1, kSlipMonth);
        sqlite3_bind_int(st, 3, kSlipVendor);
        sqlite3_bind_int(st, 4, kSlipPayDay);
        sqlite3_bind_int(st, 5, 0);
    };
    for (auto _ : state) {
        for (const SlipLine& l : s.lines) {
            sqlite3_bind_double(koji, 1, l.project);
            sqlite3_bind_int(zaim, 1, l.account);
            if (sqlite3_step(koji) != SQLITE_ROW || sqlite3_step(zaim) != SQLITE_ROW) state.SkipWithError("not on file");
            sqlite3_reset(koji);
            sqlite3_reset(zaim);
        }
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindKey(delLines);
        sqlite3_step(delLines);
        sqlite3_reset(delLines);
        for (const SlipLine& l : s.lines) {
            sqlite3_bind_int(ins, 1, kSlipVendor);
            bindText(ins, 2, month);
            sqlite3_bind_int(ins, 3, kSlipPayDay);
            sqlite3_bind_int(ins, 4, l.row + 1);
            sqlite3_bind_double(ins, 5, l.project);
            bindText(ins, 6, l.remark.toUtf8());
            sqlite3_bind_int(ins, 7, l.account);
            sqlite3_bind_double(ins, 8, 1);
            bindText(ins, 9, QByteArray());
            sqlite3_bind_double(ins, 10, l.amount);
            sqlite3_bind_double(ins, 11, l.amount);
            sqlite3_bind_double(ins, 12, l.tax);
            sqlite3_bind_int(ins, 13, 0);
            sqlite3_bind_double(ins, 14, 0);
            sqlite3_bind_int(ins, 15, 0);
            sqlite3_bind_int(ins, 16, 0);
            if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(h));
            sqlite3_reset(ins);
        }
        bindKey(delHeader);
        sqlite3_step(delHeader);
        sqlite3_reset(delHeader);
        sqlite3_bind_int(head, 1, kSlipVendor);
        sqlite3_bind_int(head, 2, kSlipPayDay);
        bindText(head, 3, month);
        for (int i = 4; i <= 7; ++i) sqlite3_bind_double(head, i, i == 5 ? 300 : 0);
        sqlite3_bind_null(head, 8);
        sqlite3_bind_int(head, 9, 2);
        if (sqlite3_step(head) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(h));
        sqlite3_reset(head);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* st : {koji, zaim, delLines, delHeader, ins, head}) sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_LoadSlip300_Layer(benchmark::State& state)
{
    setup();
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
        LoadedSlip slip = LoadSlip(Setup::key());
        n = slip.lines.size();
        benchmark::DoNotOptimize(slip);
    }
    state.counters["lines"] = double(n);
}

void BM_LoadSlip300_Bare(benchmark::State& state)
{
    setup();
    endUserAction();
    sqlite3* h = setup().bare;
    sqlite3_stmt* lines = prepare(
        "SELECT s.KOJICD, k.KOJINM, s.ZAIMCD, z.ZAIMNM, s.KINGAKU, s.Tax, s.NAIYO, s.KAZEI, c.KAZEINM,"
        " s.Suryo, s.TANI, s.TANKA, s.MITUCD, s.TATEKAE, s.YOSANCD"
        " FROM SEIK_HYO s"
        " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)"
        " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
        " LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
        " WHERE s.YMD >= ? AND s.YMD <= ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
        " ORDER BY s.GYONO, s.rowid");
    sqlite3_stmt* head = prepare("SELECT ANZEN, TATEKAE, TEGATA, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO"
                                 " WHERE YMD >= ? AND YMD <= ? AND GYOSCD = ? AND HARAIBI IN (?, ?)"
                                 " ORDER BY HARAIBI DESC");
    size_t n = 0;
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        LoadedSlip slip;
        for (sqlite3_stmt* st : {lines, head}) {
            bindRange(st, 1, kSlipMonth);
            sqlite3_bind_int(st, 3, kSlipVendor);
            sqlite3_bind_int(st, 4, kSlipPayDay);
            sqlite3_bind_int(st, 5, 0);
        }
        while (sqlite3_step(lines) == SQLITE_ROW) {
            SlipLine l;
            l.row = int(slip.lines.size());
            l.project = sqlite3_column_double(lines, 0);
            l.projectName = textOf(lines, 1);
            l.account = sqlite3_column_int(lines, 2);
            l.accountName = textOf(lines, 3);
            l.amount = sqlite3_column_double(lines, 4);
            l.tax = sqlite3_column_double(lines, 5);
            l.remark = textOf(lines, 6);
            l.taxClass = sqlite3_column_int(lines, 7);
            l.taxClassName = textOf(lines, 8);
            l.stored = StoredLine{sqlite3_column_double(lines, 9), textOf(lines, 10), sqlite3_column_double(lines, 11),
                                  sqlite3_column_int(lines, 12), sqlite3_column_double(lines, 13),
                                  sqlite3_column_int(lines, 14), l.amount};
            slip.lines.push_back(std::move(l));
        }
        if (sqlite3_step(head) == SQLITE_ROW) {
            SlipHeader hd;
            hd.anzen = sqlite3_column_double(head, 0);
            hd.method = sqlite3_column_int(head, 5);
            slip.header = hd;
        }
        sqlite3_reset(lines);
        sqlite3_reset(head);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        n = slip.lines.size();
        benchmark::DoNotOptimize(slip);
    }
    sqlite3_finalize(lines);
    sqlite3_finalize(head);
    state.counters["lines"] = double(n);
}

void BM_Breakdown800_Layer(benchmark::State& state)
{
    setup();
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endUserAction();
        state.ResumeTiming();
        LoadedPayments p = LoadPayments(kBreakdownMonth);
        n = p.rows.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["headers"] = double(n);
}

void BM_Breakdown800_Bare(benchmark::State& state)
{
    setup();
    endUserAction();
    sqlite3* h = setup().bare;
    sqlite3_stmt* st = prepare(
        "SELECT h.GYOSCD, CASE h.HARAIBI WHEN 0 THEN 99 ELSE h.HARAIBI END AS PD, g.GYOSNM, s.SKIN, s.STAX,"
        " h.TEGATA, h.KESSAIBI, h.ANZEN, h.KAIHI2, h.TATEKAE, h.HOUHOU"
        " FROM SIHA_HYO h"
        " LEFT JOIN GYOS_MST g ON g.GYOSCD = h.GYOSCD"
        " LEFT JOIN (SELECT GYOSCD, CASE HARAIBI WHEN 0 THEN 99 ELSE HARAIBI END AS PD,"
        "   sum(KINGAKU) AS SKIN, sum(Tax) AS STAX FROM SEIK_HYO"
        "   WHERE YMD >= ? AND YMD <= ? GROUP BY GYOSCD, PD) s"
        "   ON s.GYOSCD = h.GYOSCD AND s.PD = CASE h.HARAIBI WHEN 0 THEN 99 ELSE h.HARAIBI END"
        " WHERE h.YMD >= ? AND h.YMD <= ?"
        " ORDER BY h.GYOSCD, PD");
    size_t n = 0;
    for (auto _ : state) {
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        bindRange(st, 1, kBreakdownMonth);
        bindRange(st, 3, kBreakdownMonth);
        std::vector<PaymentRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            PaymentRow r;
            r.row = int(rows.size());
            r.vendor = sqlite3_column_int(st, 0);
            r.payDay = sqlite3_column_int(st, 1);
            r.vendorName = textOf(st, 2);
            r.invoiced = sqlite3_column_double(st, 3) + sqlite3_column_double(st, 4);
            r.tegata = sqlite3_column_double(st, 5);
            r.settlementText = textOf(st, 6);
            r.anzen = sqlite3_column_double(st, 7);
            r.kaihi2 = sqlite3_column_double(st, 8);
            r.tatekae = sqlite3_column_double(st, 9);
            r.method = sqlite3_column_int(st, 10);
            rows.push_back(std::move(r));
        }
        sqlite3_reset(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        n = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    state.counters["headers"] = double(n);
}

}  // namespace

BENCHMARK(BM_SaveSlip300_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSlip300_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlip300_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlip300_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Breakdown800_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Breakdown800_Bare)->Unit(benchmark::kMillisecond);
