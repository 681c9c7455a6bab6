// A grid master's save of every code changed, as the screen saves it
// (masters::saveTable over the rows and fingerprints loadTable gave), on
// 見積科目ﾏｽﾀ (MITU_MST) holding 1,000 to 8,000 codes, beside the same
// statements bare: in one write transaction each code's rows read as the
// save's check reads them, deleted and appended again, through the code's
// index.
//
//   bench_gridmaster_save_bench [CODES...]   (1000 2000 4000 8000 unless given)
//
// Not a Google Benchmark: each save changes the table, which is filled
// afresh before the next. The figures are CPU and wall time of the save
// alone, the best of three.
#include "masters/estimate_item_master.h"
#include "masters/gridmaster/gridmaster.h"
#include "platform/db/db.h"
#include "shell/database.h"

#include "support/bare_sqlite.h"
#include "support/scaled_office.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr const char* kProgram = "gridmaster_save_bench";

struct Took {
    double cpuMs = 1e300, wallMs = 1e300;
    void keepBest(double cpu, double wall)
    {
        cpuMs = std::min(cpuMs, cpu);
        wallMs = std::min(wallMs, wall);
    }
};

double cpuMs() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

// The table holding codes 1 to n, each with its name and major account.
void fill(sqlite3* h, int n)
{
    bench_support::exec(h, "DELETE FROM MITU_MST");
    bench_support::exec(h, QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1)"
                                          " INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM)"
                                          " SELECT i, '科目' || i, 1 + i % 7, '大科目' || (1 + i % 7) FROM c")
                               .arg(n)
                               .toUtf8()
                               .constData());
}

Took layerSave(sqlite3* h, const masters::GridMasterConfig& config, int n)
{
    Took took;
    for (int round = 0; round < 3; ++round) {
        fill(h, n);
        db::Workspace::Default().RecheckFiles();
        masters::KeptCells kept;
        masters::LoadedCodes codes;
        masters::GridRows rows = masters::loadTable(config, &kept, &codes);
        for (QStringList& row : rows)
            row[1] += QStringLiteral("改");
        db::Workspace::Default().ReleaseSnapshots();
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuMs();
        masters::saveTable(config, rows, kept, codes);
        took.keepBest(cpuMs() - cpu, double(wall.nsecsElapsed()) / 1e6);
    }
    return took;
}

Took bareSave(sqlite3* h, int n)
{
    Took took;
    bench_support::BareStatement select(h, "SELECT * FROM MITU_MST WHERE MITUCD = ?"),
        erase(h, "DELETE FROM MITU_MST WHERE MITUCD = ?"),
        append(h, "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (?, ?, ?, ?)");
    for (int round = 0; round < 3; ++round) {
        fill(h, n);
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuMs();
        bench_support::exec(h, "BEGIN IMMEDIATE");
        for (int code = 1; code <= n; ++code) {
            select.bind(1, code);
            while (select.next())
                ;
            erase.bind(1, code);
            while (erase.next())
                ;
            append.bind(1, code)
                .bind(2, QStringLiteral("科目%1改").arg(code))
                .bind(3, 1 + code % 7)
                .bind(4, QStringLiteral("大科目%1").arg(1 + code % 7));
            while (append.next())
                ;
        }
        bench_support::exec(h, "COMMIT");
        took.keepBest(cpuMs() - cpu, double(wall.nsecsElapsed()) / 1e6);
    }
    return took;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 2000, 4000, 8000};
    QTemporaryDir dir;
    const QString database = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
    if (!QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), database))
        bench_support::quit(kProgram, QStringLiteral("cannot copy the template"));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    bench_support::useOffice(database);
    sqlite3* h = bench_support::openBare(kProgram, database);
    const masters::GridMasterConfig config = masters::estimateItemConfig();
    std::printf("見積科目ﾏｽﾀ, every code changed: the save (CPU / wall ms, best of three)\n");
    for (const int n : counts) {
        const Took layer = layerSave(h, config, n), bare = bareSave(h, n);
        std::printf("%5d codes  program %8.1f / %8.1f   bare %7.1f / %7.1f\n", n, layer.cpuMs, layer.wallMs,
                    bare.cpuMs, bare.wallMs);
        std::fflush(stdout);
    }
    sqlite3_close_v2(h);
    return 0;
}
