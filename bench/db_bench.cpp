// The access layer beside bare SQLite doing equal work on the generated
// database, at 50,000, 500,000 and 2,000,000 invoice lines:
//   AppendSlip   a slip of 300 lines appended through a recordset (AddNew,
//                the fields by name, Update) in one transaction
//   ExecuteRows  the same 300 lines through Database::Execute, one INSERT
//                with its values per row, as the work-table fills, the
//                restore and the estimate and order saves write
//   MonthTotal   one vendor's month of KINGAKU summed row by row, selected
//                as the slips select it (entry::slips::SlipWhere)
//   ReportLoop   a month's lines as the purchase book reads them, each with
//                its vendor's name looked up through one shell::Lookups for
//                the run, as reports do
//   NameLookup   one name lookup as a user action of its own, through the
//                free function a screen calls after a code is typed, with
//                the statement the program's lookup runs
// Each side has its own copy of the file and its own connection, opened with
// the same flags (read-write, no SQLite mutexes, the same busy timeout), and
// runs the same SQL: the program's own statements where it has them, the
// month bounded as the program bounds it (shell::MonthBound). One iteration
// is one user action holding one read snapshot on both sides: the layer
// takes its shared snapshot with BEGIN at the first read and ends it with
// COMMIT when the Qt event loop runs after the action; the bare side runs
// the same BEGIN and COMMIT round the same statements (its writes in BEGIN
// IMMEDIATE ... COMMIT, as the layer's). The layer checks every value before
// it writes it: a text must have a code-page-932 form within its column's
// bytes, an amount must be finite. The bare sides of the two writes make the
// same checks with the same text function (cp932::checkedLength), so what is
// left between the sides is the layer itself. Unless the command line says
// otherwise the benchmarks run in five rounds, the two sides of a pair next
// to each other (bench/support/median_reporter.h); the medians and the
// median of each pair's rounds' ratios are printed at the end.
//
// The goal is 1.10 times the bare side in instructions, which do not move
// with the machine's load (the lookups alone are held to the 1.5 of the
// other programs' pairs): with --callgrind=<action> (append, execute, total,
// report; lookup, 800 names through one Lookups object kept for the action;
// lookup-call, 800 names each a user action of its own through the free
// function) the program instead runs that action 20 times on both sides,
// each in a function of its own, for
//   valgrind --tool=callgrind --toggle-collect='*callgrindLayer*' ...
// (tools/bench.sh does this and checks the goal).
// TAKUCHO_BENCH_DIR puts the files elsewhere than the temporary folder (a RAM
// disk such as /dev/shm takes the disk out of the append's time).
#include "entry/slips/invoice_lines.h"
#include "gendata.h"
#include "platform/text/cp932.h"
#include "reports/analysis/purchase_book.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"
#include "support/report_bare.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QDate kSlipMonth(2031, 1, 1);  // beyond the generated years: the slip starts empty
constexpr int kSlipVendor = 9999;
constexpr int kSlipPayDay = 99;
constexpr int kSlipLines = 300;
const QDate kMonth(2019, 11, 1);
const QString kMonthBound = shell::MonthBound(kMonth);  // the end of kMonth's range, made once on both sides
constexpr int kSizes[] = {50000, 500000, 2000000};

[[noreturn]] void die(const char* what, const char* why)
{
    std::fprintf(stderr, "db_bench: %s: %s\n", what, why);
    std::exit(1);
}

// One generated database, copied once for each side.
struct Files {
    std::unique_ptr<QTemporaryDir> dir;
    QString layerFolder;
    sqlite3* bare = nullptr;

