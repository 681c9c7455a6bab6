// The memory the long reports take on the generated office at each size:
// the construction ledger, 工事別支払明細台帳 with its KMEISAI.CSV and 仕入帳
// with its SIIRE.CSV, each to its preview (the page document built) and to
// a PDF file, and the exports that hand a year or a month to another
// program (ZAIM_Z.CSV, ZAIM_S.TXT, ZAIM_M.TXT, ZAIM_F.TXT, SIWAKE.TXT,
// KEISIN.TXT, the last on a copy of the office, as it writes its table),
// each to its file, each run alone in a process of its own so that its peak
// resident size (the kernel's high-water mark) is its own. Beside the peak:
// the wall and CPU time, the pages, the bytes the page document keeps a
// page, and for a PDF what the heap holds free after it, resident until
// handed back (measured by handing it back at the end, as a closed preview
// or a printed document has the program do). Goals: 28 KB a
// page for the payment ledger's document, a peak within 256 MB at 4 times
// and 512 MB at 8 times.
//
// Then the heaviest steps of one run of the program, each as the clerk
// takes it on its screen (工事別支払明細台帳 and 仕入帳 to preview and to a
// PDF file, ZAIM_Z.CSV, 工事台帳 and every ledger and group of
// 累計業者別工事別台帳 previewed, each preview closed, the event loop
// reached again): each alone in a process of its own, then all of them one
// after another in one process, in order and in the reverse order, with
// each step's peak (the high-water mark set back before it) and what stays
// resident after it, what of that the heap holds in use and the engine's
// part of it (its page caches). The same goals hold for every step of a
// sequence.
//
//   bench_report_memory [FACTOR...]   (1, 2 and 4 unless given; 8 with 8)
//
// The offices are generated natively first and kept, as the benchmarks keep
// them.
#include "evaluation/evaluation_table.h"
#include "export/journal/account_names.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/journal_screens.h"
#include "export/journal/package_journal.h"
#include "export/journal/summary_journal.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_ledger_screens.h"
#include "reports/ledgers/construction_ledgers.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/database.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"

#include "support/journal_files.h"
#include "support/median_reporter.h"
#include "support/scaled_office.h"
#include "support/screen_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr const char* kProgram = "report_memory";
const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
const reports::analysis::RangeRequest kMonths{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));
const QDate kJournalMonth(2021, 3, 1);

struct Report {
    const char* key;
    const char* title;
    bool exported = false;  // a file alone, no document
};
const Report kReports[] = {{"ledger", "construction ledger"},        {"payments", "工事別支払明細台帳 + KMEISAI.CSV"},
                           {"purchases", "仕入帳 + SIIRE.CSV"},      {"ZAIM_Z", "ZAIM_Z.CSV (a year)", true},
                           {"ZAIM_S", "ZAIM_S.TXT (a month)", true}, {"ZAIM_M", "ZAIM_M.TXT (a month)", true},
                           {"ZAIM_F", "ZAIM_F.TXT (a month)", true}, {"SIWAKE", "SIWAKE.TXT (a month)", true},
                           {"KEISIN", "KEISIN.TXT (a year)", true}};

// One export to its file, as its screen writes it.
void writeExport(const QString& key, const QString& path)
{
    if (key == u"KEISIN") {
        evaluation::BuildEvaluationTable(kPeriod.year, path);
        return;
    }
    using bench_support::JournalFile;
    const JournalFile f = key == u"ZAIM_Z"   ? JournalFile::Inspection
                          : key == u"ZAIM_S" ? JournalFile::Summary
                          : key == u"ZAIM_M" ? JournalFile::Detail
                          : key == u"ZAIM_F" ? JournalFile::Voucher
                                             : JournalFile::Package;
    text::CsvFile file(path);
    file.open();
    bench_support::writeJournalFile(file.writer(), f, kPeriod.year, kJournalMonth);
    file.commit();
}

