// Start-up to the main window without the splash's clock wait: the guard,
// the splash, the settings, the export folder, the budget rate and the
// maximised main window with its whole menu. No bare side: the time is the
// widgets' and the settings' (the database is opened and read once), with
// no bare SQLite work that could stand for it.
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {

void writeIni(const QString& programFolder, const QString& dataFolder)
{
    QFile ini(QDir(programFolder).filePath(QStringLiteral("Takucho.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Caption]\r\nBackColor=&H00C0C0C0\r\n[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=");
    ini.write(QDir::toNativeSeparators(dataFolder + QStringLiteral("/")).toLocal8Bit());
    ini.write("\r\n");
}

void BM_StartUpToMainWindow(benchmark::State& state)
{
    QTemporaryDir program, data, home;
    QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), QDir(data.path()).filePath(QStringLiteral("DATA.MDB")));
    QFile::copy(QStringLiteral(TAKUCHO_SOURCE_DIR "/data/Message.ini"),
                QDir(program.path()).filePath(QStringLiteral("Message.ini")));
    writeIni(program.path(), data.path());
    qputenv("HOME", home.path().toLocal8Bit());
    shell::setProgramFolder(program.path());

    shell::StartOptions options;
    options.splashWait = false;
    for (auto _ : state) {
        options.serverName = QStringLiteral("takucho-bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        shell::Program started = shell::startProgram(options);
        if (started.outcome != shell::Program::Running)
            state.SkipWithError(started.error.toLocal8Bit().constData());
        benchmark::DoNotOptimize(started.window.get());
        state.PauseTiming();
        started = shell::Program();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("ms per start-up");
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
