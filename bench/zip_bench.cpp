// Filling ZIP_MST as the build does: reading the postal-code package's json
// files (about 147,000 records) and writing its 143,000 rows into a fresh
// database. Needs the package fetched (tools/fetch-zip.sh). No bare side:
// the loader is a build tool that writes through bare SQLite itself (no
// access layer stands between it and the engine), and reading the json
// files touches no database.
#include "zipload/zipdata.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString packageJson = QStringLiteral(TAKUCHO_ZIP_JSON);

void BM_ReadPackage(benchmark::State& state)
{
    if (!QDir(packageJson).exists()) {
        state.SkipWithError("the postal-code package is not fetched (tools/fetch-zip.sh)");
        return;
    }
    for (auto _ : state) {
        zipload::ZipTable table;
        QString error;
        if (!table.addFolder(packageJson, &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(table.rows().size());
    }
}
BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond);

void BM_WriteZipMst(benchmark::State& state)
{
    zipload::ZipTable table;
    QString error;
    if (!table.addFolder(packageJson, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DATA.MDB"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "DELETE FROM ZIP_MST; VACUUM", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.ResumeTiming();
        if (!zipload::writeZipMst(path, table, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.rows().size()));
}
BENCHMARK(BM_WriteZipMst)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