// From /proc/self/status, in KiB: VmHWM the peak, VmRSS the present.
long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One report to one output, in this process; prints one line of figures.
int runOne(const QString& report, bool pdf, int factor)
{
    const QString office = bench_support::scaledOffice(kProgram, factor);
    QTemporaryDir out;
    const auto at = [&](const char* name) { return QDir(out.path()).filePath(QString::fromLatin1(name)); };
    if (report == u"KEISIN") {
        // It writes its table: into a copy, never the kept office.
        if (!QFile::copy(office, at("DATA.MDB")))
            bench_support::quit(kProgram, QStringLiteral("cannot copy %1").arg(office));
        QFile::setPermissions(at("DATA.MDB"), QFile::ReadOwner | QFile::WriteOwner);
        bench_support::useOffice(at("DATA.MDB"));
    } else {
        bench_support::useOffice(office);
    }
    const bool exported = std::any_of(std::begin(kReports), std::end(kReports),
                                      [&](const Report& r) { return r.exported && report == QLatin1String(r.key); });
    if (exported) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuMs();
        writeExport(report, at("export.txt"));
        const double wallMs = double(wall.nsecsElapsed()) / 1e6, cpu = cpuMs() - cpu0;
        std::printf("%.1f %.1f %ld 0 0 0\n", wallMs, cpu, statusKiB("VmHWM"));
        return 0;
    }
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    if (report == u"ledger") {
        std::vector<reports::ProjectRow> rows;
        {
            db::Database database = shell::OpenDatabase();
            db::ReadSnapshot snapshot(database);
            rows = reports::readProjectRows(kPeriod, reports::ProjectSelection::All, reports::ProjectOrder::WorkType);
        }
        reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows, kPrinted);
    } else {
        const bool payments = report == u"payments";
        reports::analysis::DataFile file(at(payments ? "KMEISAI.CSV" : "SIIRE.CSV"));
        db::Database database = shell::OpenDatabase();
        db::ReadSnapshot snapshot(database);
        const bool drew = payments ? reports::analysis::writeProjectLedger(vp, kMonths, &file, kPrinted)
                                   : reports::analysis::writePurchaseBook(vp, kMonths, &file, kPrinted);
        if (!drew)
            bench_support::quit(kProgram, QStringLiteral("%1 found no lines").arg(report));
        file.commit();
    }
    vp.EndDoc();
    const size_t perPage = vp.approximateBytes() / size_t(std::max(1, vp.PageCount()));
    if (pdf && !vp.writePdf(at("report.pdf")))
        bench_support::quit(kProgram, QStringLiteral("cannot write the PDF"));
    const double wallMs = double(wall.nsecsElapsed()) / 1e6, cpu = cpuMs() - cpu0;
    const long peak = statusKiB("VmHWM");
    long kept = 0;
#ifdef __GLIBC__
    // What the heap holds free, handed back: the part of the resident size
    // that the kept page buffers are.
    if (pdf) {
        const long before = statusKiB("VmRSS");
        malloc_trim(0);
        kept = before - statusKiB("VmRSS");
    }
#endif
    std::printf("%.1f %.1f %ld %d %zu %ld\n", wallMs, cpu, peak, vp.PageCount(), perPage, kept);
    return 0;
}

// The columns a title takes on a terminal: two for each wide character.
int columnsOf(const char* title)
{
    int columns = 0;
    for (const QChar c : QString::fromUtf8(title))
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

struct Step {
    const char* key;
    const char* title;
};
const Step kSteps[] = {{"payments-preview", "工事別支払明細台帳 preview"},
                       {"payments-pdf", "工事別支払明細台帳 PDF"},
                       {"purchases-preview", "仕入帳 preview"},
                       {"purchases-pdf", "仕入帳 PDF"},
                       {"ZAIM_Z", "ZAIM_Z.CSV"},
                       {"ledger", "工事台帳 preview"},
                       {"cumulative", "累計業者別工事別台帳 previews"}};

// One step on its screen, as the clerk takes it; every box it asks answered
// as the clerk answers it, any other box ends the benchmark.
void runStep(const QString& key, const QString& folder)
{
    shell::setMessagePresenter([](const shell::MessageBoxSpec& box) -> int {
        if (box.title == u"税務署調査用データ処理完了")
            return shell::AnswerOk;
        if (box.text.endsWith(u"印刷してよろしいですか？"))
            return shell::AnswerYes;
        bench_support::quit(kProgram, QStringLiteral("a box came up: %1: %2").arg(box.title, box.text));
    });
    if (key == u"ZAIM_Z") {
        QPointer<KJD0004> screen = new KJD0004;
        screen->cnbNendo->setValue(kPeriod.year);
        bench_support::asTheClerk([&] { screen->execute(); }, 0);
        delete screen.data();
        return;
    }
    if (key == u"ledger" || key == u"cumulative") {
        bench_support::previewScreen(key == u"ledger" ? reports::kjp0170() : reports::kjp0160(), kPeriod.year,
                                     kPeriod.month, 0);
        return;
    }
    const bool payments = key.startsWith(u"payments"), pdf = key.endsWith(u"pdf");
    const auto screen = bench_support::reportScreen(payments ? reports::analysis::kjp0310()
                                                             : reports::analysis::kjp0300(),
                                                    kPeriod.year, kMonths.last, kMonths.first);
    QPrinter& printer = print::programPrinter();
    if (pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("report.pdf")));
    }
    bench_support::asTheClerk([&] { screen->run(pdf ? shell::ReportOutput::Print : shell::ReportOutput::Preview); }, 0);
    printer.setOutputFileName(QString());
    QFile::remove(QDir(folder).filePath(QStringLiteral("report.pdf")));
}