    explicit Files(int lines)
    {
        gendata::Options options;
        options.lines = lines;
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), options, &error);
        if (cached.isEmpty())
            die("generating", qPrintable(error));
        const QString root = qEnvironmentVariable("TAKUCHO_BENCH_DIR", QDir::tempPath());
        dir = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("takucho-bench-XXXXXX")));
        QDir d(dir->path());
        d.mkdir(QStringLiteral("layer"));
        d.mkdir(QStringLiteral("bare"));
        layerFolder = d.filePath(QStringLiteral("layer")) + QDir::separator();
        const QString barePath = d.filePath(QStringLiteral("bare/DATA.MDB"));
        for (const QString& copy : {layerFolder + QStringLiteral("DATA.MDB"), barePath}) {
            if (!QFile::copy(cached, copy))
                die("copying", qPrintable(copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        bare = bench_support::openBare(barePath);
        payDay = busiestPayDay(bare);
        totalKey = entry::slips::SlipParams({kMonth, gendata::busiestVendor(), payDay});
    }
    ~Files() { bench_support::closeBare(bare); }

    // The pay day of the busiest vendor, which all its lines carry, keyed
    // as the slips key it.
    static int busiestPayDay(sqlite3* h)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT HARAIBI FROM GYOS_MST WHERE GYOSCD = ?", -1, &st, nullptr) != SQLITE_OK)
            die("preparing", sqlite3_errmsg(h));
        sqlite3_bind_int(st, 1, gendata::busiestVendor());
        const int rc = sqlite3_step(st);
        const int payDay = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        if (payDay < 0)
            die("reading", "the busiest vendor");
        return payDay == 0 ? 99 : payDay;
    }
    int payDay = 0;
    db::Params totalKey;  // the month total's values, made once as the bare side's texts
};

Files& files(int lines)
{
    static std::map<int, std::unique_ptr<Files>> all;
    auto& f = all[lines];
    if (!f)
        f = std::make_unique<Files>(lines);
    return *f;
}

// The layer's side: the program's database is the layer's copy.
void useLayer(int lines)
{
    shell::shared().DataFolderPath = files(lines).layerFolder;
    shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
}

// Bare statements, prepared once as the layer's cache keeps them.
class Bare {
public:
    Bare(sqlite3* h, const char* sql) : h_(h)
    {
        if (sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
            die(sql, sqlite3_errmsg(h));
    }
    ~Bare() { sqlite3_finalize(st_); }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    sqlite3_stmt* get() const { return st_; }
    void text(int i, const QByteArray& t) { sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_STATIC); }
    void run()
    {
        if (sqlite3_step(st_) != SQLITE_DONE)
            die("step", sqlite3_errmsg(h_));
        sqlite3_reset(st_);
    }

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
};

QByteArray iso(const QDate& d) { return bench_support::isoDate(d); }

// Between two user actions.
void eventLoop() { QCoreApplication::processEvents(); }

// --- AppendSlip --------------------------------------------------------------

// One line as the slip screen holds it before the save.
struct Line {
    int gyono;
    double kojicd, suryo, tanka, kingaku, tax;
    QString naiyo, tani;
};

const std::vector<Line>& slip()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> out;
        for (int i = 0; i < kSlipLines; ++i) {
            const double suryo = 1 + i % 50, tanka = 1000.0 * (1 + i % 30);
            out.push_back({i + 1, 2019000.0 + 1 + i % 400, suryo, tanka, suryo * tanka,
                           std::floor(suryo * tanka * 10 / 100), QStringLiteral("鉄筋工事　%1階").arg(i % 9 + 1),
                           QStringLiteral("式")});
        }
        return out;
    }();
    return lines;
}

// The slip's key: its lines are deleted as the slip save deletes them.
const entry::slips::SlipKey kSlipKey{kSlipMonth, kSlipVendor, kSlipPayDay};

