// The yearly project list on a generated database with 800 projects in one
// fiscal year, each through the store (or the screen) beside bare SQLite
// doing the same work: the same statements with the same values, prepared
// once, on a connection opened with the layer's flags, the reads of one
// user action in one read transaction and the save in one write
// transaction, and the same text conversions between the cells and the
// stored values on both sides:
//   LoadYear         the year's list read into its rows (the query, the
//                    numbers and dates as the grid shows them, seven name
//                    lookups a row through the lookups' own statements);
//   LoadYearIntoGrid the same into the screen's grid (names, striping and
//                    numbering) with what the screen's save compares: each
//                    row's stored names and every listed code's
//                    fingerprint (each stored row's values as kind and
//                    bytes, hashed); the bare rows shown by the screen's own
//                    fill; bound 100 ms;
//   CheckYear        the rows' check: per row the code outside the listing,
//                    the work type, the two employees and the customer on
//                    file, by the check's own statements;
//   SaveYear         the save of a year whose every project changed on the
//                    screen, code by code: per code its stored rows'
//                    fingerprint compared with the one loaded, the rows
//                    deleted, the row appended (each cell read back into its
//                    stored value) and the fingerprint read again; the
//                    screen's load before it is not timed on either side.
// The check and the save together are bound to 300 ms. The save commits to
// the disk: with TMPDIR on a RAM disk (/dev/shm) the disk's sync drops out
// of the times. Each iteration is one user action on both sides. The median
// ratios print at the end against the goal of 1.5, and the bounds.
#include "gendata.h"
#include "projects/project_list.h"
#include "projects/project_record.h"
#include "projects/yearly_list.h"
#include "projects/yearly_list_store.h"
#include "shell/lookups.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace projects;
using bench_support::BareStatement;

constexpr int kYear = 2019;
const ProjectListing kListing{kYear, {}};

gendata::Options options()
{
    gendata::Options o;
    o.projects = 8000;  // 800 a year over the ten years
    o.lines = 20000;
    return o;
}

