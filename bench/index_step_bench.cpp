// The index step on the 4 times office as the version before kept it, and
// what another computer meets while it runs: at the moment the step holds
// the file, three other processes of this program start on it, one saving
// a row through the layer (trying again after each box until it is in),
// one reading the construction ledger, one starting the program (answering
// its box with 再試行). Each reports how long it took to be told, what it
// was told and when it was done; the step reports its own time (the first
// start's: one that finds the file taken at its start leaves it to the
// next starts, counted). Three runs, each on a
// fresh copy of the earlier office, then the medians.
//
//   bench_index_step_bench [runs]
//
// Not a Google Benchmark: the figures are times of single events.
#include "platform/db/db.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/indexes.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/scaled_office.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kProgram = "index_step_bench";

// --- the other computer ------------------------------------------------------

void say(const char* what, const QString& text) { std::printf("%s %s\n", what, qPrintable(text)); }

QString firstLine(const QString& text) { return text.section(u'\n', 0, 0); }

// A save through the layer, tried again after each error box until it is in.
int childSave(const QString& path)
{
    shell::shared().DataFolderPath = QFileInfo(path).absolutePath() + QDir::separator();
    shell::shared().DatabaseFileName = QFileInfo(path).fileName();
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        try {
            shell::ScopedTransaction tx;
            shell::ExecuteSql(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)"),
                              {98, QStringLiteral("索引の間の保存")});
            tx.Commit();
            say("done", QStringLiteral("%1 ms, attempt %2").arg(clock.elapsed()).arg(attempt));
            return 0;
        } catch (const db::Error& e) {
            say("told", QStringLiteral("%1 ms: %2").arg(clock.elapsed()).arg(firstLine(shell::ErrorText(e))));
            if (!shell::IsLockError(e))
                return 1;
        }
    }
}

// The construction ledger's read, as its screen runs it, tried again after
// each error box until it is through.
int childRead(const QString& path)
{
    shell::shared().DataFolderPath = QFileInfo(path).absolutePath() + QDir::separator();
    shell::shared().DatabaseFileName = QFileInfo(path).fileName();
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        try {
            const auto rows = reports::readProjectRows({2020, QDate(2021, 3, 1)}, reports::ProjectSelection::All,
                                                       reports::ProjectOrder::WorkType);
            say("done",
                QStringLiteral("%1 ms, attempt %2, %3 projects").arg(clock.elapsed()).arg(attempt).arg(rows.size()));
            return 0;
        } catch (const db::Error& e) {
            say("told", QStringLiteral("%1 ms: %2").arg(clock.elapsed()).arg(firstLine(shell::ErrorText(e))));
            if (!shell::IsLockError(e))
                return 1;
        }
        // The screen's next try comes after the event loop has turned.
        QCoreApplication::processEvents();
    }
}

// The program's start on the office's folder, its boxes answered 再試行.
int childStart(const QString& path, const QString& programFolder)
{
    shell::setProgramFolder(programFolder);
    QElapsedTimer clock;
    clock.start();
    shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        say("told", QStringLiteral("%1 ms: %2").arg(clock.elapsed()).arg(QString(box.text).replace(u'\n', u' ')));
        return box.buttons() == shell::MsgRetryCancel ? int(shell::AnswerRetry) : int(shell::AnswerOk);
    });
    shell::StartOptions options;
    options.splashWait = false;
    options.serverName = QStringLiteral("takucho-index-step-%1").arg(QCoreApplication::applicationPid());
    shell::Program program = shell::startProgram(options);
    const bool running = program.outcome == shell::Program::Running;
    say("done", QStringLiteral("%1 ms, %2 on %3")
                    .arg(clock.elapsed())
                    .arg(running ? QStringLiteral("running") : QStringLiteral("ended"), path));
    return running ? 0 : 1;
}

// --- the step and its witnesses ----------------------------------------------

struct Witness {
    const char* what;
    std::unique_ptr<QProcess> p;
    QStringList lines;
};

struct Run {
    double step = 0;
    // per witness: first told, done
    std::vector<std::pair<double, double>> told;
};

double msOf(const QString& line) { return line.section(u' ', 0, 0).toDouble(); }