void appendLayer()
{
    shell::ScopedTransaction tx;
    entry::slips::DeleteSlipLines(kSlipKey);
    db::Database d;
    db::Recordset rs;
    shell::OpenDataQuery(d, rs, QStringLiteral("SELECT * FROM SEIK_HYO"), db::AppendOnly);
    for (const Line& l : slip()) {
        rs.AddNew();
        rs["YMD"] = kSlipMonth;
        rs["GYOSCD"] = kSlipVendor;
        rs["HARAIBI"] = kSlipPayDay;
        rs["GYONO"] = l.gyono;
        rs["KOJICD"] = l.kojicd;
        rs["NAIYO"] = l.naiyo;
        rs["ZAIMCD"] = 3;
        rs["Suryo"] = l.suryo;
        rs["TANI"] = l.tani;
        rs["TANKA"] = l.tanka;
        rs["KINGAKU"] = l.kingaku;
        rs["Tax"] = l.tax;
        rs["MITUCD"] = 0;
        rs["TATEKAE"] = 0.0;
        rs["YOSANCD"] = 0;
        rs["KAZEI"] = 0;
        rs.Update();
    }
    rs.Close();
    d.Close();
    tx.Commit();
}

// What the layer checks before it writes a line, checked the same way: each
// text has a code-page-932 form within its column's bytes (NAIYO TEXT(30),
// TANI TEXT(255)), each amount is finite.
void checkLine(const Line& l)
{
    const int naiyo = cp932::checkedLength(l.naiyo), tani = cp932::checkedLength(l.tani);
    if (naiyo < 0 || naiyo > 30 || tani < 0 || tani > 255)
        die("checking", "a text its column cannot hold");
    for (double x : {l.kojicd, l.suryo, l.tanka, l.kingaku, l.tax})
        if (!std::isfinite(x))
            die("checking", "an amount that is not finite");
}