// The steps one after another in this process, a line of figures each:
// wall ms, peak KiB, resident KiB after, the heap's KiB in use after and
// the engine's part of it (its page caches, statements and schemas).
int runSteps(int factor, const QStringList& keys)
{
    bench_support::useOffice(bench_support::scaledOffice(kProgram, factor));
    shell::shared().DataPathFromSettings = true;
    QTemporaryDir out;
    // The program's folder with its messages; the exports into the temporary one.
    shell::setProgramFolder(QStringLiteral(TAKUCHO_SOURCE_DIR "/data"));
    shell::shared().ExportFolder = out.path() + QDir::separator();
    for (const QString& key : keys) {
        // The high-water mark from here (the kernel's clear_refs 5).
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
            bench_support::quit(kProgram, QStringLiteral("cannot set back the peak"));
        refs.close();
        QElapsedTimer wall;
        wall.start();
        runStep(key, out.path());
        long inUse = 0;
#ifdef __GLIBC__
        const struct mallinfo2 heap = mallinfo2();
        inUse = long((heap.uordblks + heap.hblkhd) / 1024);
#endif
        std::printf("%s %lld %ld %ld %ld %lld\n", qPrintable(key), static_cast<long long>(wall.elapsed()),
                    statusKiB("VmHWM"), statusKiB("VmRSS"), inUse,
                    static_cast<long long>(sqlite3_memory_used() / 1024));
        std::fflush(stdout);
    }
    return 0;
}

struct StepFigures {
    double wallMs = 0, peakMb = 0, residentMb = 0, inUseMb = 0, engineMb = 0;
};

// The steps run by a child of this program, in one process, by key.
std::map<QString, StepFigures> stepsInChild(int factor, const QStringList& keys)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--steps"), QString::number(factor)} + keys);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        bench_support::quit(kProgram, QStringLiteral("the run of %1 failed").arg(keys.join(u' ')));
    std::map<QString, StepFigures> figures;
    for (const QByteArray& line : child.readAllStandardOutput().trimmed().split('\n')) {
        const QList<QByteArray> v = line.trimmed().split(' ');
        if (v.size() != 6)
            bench_support::quit(kProgram, QStringLiteral("the run of %1 told nothing").arg(keys.join(u' ')));
        figures[QString::fromLatin1(v[0])] = {v[1].toDouble(), v[2].toDouble() / 1024, v[3].toDouble() / 1024,
                                              v[4].toDouble() / 1024, v[5].toDouble() / 1024};
    }
    if (figures.size() != size_t(keys.size()))
        bench_support::quit(kProgram, QStringLiteral("the run of %1 told too little").arg(keys.join(u' ')));
    return figures;
}

