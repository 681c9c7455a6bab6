// The evaluation data of the generated office (5,000 projects over ten
// years with their sites, customers and employees), each through the
// program's layer beside bare SQLite doing the same work: the same
// statements with the same values, prepared once, on a connection opened
// with the layer's flags, the same transactions:
//   Build       the build of the business year with the most projects: the
//               table emptied and filled by one statement, its rows read
//               back as the layer's reader gives them (dates as dates) and
//               KEISIN.TXT written with the same record-line functions
//               into a file synced before the commit that takes its name
//               after it;
//   EditorSave  the editor's save of that year's rows: the table emptied
//               and one INSERT per row (the columns in the table's order,
//               as the recordset writes them), each value bound as the
//               layer binds it;
//   History     the construction history of every work type of that
//               year: the same query, its rows read into the same history
//               rows and laid out by the same writer.
// The saves commit to the disk: with TMPDIR on a RAM disk (/dev/shm) the
// disk's sync, which moves from run to run, drops out of the times. Each
// iteration is one user action on both sides. The median ratios are
// printed at the end against the goal of 1.5.
#include "evaluation/construction_history.h"
#include "evaluation/evaluation_table.h"
#include "gendata.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "shell/shared.h"
#include "support/bare_sqlite.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace evaluation;

namespace {

using bench_support::BareStatement;

struct Setup {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;
    int year = 0;
    std::vector<KeisinValues> rows;  // the year's rows as the editor saves them