struct BareAppend {
    explicit BareAppend(sqlite3* h)
        : begin(h, "BEGIN IMMEDIATE"), commit(h, "COMMIT"),
          del(h, (QStringLiteral("DELETE FROM SEIK_HYO") + entry::slips::SlipWhere()).toUtf8().constData()),
          ins(h,
              "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, "
              "KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {}
    Bare begin, commit, del, ins;
};

void appendBare(BareAppend& b)
{
    const QByteArray month = iso(kSlipMonth), bound = shell::MonthBound(kSlipMonth).toUtf8();
    b.begin.run();
    b.del.text(1, month);
    b.del.text(2, bound);
    sqlite3_bind_int(b.del.get(), 3, kSlipVendor);
    sqlite3_bind_int(b.del.get(), 4, kSlipPayDay);
    sqlite3_bind_int(b.del.get(), 5, 0);  // the other spelling of the month end
    b.del.run();
    sqlite3_stmt* ins = b.ins.get();
    for (const Line& l : slip()) {
        checkLine(l);
        const QByteArray naiyo = l.naiyo.toUtf8(), tani = l.tani.toUtf8();
        b.ins.text(1, month);
        sqlite3_bind_int(ins, 2, kSlipVendor);
        sqlite3_bind_int(ins, 3, kSlipPayDay);
        sqlite3_bind_int(ins, 4, l.gyono);
        sqlite3_bind_double(ins, 5, l.kojicd);
        b.ins.text(6, naiyo);
        sqlite3_bind_int(ins, 7, 3);
        sqlite3_bind_double(ins, 8, l.suryo);
        b.ins.text(9, tani);
        sqlite3_bind_double(ins, 10, l.tanka);
        sqlite3_bind_double(ins, 11, l.kingaku);
        sqlite3_bind_double(ins, 12, l.tax);
        sqlite3_bind_int(ins, 13, 0);
        sqlite3_bind_double(ins, 14, 0);
        sqlite3_bind_int(ins, 15, 0);
        sqlite3_bind_int(ins, 16, 0);
        b.ins.run();
    }
    b.commit.run();
}

// --- ExecuteRows -------------------------------------------------------------

// The statement text kept in a member, as the fills keep theirs: the same
// columns as the bare side's INSERT.
const QString& insertSql()
{
    static const QString sql = QStringLiteral(
                                   "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD,"
                                   " Suryo, TANI, TANKA, KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (")
                               + QStringLiteral("?, ").repeated(15) + QStringLiteral("?)");
    return sql;
}

void executeLayer()
{
    shell::ScopedTransaction tx;
    entry::slips::DeleteSlipLines(kSlipKey);
    db::Database d = shell::OpenDatabase();
    db::Params values;
    for (const Line& l : slip()) {
        values.clear();
        values << kSlipMonth << kSlipVendor << kSlipPayDay << l.gyono << l.kojicd << l.naiyo << 3 << l.suryo << l.tani
               << l.tanka << l.kingaku << l.tax << 0 << 0.0 << 0 << 0;
        d.Execute(insertSql(), values);
    }
    d.Close();
    tx.Commit();
}

// --- MonthTotal --------------------------------------------------------------

// One vendor's month as the slips select it: the month, the vendor and both
// spellings of its pay day.
const QString& monthTotalSql()
{
    static const QString sql = QStringLiteral("SELECT KINGAKU FROM SEIK_HYO") + entry::slips::SlipWhere();
    return sql;
}

double monthTotalLayer(const db::Params& key)
{
    db::Database d;
    db::Recordset rs;
    shell::OpenDataQuery(d, rs, monthTotalSql(), db::ReadOnly, key);
    double total = 0;
    // As the reports sum an amount: Null counts 0.
    for (; !rs.Eof(); rs.MoveNext())
        total += db::numberOf(rs.value(u"KINGAKU"));
    return total;
}

// The month's bounds as the bare program holds them: its texts, made once.
// The read transaction round an action's reads, as the layer takes its
// snapshot: BEGIN before the first statement, COMMIT when the action ends.
struct ReadTransaction {
    explicit ReadTransaction(sqlite3* h) : begin(h, "BEGIN"), commit(h, "COMMIT") {}
    Bare begin, commit;
};

struct BareTotal {
    BareTotal(sqlite3* h, int payDay)
        : snapshot(h), q(h, monthTotalSql().toUtf8().constData()), from(iso(kMonth)), to(kMonthBound.toUtf8()),
          payDay(payDay)
    {}
    ReadTransaction snapshot;
    Bare q;
    QByteArray from, to;
    int payDay;
};

double monthTotalBare(BareTotal& b)
{
    b.snapshot.begin.run();
    sqlite3_stmt* st = b.q.get();
    b.q.text(1, b.from);
    b.q.text(2, b.to);
    sqlite3_bind_int(st, 3, gendata::busiestVendor());
    sqlite3_bind_int(st, 4, b.payDay);
    sqlite3_bind_int(st, 5, b.payDay == 99 ? 0 : b.payDay);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        if (sqlite3_column_type(st, 0) != SQLITE_NULL)
            total += sqlite3_column_double(st, 0);
    sqlite3_reset(st);
    b.snapshot.commit.run();
    return total;
}

// --- ReportLoop and NameLookup ------------------------------------------------

// A screen's lookup after a code is typed: the database opened, one query, closed.
QString nameLayer(int code) { return shell::GetGyosText(code, shell::NameKind::Short); }

// The text shell::Lookups runs for a vendor's names; GYOSNM is its second column.
const QByteArray& nameSql()
{
    static const QByteArray sql = shell::Lookups::statementFor(u"GYOS_MST").toUtf8();
    return sql;
}

// NzText's trimming of U+0020 blanks.
QString trimmedName(sqlite3_stmt* st)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    int b = 0, e = sqlite3_column_bytes(st, 1);
    while (b < e && p[b] == ' ')
        ++b;
    while (e > b && p[e - 1] == ' ')
        --e;
    return QString::fromUtf8(p + b, e - b);
}

QString nameBare(Bare& q, int code)
{
    sqlite3_stmt* st = q.get();
    sqlite3_bind_int(st, 1, code);
    QString name;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 1) != SQLITE_NULL)
        name = trimmedName(st);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        die("name lookup", sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
    return name;
}