// Each step alone, then the sequence both ways; whether every peak met the goal.
bool stepTable(int factor)
{
    QStringList keys;
    for (const Step& s : kSteps)
        keys << QString::fromLatin1(s.key);
    QStringList reversed(keys.rbegin(), keys.rend());
    std::map<QString, StepFigures> alone;
    for (const QString& key : keys)
        alone[key] = stepsInChild(factor, {key})[key];
    const std::map<QString, StepFigures> forward = stepsInChild(factor, keys),
                                         backward = stepsInChild(factor, reversed);
    const double limit = factor <= 4 ? 256 : factor <= 8 ? 512 : 0;
    std::printf("\n%-34s %6s %9s %9s %9s %9s %9s %9s %9s %9s %-8s\n", "step, one run of the program", "factor",
                "wall ms", "alone MB", "in order", "after", "in use", "engine", "reversed", "after", "goal");
    bool all = true;
    for (const Step& s : kSteps) {
        const QString key = QString::fromLatin1(s.key);
        const StepFigures &a = alone[key], &f = forward.at(key), &b = backward.at(key);
        const bool met = limit == 0 || std::max({a.peakMb, f.peakMb, b.peakMb}) <= limit;
        all = all && met;
        std::printf("%s%*s %5dx %9.0f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %-8s\n", s.title,
                    std::max(0, 34 - columnsOf(s.title)), "", factor, a.wallMs, a.peakMb, f.peakMb, f.residentMb,
                    f.inUseMb, f.engineMb, b.peakMb, b.residentMb,
                    limit == 0 ? ""
                    : met      ? "met"
                               : "MISSED");
        std::fflush(stdout);
    }
    return all;
}

// The runs of each report alone, or (--one) one run in this process, or
// (--steps) steps one after another in this process.
int run(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return runOne(QString::fromLatin1(argv[2]), std::strcmp(argv[3], "pdf") == 0, std::atoi(argv[4]));
    if (argc >= 4 && std::strcmp(argv[1], "--steps") == 0) {
        QStringList keys;
        for (int i = 3; i < argc; ++i)
            keys << QString::fromLatin1(argv[i]);
        return runSteps(std::atoi(argv[2]), keys);
    }

    std::vector<int> factors;
    for (int i = 1; i < argc; ++i)
        factors.push_back(std::atoi(argv[i]));
    if (factors.empty())
        factors = {1, 2, 4};
    for (const int f : factors) {
        if (f < 1)
            bench_support::quit(kProgram, QStringLiteral("a factor is a whole number from 1"));
        bench_support::scaledOffice(kProgram, f);  // generated here, not in a measured run
    }
    std::printf("%-34s %6s %-7s %10s %10s %9s %6s %9s %8s %-8s\n", "report", "factor", "output", "wall ms", "CPU ms",
                "peak MB", "pages", "KB/page", "kept MB", "goal");
    bool all = true;
    for (const int f : factors)
        for (const Report& r : kReports)
            for (const char* output : {"preview", "pdf", "file"}) {
                if ((std::strcmp(output, "file") == 0) != r.exported)
                    continue;
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--one"), QString::fromLatin1(r.key), QString::fromLatin1(output),
                             QString::number(f)});
                if (!child.waitForFinished(-1) || child.exitCode() != 0)
                    bench_support::quit(kProgram, QStringLiteral("the run of %1 failed").arg(r.key));
                const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
                if (v.size() != 6)
                    bench_support::quit(kProgram, QStringLiteral("the run of %1 told nothing").arg(r.key));
                const double peakMb = v[2].toDouble() / 1024, perPageKb = v[4].toDouble() / 1024;
                const double limit = f <= 4 ? 256 : f <= 8 ? 512 : 0;
                bool met = limit == 0 || peakMb <= limit;
                if (std::strcmp(r.key, "payments") == 0)
                    met = met && perPageKb <= 28;
                all = all && met;
                const QString goal = limit == 0 ? QString() : QString::fromLatin1(met ? "met" : "MISSED");
                std::printf("%s%*s %5dx %-7s %10.0f %10.0f %9.1f %6d %9.1f %8.1f %-8s\n", r.title,
                            std::max(0, 34 - columnsOf(r.title)), "", f, output, v[0].toDouble(), v[1].toDouble(),
                            peakMb, v[3].toInt(), perPageKb, v[5].toDouble() / 1024, qPrintable(goal));
                std::fflush(stdout);
            }
    for (const int f : factors)
        all = stepTable(f) && all;
    std::printf("\ngoals: a peak within 256 MB at up to 4x and 512 MB at 8x, also in one run of the program; 28 KB a "
                "page for 工事別支払明細台帳\n");
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv, run); }