Run runOnce(const QString& earlier, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("DATA.MDB"));
    QFile::remove(path);
    if (!QFile::copy(earlier, path))
        bench_support::quit(kProgram, QStringLiteral("cannot copy %1").arg(earlier));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::copy(QStringLiteral(TAKUCHO_SOURCE_DIR "/data/Message.ini"), QDir(folder).filePath("Message.ini"));
    QFile ini(QDir(folder).filePath(QStringLiteral("Takucho.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dataname]\r\nDataPath=%1/\r\n").arg(folder).toLocal8Bit());
    ini.close();

    std::vector<Witness> witnesses;
    QElapsedTimer clock;
    clock.start();
    double heldAt = 0;
    const db::IndexUpgrade r = db::upgradeIndexes(path, QString::fromUtf8(shell::kIndexesSql), [&] {
        heldAt = double(clock.elapsed());
        for (const char* what : {"save", "read", "start"}) {
            Witness w{what, std::make_unique<QProcess>(), {}};
            w.p->setProgram(QCoreApplication::applicationFilePath());
            w.p->setArguments({QStringLiteral("--child=%1").arg(QLatin1StringView(what)), path, folder});
            w.p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The start makes its export folder in the home folder.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), folder);
            w.p->setProcessEnvironment(env);
            w.p->start();
            witnesses.push_back(std::move(w));
        }
    });
    const double step = double(clock.elapsed());
    if (r.outcome != db::IndexUpgrade::Upgraded)
        bench_support::quit(kProgram, QStringLiteral("the step did not run: %1").arg(r.why));
    Run run;
    run.step = step;
    std::printf("step: %.0f ms (file held after %.0f ms), %lld indexes made, %lld dropped\n", step, heldAt,
                (long long)r.created.size(), (long long)r.dropped.size());
    for (Witness& w : witnesses) {
        if (!w.p->waitForFinished(600000))
            bench_support::quit(kProgram, QStringLiteral("%1 did not end").arg(QLatin1StringView(w.what)));
        w.lines = QString::fromUtf8(w.p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        double told = -1, done = -1;
        for (const QString& l : w.lines) {
            std::printf("  %-5s %s\n", w.what, qPrintable(l));
            if (l.startsWith(QStringLiteral("told ")) && told < 0)
                told = msOf(l.mid(5));
            if (l.startsWith(QStringLiteral("done ")))
                done = msOf(l.mid(5));
        }
        if (w.p->exitCode() != 0)
            bench_support::quit(kProgram, QStringLiteral("%1 failed").arg(QLatin1StringView(w.what)));
        run.told.emplace_back(told, done);
    }
    // Nothing lost: the save's row is in, beside the step's indexes.
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT count(*) FROM BUME_MST WHERE BUCD = 98", -1, &st, nullptr);
    const bool saved = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    if (!saved)
        bench_support::quit(kProgram, QStringLiteral("the save's row is missing"));
    // A witness that held the file at the step's start left the step to a
    // later start.
    int starts = 1;
    while (db::upgradeIndexes(path, QString::fromUtf8(shell::kIndexesSql)).outcome != db::IndexUpgrade::UpToDate)
        if (++starts > 10)
            bench_support::quit(kProgram, QStringLiteral("the office is not up to date after ten starts"));
    std::printf("  up to date after %d starts\n", starts);
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 4 && std::strncmp(argv[1], "--child=", 8) == 0) {
        const std::string what = argv[1] + 8;
        const QString path = QString::fromLocal8Bit(argv[2]), folder = QString::fromLocal8Bit(argv[3]);
        const int rc = what == "save" ? childSave(path) : what == "read" ? childRead(path) : childStart(path, folder);
        std::fflush(stdout);
        return rc;
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString earlier = bench_support::withEarlierIndexes(kProgram, 4);
    std::printf("lock wait %d ms; the 4 times office as the version before kept it: %s\n", db::busyTimeoutMs(),
                qPrintable(earlier));
    QTemporaryDir dir;
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        std::printf("run %d\n", i + 1);
        all.push_back(runOnce(earlier, dir.path()));
    }
    std::vector<double> steps;
    for (const Run& r : all)
        steps.push_back(r.step);
    std::printf("\nmedians of %d runs: step %.0f ms", runs, median(steps));
    const char* names[] = {"save", "read", "start"};
    for (size_t w = 0; w < 3; ++w) {
        // A witness that the step let through within the lock wait was never told.
        std::vector<double> told, done;
        for (const Run& r : all) {
            if (r.told[w].first >= 0)
                told.push_back(r.told[w].first);
            done.push_back(r.told[w].second);
        }
        std::printf("; %s told in %zu of %d runs", names[w], told.size(), runs);
        if (!told.empty())
            std::printf(" (after %.0f ms)", median(told));
        std::printf(", done after %.0f ms", median(done));
    }
    std::printf("\n");
    return 0;
}