// The month's lines as the purchase book reads them, each with its vendor's
// name through one Lookups object for the run, as the reports look names up.
int reportLayer()
{
    db::Database d;
    db::Recordset rs;
    shell::OpenDataQuery(d, rs, reports::analysis::purchaseLinesSql(bench_support::everyVendor()), db::ReadOnly,
                         {kMonth, kMonthBound});
    shell::Lookups names;
    int lines = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++lines) {
        QString text = names.GetGyosText(db::intOf(rs.value(u"GYOSCD")), shell::NameKind::Short);
        benchmark::DoNotOptimize(text);
    }
    return lines;
}

struct BareReport {
    explicit BareReport(sqlite3* h)
        : snapshot(h), outer(h, reports::analysis::purchaseLinesSql(bench_support::everyVendor()).toUtf8().constData()),
          name(h, nameSql().constData()), from(iso(kMonth)), to(kMonthBound.toUtf8())
    {}
    ReadTransaction snapshot;
    Bare outer, name;
    QByteArray from, to;
};

int reportBare(BareReport& b)
{
    b.snapshot.begin.run();
    sqlite3_stmt* outer = b.outer.get();
    b.outer.text(1, b.from);
    b.outer.text(2, b.to);
    int lines = 0;
    while (sqlite3_step(outer) == SQLITE_ROW) {
        ++lines;
        QString text = nameBare(b.name, sqlite3_column_int(outer, 0));
        benchmark::DoNotOptimize(text);
    }
    sqlite3_reset(outer);
    b.snapshot.commit.run();
    return lines;
}

// The lookups alone, as bench.sh counts them: a report's names through one
// Lookups object for the action, and a screen's, each its own user action.
constexpr int kLookups = 800;

int lookupWarmLayer()
{
    shell::Lookups names;
    int chars = 0;
    for (int i = 0; i < kLookups; ++i)
        chars += int(names.GetGyosText(1 + i % 800, shell::NameKind::Short).size());
    return chars;
}

struct BareLookup {
    explicit BareLookup(sqlite3* h) : snapshot(h), name(h, nameSql().constData()) {}
    ReadTransaction snapshot;
    Bare name;
};

int lookupWarmBare(BareLookup& b)
{
    b.snapshot.begin.run();
    int chars = 0;
    for (int i = 0; i < kLookups; ++i)
        chars += int(nameBare(b.name, 1 + i % 800).size());
    b.snapshot.commit.run();
    return chars;
}

int lookupCallLayer()
{
    int chars = 0;
    for (int i = 0; i < kLookups; ++i) {
        chars += int(nameLayer(1 + i % 800).size());
        eventLoop();
    }
    return chars;
}

int lookupCallBare(BareLookup& b)
{
    int chars = 0;
    for (int i = 0; i < kLookups; ++i) {
        b.snapshot.begin.run();
        chars += int(nameBare(b.name, 1 + i % 800).size());
        b.snapshot.commit.run();
        eventLoop();
    }
    return chars;
}

// --- Google Benchmark ---------------------------------------------------------

