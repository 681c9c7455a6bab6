// How long the long reports, and each copy of the database, keep another
// computer's save waiting, on the generated office of FACTOR times its size
// (4 unless given). Another connection saves one row after another (a
// tenth of a second apart), waiting as long as it must; the longest of its
// waits is the longest hold. 工事別支払明細台帳 and 仕入帳 of a year, each to
// preview (the document ended), to a PDF file (the program's printer set
// to a file) and to a print job (its PDF drawn as the print service's job
// is); KJD0020's copy of the data file and the table backup's page copy.
//
//   bench_report_hold_bench [FACTOR | OFFICE.MDB]   (an office generated before, as it is)
//
// Not a Google Benchmark: the figures are the longest of single events.
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "shell/database.h"
#include "shell/preview/preview.h"

#include "support/scaled_office.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr const char* kProgram = "report_hold_bench";
const reports::analysis::RangeRequest kYear{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));

struct Held {
    qint64 runMs = 0, longestMs = 0;
    int saves = 0;
};

// Runs work while the other connection saves; its longest wait.
Held whileAnotherSaves(const QString& database, const std::function<void()>& work)
{
    std::atomic<bool> stop{false};
    std::atomic<qint64> longest{0};
    std::atomic<int> saves{0};
    std::thread other([&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(h, 600000);
        while (!stop) {
            QElapsedTimer t;
            t.start();
            sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE BUME_MST SET BUNM = BUNM WHERE rowid = 1; COMMIT;", nullptr,
                         nullptr, nullptr);
            longest = std::max<qint64>(longest, t.elapsed());
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sqlite3_close(h);
    });
    QElapsedTimer clock;
    clock.start();
    work();
    Held held;
    held.runMs = clock.elapsed();
    stop = true;
    other.join();
    held.longestMs = longest;
    held.saves = saves;
    // What the event loop would do next: every read let go.
    QCoreApplication::processEvents();
    return held;
}

void show(const char* what, const char* output, const Held& h)
{
    std::printf("%-22s %-9s run %7lld ms  longest save wait %6lld ms  (%d saves)\n", what, output,
                static_cast<long long>(h.runMs), static_cast<long long>(h.longestMs), h.saves);
    std::fflush(stdout);
}

using Writer = bool (*)(print::PageDocument&, const reports::analysis::RangeRequest&, reports::analysis::DataFile*,
                        const QDateTime&);

void report(const QString& database, const QString& folder, const char* name, Writer write)
{
    const QString pdf = QDir(folder).filePath(QStringLiteral("report.pdf"));
    enum Output { Preview, Pdf, Job };
    for (const Output output : {Preview, Pdf, Job}) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(output == Preview);
        QPrinter& printer = print::programPrinter();
        if (output == Pdf) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        }
        if (output == Job)
            print::setPrintHandler([&](const print::PageDocument& doc) {
                QPrinter job(QPrinter::HighResolution);
                job.setOutputFormat(QPrinter::PdfFormat);
                job.setOutputFileName(pdf);
                return doc.print(job);
            });
        bool sent = true;
        const Held h = whileAnotherSaves(database, [&] {
            if (!write(vp, kYear, nullptr, kPrinted))
                bench_support::quit(kProgram, QStringLiteral("%1 found nothing").arg(QString::fromUtf8(name)));
            sent = vp.EndDoc();
        });
        print::setPrintHandler({});
        printer.setOutputFileName(QString());
        if (!sent)
            bench_support::quit(kProgram, QStringLiteral("%1 was not written").arg(QString::fromUtf8(name)));
        show(name, output == Preview ? "preview" : output == Pdf ? "PDF" : "print job", h);
        QFile::remove(pdf);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString given = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool file = given.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive);
    const int factor = !file && argc >= 2 ? std::max(1, std::atoi(argv[1])) : 4;
    QTemporaryDir dir;
    // A copy of its own: the saves change nothing, yet they write the file.
    const QString office = file ? given : bench_support::scaledOffice(kProgram, factor);
    const QString database = QDir(dir.path()).filePath(QStringLiteral("DATA.MDB"));
    if (!QFile::copy(office, database))
        bench_support::quit(kProgram, QStringLiteral("cannot copy %1").arg(office));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    bench_support::useOffice(database);
    std::printf("the office%s: %s, %lld MB\n", file ? "" : qPrintable(QStringLiteral(" of %1 times").arg(factor)),
                qPrintable(office), static_cast<long long>(QFileInfo(office).size() >> 20));
    report(database, dir.path(), "工事別支払明細台帳", &reports::analysis::writeProjectLedger);
    report(database, dir.path(), "仕入帳", &reports::analysis::writePurchaseBook);
    db::Workspace::Default().ReleaseFile(database);

    const QString copy = QDir(dir.path()).filePath(QStringLiteral("COPY.MDB"));
    show("KJD0020 copy", "file", whileAnotherSaves(database, [&] {
             const db::CompactResult r = db::CopyDatabase(database, copy);
             if (!r.ok)
                 bench_support::quit(kProgram, r.error);
         }));
    QFile::remove(copy);
    QFile(copy).open(QIODevice::WriteOnly);
    show("table backup page copy", "file", whileAnotherSaves(database, [&] { db::SnapshotCopy(database, copy); }));
    return 0;
}