    Setup()
    {
        QString error;
        const QString cached = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::Options{}, &error);
        if (cached.isEmpty())
            bench_support::fail("generating", qPrintable(error));
        // The build writes: a copy of its own.
        const QString path = file("DATA.MDB");
        if (!QFile::copy(cached, path))
            bench_support::fail("copying", qPrintable(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shell::shared().DataFolderPath = dir.path() + QDir::separator();
        shell::shared().DatabaseFileName = QStringLiteral("DATA.MDB");
        bare = bench_support::openBare(path);
        BareStatement st(bare, "SELECT NENDO FROM KOJI_MST WHERE BUCD < 90 GROUP BY NENDO ORDER BY count(*) DESC, NENDO"
                               " LIMIT 1");
        if (st.next())
            year = st.integer(0);
        st.reset();
        const int built = BuildEvaluationTable(year, file("KEISIN.TXT"));
        rows = LoadEvaluationRows();
        bench_support::endUserAction();
        std::printf("busiest year %d: %d rows\n", year, built);
    }
    ~Setup() { bench_support::closeBare(bare); }

    QString file(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// --- the build ---------------------------------------------------------

void BM_Build_Layer(benchmark::State& state)
{
    Setup& s = setup();
    int rows = 0;
    for (auto _ : state) {
        rows = BuildEvaluationTable(s.year, s.file("KEISIN.TXT"));
        bench_support::endUserAction();
    }
    state.counters["rows"] = rows;
}

void BM_Build_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement erase(s.bare, buildDeleteSql()), fill(s.bare, buildInsertSql()), read(s.bare, keisinSelectSql());
    int rows = 0;
    for (auto _ : state) {
        text::CsvFile file(s.file("KEISIN_bare.TXT"));
        file.open();
        {
            bench_support::BareTransaction tx(s.bare);
            erase.run();
            fill.bind(1, s.year).run();
            rows = sqlite3_changes(s.bare);
            text::CsvWriter& out = file.writer();
            writeKeisinCaptions(out);
            KeisinValues values;
            while (read.next()) {
                for (int i = 0; i < kKeisinFields; ++i)
                    values[size_t(i)] = read.value(i, i == Field::STARTYM || i == Field::ENDYM);
                writeKeisinRow(out, values);
            }
            // On the disk before the table's commit, as the build puts it.
            file.sync();
        }
        file.commit();
        bench_support::endUserAction();
    }
    state.counters["rows"] = rows;
}

// --- the editor's save -------------------------------------------------

void BM_EditorSave_Layer(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        SaveEvaluationRows(s.rows);
        bench_support::endUserAction();
    }
    state.counters["rows"] = double(s.rows.size());
}

void BM_EditorSave_Bare(benchmark::State& state)
{
    Setup& s = setup();
    // The fields in the table's order, each bound from its place in a row.
    QStringList names, marks;
    std::vector<int> fieldOf;
    for (BareStatement columns(s.bare, "SELECT name FROM pragma_table_info('KEIS_HYO')"); columns.next();) {
        const QString name = columns.text(0);
        for (int i = 0; i < kKeisinFields; ++i)
            if (name.compare(QLatin1String(keisinFields()[size_t(i)]), Qt::CaseInsensitive) == 0) {
                names << u'"' + name + u'"';
                marks << QStringLiteral("?");
                fieldOf.push_back(i);
            }
    }
    BareStatement erase(s.bare, buildDeleteSql()),
        insert(s.bare,
               QStringLiteral("INSERT INTO \"KEIS_HYO\" (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')));
    for (auto _ : state) {
        {
            bench_support::BareTransaction tx(s.bare);
            erase.run();
            for (const KeisinValues& row : s.rows) {
                for (size_t k = 0; k < fieldOf.size(); ++k)
                    insert.bind(int(k) + 1, row[size_t(fieldOf[k])]);
                insert.run();
            }
        }
        bench_support::endUserAction();
    }
    state.counters["rows"] = double(s.rows.size());
}

// --- the construction history ------------------------------------------

int drawHistory(const std::vector<HistoryRow>& rows)
{
    print::PageDocument vp;
    vp.setPreview(true);
    return WriteConstructionHistory(vp, rows).pages;
}

void BM_History_Layer(benchmark::State& state)
{
    setup();
    int pages = 0;
    for (auto _ : state) {
        pages = drawHistory(ReadHistoryRows(0, defaultSortRanks()));
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_History_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement st(s.bare, QStringLiteral("SELECT * FROM KEIS_HYO ORDER BY ") + historyOrderBy(defaultSortRanks()));
    const int bucd = st.column("BUCD"), bunm = st.column("BUNM"), kkyanm = st.column("KKYANM"),
              ukenm = st.column("UKENM"), kojiname = st.column("KOJINAME"), basyonm = st.column("BASYONM"),
              syainm = st.column("SYAINM"), koji = st.column("KOJI"), kno = st.column("KNO"),
              kingaku = st.column("KINGAKU"), pc = st.column("PC"), start = st.column("STARTYM"),
              end = st.column("ENDYM");
    int pages = 0;
    for (auto _ : state) {
        std::vector<HistoryRow> rows;
        {
            bench_support::BareSnapshot snapshot(s.bare);
            while (st.next()) {
                HistoryRow& r = rows.emplace_back();
                r.workType = st.value(bucd);
                r.workTypeName = st.text(bunm);
                r.customer = st.text(kkyanm);
                r.contractType = st.text(ukenm);
                r.projectName = st.text(kojiname);
                r.siteName = st.text(basyonm);
                r.engineer = st.text(syainm);
                r.project = st.value(koji);
                r.certificate = st.value(kno);
                r.amount = st.value(kingaku);
                r.part = st.value(pc);
                r.start = st.value(start, true);
                r.end = st.value(end, true);
            }
        }
        pages = drawHistory(rows);
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(BM_Build_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_Build_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_EditorSave_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_EditorSave_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_History_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_History_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        // The build and the save commit: their syncs count on the wall clock.
        bench_support::printWaitingRatio("Build", ms, "BM_Build_Layer", "BM_Build_Bare", bench_support::kReportGoal);
        bench_support::printWaitingRatio("EditorSave", ms, "BM_EditorSave_Layer", "BM_EditorSave_Bare",
                                         bench_support::kReportGoal);
        bench_support::printRatio("工事経歴書 (History)", ms, "BM_History_Layer", "BM_History_Bare",
                                  bench_support::kReportGoal);
    });
}