void BM_AppendSlip_Layer(benchmark::State& state)
{
    useLayer(int(state.range(0)));
    for (auto _ : state) {
        appendLayer();
        eventLoop();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_AppendSlip_Bare(benchmark::State& state)
{
    BareAppend b(files(int(state.range(0))).bare);
    for (auto _ : state) {
        appendBare(b);
        eventLoop();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_ExecuteRows_Layer(benchmark::State& state)
{
    useLayer(int(state.range(0)));
    for (auto _ : state) {
        executeLayer();
        eventLoop();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_ExecuteRows_Bare(benchmark::State& state)
{
    BareAppend b(files(int(state.range(0))).bare);
    for (auto _ : state) {
        appendBare(b);
        eventLoop();
    }
    state.SetItemsProcessed(state.iterations() * kSlipLines);
}

void BM_MonthTotal_Layer(benchmark::State& state)
{
    const db::Params key = files(int(state.range(0))).totalKey;
    useLayer(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        total = monthTotalLayer(key);
        benchmark::DoNotOptimize(total);
        eventLoop();
    }
    state.counters["total"] = total;
}

void BM_MonthTotal_Bare(benchmark::State& state)
{
    const Files& f = files(int(state.range(0)));
    BareTotal b(f.bare, f.payDay);
    double total = 0;
    for (auto _ : state) {
        total = monthTotalBare(b);
        benchmark::DoNotOptimize(total);
        eventLoop();
    }
    state.counters["total"] = total;
}

void BM_ReportLoop_Layer(benchmark::State& state)
{
    useLayer(int(state.range(0)));
    int lines = 0;
    for (auto _ : state) {
        lines = reportLayer();
        eventLoop();
    }
    state.counters["lines"] = lines;
}

void BM_ReportLoop_Bare(benchmark::State& state)
{
    BareReport b(files(int(state.range(0))).bare);
    int lines = 0;
    for (auto _ : state) {
        lines = reportBare(b);
        eventLoop();
    }
    state.counters["lines"] = lines;
}

void BM_NameLookup_Layer(benchmark::State& state)
{
    useLayer(int(state.range(0)));
    int code = 0;
    for (auto _ : state) {
        QString name = nameLayer(1 + code++ % 800);
        benchmark::DoNotOptimize(name);
        eventLoop();
    }
}

void BM_NameLookup_Bare(benchmark::State& state)
{
    sqlite3* h = files(int(state.range(0))).bare;
    ReadTransaction snapshot(h);
    Bare q(h, nameSql().constData());
    int code = 0;
    for (auto _ : state) {
        snapshot.begin.run();
        QString name = nameBare(q, 1 + code++ % 800);
        snapshot.commit.run();
        benchmark::DoNotOptimize(name);
        eventLoop();
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : kSizes)
        b->Arg(n);
}

// Rounds come from the command line (five unless told).
#define DB_BENCH(name, unit) BENCHMARK(name)->Apply(sizes)->Unit(unit)
DB_BENCH(BM_AppendSlip_Layer, benchmark::kMillisecond);
DB_BENCH(BM_AppendSlip_Bare, benchmark::kMillisecond);
DB_BENCH(BM_ExecuteRows_Layer, benchmark::kMillisecond);
DB_BENCH(BM_ExecuteRows_Bare, benchmark::kMillisecond);
DB_BENCH(BM_MonthTotal_Layer, benchmark::kMicrosecond);
DB_BENCH(BM_MonthTotal_Bare, benchmark::kMicrosecond);
DB_BENCH(BM_ReportLoop_Layer, benchmark::kMillisecond);
DB_BENCH(BM_ReportLoop_Bare, benchmark::kMillisecond);
BENCHMARK(BM_NameLookup_Layer)->Arg(500000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameLookup_Bare)->Arg(500000)->Unit(benchmark::kMicrosecond);

constexpr double kGoal = 1.10;

// Each layer/bare pair's medians and the median of its rounds' ratios.
void printPairs(const bench_support::Medians& ms)
{
    // The goal is judged in instructions (tools/bench.sh); the times, which
    // move with the load, are figures beside it.
    const struct {
        const char* name;
        double target;
    } pairs[] = {{"AppendSlip", kGoal},
                 {"ExecuteRows", kGoal},
                 {"MonthTotal", kGoal},
                 {"ReportLoop", kGoal},
                 {"NameLookup", bench_support::kReportGoal}};
    std::printf("\nmedians per action   layer real / cpu (us)      bare real / cpu (us)    ratio real / cpu"
                "   (goal %.2f in instructions: tools/bench.sh)\n",
                kGoal);
    for (const auto& [name, target] : pairs)
        for (int n : kSizes) {
            const std::string suffix = "/" + std::to_string(n);
            const std::string layer = std::string("BM_") + name + "_Layer" + suffix,
                              bare = std::string("BM_") + name + "_Bare" + suffix;
            const std::optional<bench_support::PairRatios> r = bench_support::pairRatios(ms, layer, bare);
            if (!r)
                continue;
            std::printf("%-10s %8d  %10.1f / %10.1f  %10.1f / %10.1f   %5.3f / %5.3f (goal %.2f)\n", name, n,
                        ms.at(layer) * 1e3, ms.cpu.at(layer) * 1e3, ms.at(bare) * 1e3, ms.cpu.at(bare) * 1e3, r->wall,
                        r->cpu, target);
        }
}

// --- instruction counts ---------------------------------------------------------

constexpr int kCallgrindRuns = 20;

// The two sides of one action for callgrind's --toggle-collect: nothing
// outside these functions is counted.
[[gnu::noinline]] void callgrindLayer(const std::string& action, const db::Params& totalKey)
{
    for (int i = 0; i < kCallgrindRuns; ++i) {
        if (action == "append")
            appendLayer();
        else if (action == "execute")
            executeLayer();
        else if (action == "total")
            benchmark::DoNotOptimize(monthTotalLayer(totalKey));
        else if (action == "lookup")
            benchmark::DoNotOptimize(lookupWarmLayer());
        else if (action == "lookup-call")
            benchmark::DoNotOptimize(lookupCallLayer());
        else
            benchmark::DoNotOptimize(reportLayer());
        eventLoop();
    }
}

struct BareActions {
    BareActions(sqlite3* h, int payDay) : append(h), total(h, payDay), report(h), lookup(h) {}
    BareAppend append;
    BareTotal total;
    BareReport report;
    BareLookup lookup;
};

[[gnu::noinline]] void callgrindBare(const std::string& action, BareActions& b)
{
    for (int i = 0; i < kCallgrindRuns; ++i) {
        if (action == "append" || action == "execute")
            appendBare(b.append);
        else if (action == "total")
            benchmark::DoNotOptimize(monthTotalBare(b.total));
        else if (action == "lookup")
            benchmark::DoNotOptimize(lookupWarmBare(b.lookup));
        else if (action == "lookup-call")
            benchmark::DoNotOptimize(lookupCallBare(b.lookup));
        else
            benchmark::DoNotOptimize(reportBare(b.report));
        eventLoop();
    }
}

int runCallgrind(const std::string& action, int lines)
{
    if (action != "append" && action != "execute" && action != "total" && action != "report" && action != "lookup"
        && action != "lookup-call")
        die("--callgrind", "append, execute, total, report, lookup or lookup-call");
    const Files& f = files(lines);
    useLayer(lines);
    BareActions bare(f.bare, f.payDay);
    // Once each beforehand: statements prepared and pages read on both sides.
    for (int pass = 0; pass < 2; ++pass) {
        if (action == "append" || action == "execute") {
            action == "append" ? appendLayer() : executeLayer();
            appendBare(bare.append);
        } else if (action == "total") {
            monthTotalLayer(f.totalKey);
            monthTotalBare(bare.total);
        } else if (action == "lookup") {
            lookupWarmLayer();
            lookupWarmBare(bare.lookup);
        } else if (action == "lookup-call") {
            lookupCallLayer();
            lookupCallBare(bare.lookup);
        } else {
            reportLayer();
            reportBare(bare.report);
        }
        eventLoop();
    }
    callgrindLayer(action, f.totalKey);
    callgrindBare(action, bare);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench_support::refuseMessageBoxes();
    std::vector<char*> args(argv, argv + argc);
    std::string callgrind;
    int lines = 500000;
    for (auto it = args.begin() + 1; it != args.end();) {
        if (std::strncmp(*it, "--callgrind=", 12) == 0) {
            callgrind = *it + 12;
            it = args.erase(it);
        } else if (std::strncmp(*it, "--lines=", 8) == 0) {
            lines = std::atoi(*it + 8);
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (!callgrind.empty())
        return runCallgrind(callgrind, lines);
    return bench_support::runRounds(int(args.size()), args.data(), printPairs);
}