struct Setup {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;
    YearListRows rows;
    YearListRows changed;  // the same projects, each short name changed

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), options(), &error);
        if (cached.isEmpty())
            bench_support::fail("generating", qPrintable(error));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
        if (!QFile::copy(cached, path))
            bench_support::fail("copying", qPrintable(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        shell::shared().DataPathFromSettings = true;  // screens keep this folder
        bare = bench_support::openBare(path);
        rows = LoadYearList(kListing);
        // The read's snapshot goes before any benchmark, as at the end of a user action:
        // the bare side's first write would wait for it otherwise.
        bench_support::endUserAction();
        if (rows.size() != 800) {
            std::fprintf(stderr, "projects_bench: %zu projects in %d\n", rows.size(), kYear);
            std::exit(1);
        }
        changed = rows;
        for (QStringList& row : changed)
            row[YearCol::ShortName] = FitName(row[YearCol::ShortName] + u'改', ShortNameBytes);
    }
    ~Setup() { bench_support::closeBare(bare); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// --- the bare side -----------------------------------------------------------

// The fingerprints of the stored rows of each project code (its code × 100).
using CodePrints = std::map<qint64, bench_support::BarePrint>;

qint64 codeKey(double code) { return std::llround(ProjectCode(code) * 100); }

// The statements of the list's load, and the load.
class BareLoad {
public:
    explicit BareLoad(sqlite3* h)
        : h_(h), list_(h, "SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"),
          prints_(h, "SELECT * FROM KOJI_MST WHERE KOJICD IN (SELECT KOJICD FROM KOJI_MST WHERE NENDO = ?)"),
          bume_(h, shell::Lookups::statementFor(u"BUME_MST")), kkub_(h, shell::Lookups::statementFor(u"KKUB_MST")),
          kkya_(h, shell::Lookups::statementFor(u"KKYA_MST")), syai_(h, shell::Lookups::statementFor(u"SYAI_MST")),
          basy_(h, shell::Lookups::statementFor(u"BASY_MST")), ukkb_(h, shell::Lookups::statementFor(u"UKKB_MST"))
    {
        for (int f = 0; f < kFields; ++f)
            at_[f] = list_.column(kNames[f]);
    }

    // The rows; for the screen also each row's stored names and every
    // listed code's fingerprint, in the same snapshot.
    YearListRows load(masters::KeptCells* kept = nullptr, CodePrints* prints = nullptr)
    {
        bench_support::BareSnapshot snapshot(h_);
        const auto num = [&](Field f) { return PlainNumber(NumberOf(list_.value(at_[f]))); };
        const auto text = [&](Field f) { return list_.text(at_[f]); };
        const auto date = [&](Field f) { return StoredDate(list_.value(at_[f], true)); };
        const auto name = [](BareStatement& st, const QString& code) { return bench_support::lookUp(st, code); };
        const auto coded = [](BareStatement& st, const QString& code) {
            return bench_support::lookUp(st, int(AmountOfText(code)));
        };
        YearListRows rows;
        for (list_.bind(1, kYear); list_.next();) {
            QStringList r;
            r.reserve(YearCol::Count);
            for (int c = 0; c < YearCol::Count; ++c)
                r << QString();
            r[YearCol::Code] = num(fKOJICD);
            r[YearCol::ShortName] = text(fKOJINM);
            r[YearCol::GroupCode] = num(fKANKOJICD);
            r[YearCol::WorkType] = num(fBUCD);
            r[YearCol::Contract] = num(fKEISKB);
            r[YearCol::Amount] = num(fKINGAKU);
            r[YearCol::Budget] = num(fZIKKOKIN);
            r[YearCol::Customer] = text(fKKYACD);
            r[YearCol::Manager] = text(fTANTOCD);
            r[YearCol::Year] = num(fNENDO);
            r[YearCol::Completion] = MonthText(date(fKANSEIYM));
            r[YearCol::FullName] = text(fKOJINAME);
            r[YearCol::Site] = num(fBASYOCD);
            r[YearCol::Subcontract] = num(fUKEKB);
            r[YearCol::Tax] = num(fTax);
            r[YearCol::PC] = num(fPC);
            r[YearCol::Start] = DateText(date(fStartym));
            r[YearCol::End] = DateText(date(fEndym));
            r[YearCol::Sales] = text(fEIGYOCD);
            r[YearCol::Area] = num(fMENSEKI);
            r[YearCol::Kouki] = text(fKOUKI);
            r[YearCol::WorkTypeName] = coded(bume_, r[YearCol::WorkType]);
            r[YearCol::ContractName] = coded(kkub_, r[YearCol::Contract]);
            r[YearCol::CustomerName] = name(kkya_, r[YearCol::Customer]);
            r[YearCol::ManagerName] = name(syai_, r[YearCol::Manager]);
            r[YearCol::SiteName] = coded(basy_, r[YearCol::Site]);
            r[YearCol::SubcontractName] = coded(ukkb_, r[YearCol::Subcontract]);
            r[YearCol::SalesName] = name(syai_, r[YearCol::Sales]);
            if (kept) {
                QVariantList values(YearCol::Count);
                values[YearCol::ShortName] = db::asStored(list_.value(at_[fKOJINM]));
                values[YearCol::FullName] = db::asStored(list_.value(at_[fKOJINAME]));
                values[YearCol::Kouki] = db::asStored(list_.value(at_[fKOUKI]));
                kept->push_back(std::move(values));
            }
            rows.push_back(std::move(r));
        }
        if (prints) {
            for (const QStringList& row : rows)
                if (RowHasCode(row))
                    (*prints)[codeKey(AmountOfText(row[YearCol::Code]))];
            const int code = prints_.column("KOJICD");
            for (prints_.bind(1, kYear); prints_.next();)
                if (!prints_.isNull(code))
                    (*prints)[codeKey(prints_.number(code))].addRow(prints_);
        }
        return rows;
    }

private:
    // The list's fields, their columns found once.
    enum Field : int {
        fKOJICD,
        fKOJINM,
        fKANKOJICD,
        fBUCD,
        fKEISKB,
        fKINGAKU,
        fZIKKOKIN,
        fKKYACD,
        fTANTOCD,
        fNENDO,
        fKANSEIYM,
        fKOJINAME,
        fBASYOCD,
        fUKEKB,
        fTax,
        fPC,
        fStartym,
        fEndym,
        fEIGYOCD,
        fMENSEKI,
        fKOUKI,
        kFields
    };
    static constexpr const char* kNames[kFields] = {"KOJICD",   "KOJINM",  "KANKOJICD", "BUCD",  "KEISKB",   "KINGAKU",
                                                    "ZIKKOKIN", "KKYACD",  "TANTOCD",   "NENDO", "KANSEIYM", "KOJINAME",
                                                    "BASYOCD",  "UKEKB",   "Tax",       "PC",    "Startym",  "Endym",
                                                    "EIGYOCD",  "MENSEKI", "KOUKI"};
    sqlite3* h_;
    BareStatement list_, prints_, bume_, kkub_, kkya_, syai_, basy_, ukkb_;
    int at_[kFields] = {};
};

QString cell(const QStringList& row, int col) { return col < row.size() ? row[col] : QString(); }
double number(const QStringList& row, int col) { return AmountOfText(cell(row, col)); }

// The check's statements: the code outside the listing, and the masters'
// names as the check reads them (the key column's value, a name or none).
class BareCheck {
public:
    explicit BareCheck(sqlite3* h)
        : h_(h), outside_(h, "SELECT count(*) AS OUTSIDE FROM KOJI_MST WHERE KOJICD = ? AND NOT ifnull(NENDO = ?, 0)"),
          workType_(h, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?"),
          employee_(h, "SELECT SYAINM FROM SYAI_MST WHERE SYAICD = ?"),
          customer_(h, "SELECT KKYANM FROM KKYA_MST WHERE KKYACD = ?")
    {}

    // The first refusal's row, or -1: the check's rules in its order.
    int check(const YearListRows& rows)
    {
        bench_support::BareSnapshot snapshot(h_);
        QHash<qint64, int> firstRow;
        const int n = int(rows.size());
        std::vector<qint64> codes(size_t(n), -1);
        for (int r = 0; r < n; ++r) {
            if (!RowHasCode(rows[size_t(r)]))
                continue;
            const qint64 key = std::llround(ProjectCode(number(rows[size_t(r)], YearCol::Code)) * 100);
            codes[size_t(r)] = key;
            if (!firstRow.contains(key))
                firstRow.insert(key, r);
        }
        for (int r = 0; r < n; ++r) {
            const QStringList& row = rows[size_t(r)];
            if (!RowHasCode(row))
                continue;
            const qint64 key = codes[size_t(r)];
            for (int o = 0; o < n; ++o)
                if (o != r && codes[size_t(o)] == key)
                    return o;
            const double code = number(row, YearCol::Code);
            if (code > MaxProjectCode)
                return r;
            outside_.bind(1, ProjectCode(code)).bind(2, kYear);
            const bool outside = outside_.next() && outside_.integer(0) > 0;
            outside_.reset();
            if (outside || number(row, YearCol::Year) == 0)
                return r;
            if (!onFile(workType_, number(row, YearCol::WorkType)))
                return r;
            for (const auto& [col, master] :
                 {std::pair{YearCol::Manager, &employee_}, std::pair{YearCol::Customer, &customer_},
                  std::pair{YearCol::Sales, &employee_}}) {
                const QString t = cell(row, col).trimmed();
                if (!t.isEmpty() && !onFile(*master, t))
                    return r;
            }
            const QString month = cell(row, YearCol::Completion).trimmed();
            if (!month.isEmpty() && !DateOfText(month).isValid())
                return r;
        }
        return -1;
    }

private:
    // The name as the master lookup reads it: a row found, its text made.
    template <typename Key>
    static bool onFile(BareStatement& st, const Key& key)
    {
        st.bind(1, key);
        const bool found = st.next();
        if (found) {
            benchmark::DoNotOptimize(st.text(0));
            st.reset();
        }
        return found;
    }
    sqlite3* h_;
    BareStatement outside_, workType_, employee_, customer_;
};

// The save's statements: the listing's delete, and the append with its
// columns in the table's order as the recordset writes them.
class BareSave {
public:
    explicit BareSave(sqlite3* h)
        : h_(h), select_(h, "SELECT * FROM KOJI_MST WHERE KOJICD = ?"),
          delete_(h, "DELETE FROM KOJI_MST WHERE KOJICD = ?")
    {
        QStringList names, marks;
        for (BareStatement columns(h, "SELECT name FROM pragma_table_info('KOJI_MST')"); columns.next();) {
            const QString name = columns.text(0);
            for (int f = 0; f < kFields; ++f)
                if (name.compare(QLatin1String(kSaved[f]), Qt::CaseInsensitive) == 0) {
                    names << u'"' + name + u'"';
                    marks << QStringLiteral("?");
                    order_.push_back(f);
                }
        }
        insert_ = std::make_unique<BareStatement>(
            h, QStringLiteral("INSERT INTO \"KOJI_MST\" (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')));
    }

    // A code's stored rows as the save compares them.
    bench_support::BarePrint stored(double code)
    {
        bench_support::BarePrint print;
        print.addRows(select_.bind(1, code));
        return print;
    }

    // The save of the rows over those loaded, whose fingerprints it
    // compares first; false, having written nothing, when a code's stored
    // rows changed since.
    bool save(const YearListRows& rows, CodePrints& loaded)
    {
        bench_support::BareTransaction tx(h_);
        for (const QStringList& row : rows)
            if (RowHasCode(row)) {
                const double code = ProjectCode(number(row, YearCol::Code));
                if (!(stored(code) == loaded[codeKey(code)]))
                    return false;
            }
        const auto day = [](const QString& text) {
            const QDate d = MonthStart(DateOfText(text));
            return d.isValid() ? QVariant(d) : QVariant();
        };
        std::array<QVariant, kFields> v;
        for (const QStringList& row : rows) {
            if (!RowHasCode(row))
                continue;
            const double code = ProjectCode(number(row, YearCol::Code));
            const double group = number(row, YearCol::GroupCode);
            v = {code,
                 FitName(cell(row, YearCol::ShortName), ShortNameBytes),
                 group == 0 ? code : ProjectCode(group),
                 qint64(std::nearbyint(number(row, YearCol::WorkType))),
                 qint64(std::nearbyint(number(row, YearCol::Contract))),
                 number(row, YearCol::Amount),
                 number(row, YearCol::Budget),
                 cell(row, YearCol::Customer).trimmed(),
                 cell(row, YearCol::Manager).trimmed(),
                 qint64(std::nearbyint(number(row, YearCol::Year))),
                 day(cell(row, YearCol::Completion)),
                 FitName(cell(row, YearCol::FullName), FullNameBytes),
                 qint64(std::nearbyint(number(row, YearCol::Site))),
                 qint64(std::nearbyint(number(row, YearCol::Subcontract))),
                 number(row, YearCol::Tax),
                 number(row, YearCol::PC),
                 day(cell(row, YearCol::Start)),
                 day(cell(row, YearCol::End)),
                 cell(row, YearCol::Sales).trimmed(),
                 number(row, YearCol::Area),
                 FitName(cell(row, YearCol::Kouki), KoukiBytes)};
            delete_.bind(1, code).run();
            for (int i = 0; i < int(order_.size()); ++i)
                insert_->bind(i + 1, v[size_t(order_[size_t(i)])]);
            insert_->run();
        }
        return true;
    }

private:
    // The fields the save writes, in the order of its values above.
    static constexpr int kFields = 21;
    static constexpr const char* kSaved[kFields] = {"KOJICD",   "KOJINM",  "KANKOJICD", "BUCD",  "KEISKB",   "KINGAKU",
                                                    "ZIKKOKIN", "KKYACD",  "TANTOCD",   "NENDO", "KANSEIYM", "KOJINAME",
                                                    "BASYOCD",  "UKEKB",   "Tax",       "PC",    "Startym",  "Endym",
                                                    "EIGYOCD",  "MENSEKI", "KOUKI"};
    sqlite3* h_;
    BareStatement select_;
    BareStatement delete_;
    std::vector<int> order_;
    std::unique_ptr<BareStatement> insert_;
};

// --- the benchmarks ------------------------------------------------------------

void BM_LoadYear_Layer(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        YearListRows rows = LoadYearList(kListing);
        benchmark::DoNotOptimize(rows);
        bench_support::endUserAction();
    }
}

void BM_LoadYear_Bare(benchmark::State& state)
{
    BareLoad bare(setup().bare);
    for (auto _ : state) {
        YearListRows rows = bare.load();
        benchmark::DoNotOptimize(rows);
        bench_support::endUserAction();
    }
}

void BM_LoadYearIntoGrid_Layer(benchmark::State& state)
{
    setup();
    KJM0010 screen;
    for (auto _ : state) {
        if (!screen.showList(kListing))
            state.SkipWithError("the list did not load");
        bench_support::endUserAction();
    }
}

void BM_LoadYearIntoGrid_Bare(benchmark::State& state)
{
    BareLoad bare(setup().bare);
    KJM0010 screen;
    CodePrints held;  // as the screen holds what its save compares
    for (auto _ : state) {
        masters::KeptCells kept;
        CodePrints prints;
        const YearListRows rows = bare.load(&kept, &prints);
        screen.showRows(kListing, rows, kept);
        held = std::move(prints);
        bench_support::endUserAction();
    }
}

void BM_CheckYear_Layer(benchmark::State& state)
{
    const Setup& s = setup();
    for (auto _ : state) {
        if (CheckYearList(kListing, s.rows))
            state.SkipWithError("the generated rows were refused");
        bench_support::endUserAction();
    }
}

void BM_CheckYear_Bare(benchmark::State& state)
{
    const Setup& s = setup();
    BareCheck bare(s.bare);
    for (auto _ : state) {
        if (bare.check(s.rows) >= 0)
            state.SkipWithError("the generated rows were refused");
        bench_support::endUserAction();
    }
}

void BM_SaveYear_Layer(benchmark::State& state)
{
    const Setup& s = setup();
    for (auto _ : state) {
        // The screen's load, as the year stands now (the other side writes it too).
        state.PauseTiming();
        masters::LoadedCodes loaded;
        const YearListRows stored = LoadYearList(kListing, nullptr, &loaded);
        bench_support::endUserAction();
        state.ResumeTiming();
        SaveYearList(kListing, stored == s.rows ? s.changed : s.rows, {}, loaded);
        bench_support::endUserAction();
    }
}

void BM_SaveYear_Bare(benchmark::State& state)
{
    const Setup& s = setup();
    BareSave bare(s.bare);
    BareLoad load(s.bare);
    for (auto _ : state) {
        // The screen's load, as the year stands now (the other side writes it too).
        state.PauseTiming();
        CodePrints loaded;
        const YearListRows stored = load.load(nullptr, &loaded);
        bench_support::endUserAction();
        state.ResumeTiming();
        if (!bare.save(stored == s.rows ? s.changed : s.rows, loaded))
            state.SkipWithError("a project changed since its load");
        bench_support::endUserAction();
    }
}

}  // namespace

BENCHMARK(BM_LoadYear_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LoadYear_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LoadYearIntoGrid_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LoadYearIntoGrid_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_CheckYear_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_CheckYear_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_SaveYear_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_SaveYear_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        for (const char* pair : {"LoadYear", "LoadYearIntoGrid", "CheckYear"})
            bench_support::printRatio(pair, ms, std::string("BM_") + pair + "_Layer",
                                      std::string("BM_") + pair + "_Bare", bench_support::kReportGoal);
        // The save commits: its syncs count on the wall clock.
        bench_support::printWaitingRatio("SaveYear", ms, "BM_SaveYear_Layer", "BM_SaveYear_Bare",
                                         bench_support::kReportGoal);
        bench_support::printBound("load into the grid", ms, {"BM_LoadYearIntoGrid_Layer"}, 100);
        bench_support::printBound("check and save of 800 rows", ms, {"BM_CheckYear_Layer", "BM_SaveYear_Layer"}, 300,
                                  bench_support::Waits::Yes);
    });
}
