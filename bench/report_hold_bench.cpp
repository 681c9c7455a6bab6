// How long the long reports, the exports and each copy of the database keep
// another computer's save waiting, on the generated office of FACTOR times
// its size (4 unless given). Another connection saves one row after another
// (a tenth of a second apart), waiting as long as it must; the longest of
// its waits is the longest hold. 工事別支払明細台帳, 仕入帳 and the
// construction ledger of a year, each to preview (the document ended), to
// a PDF file (the program's printer set to a file) and to a print job (its
// PDF drawn as the print service's job is), the first two also with their
// KMEISAI.CSV and SIIRE.CSV; the exports ZAIM_Z.CSV, ZAIM_S.TXT, ZAIM_M.TXT,
// SIWAKE.TXT and KEISIN.TXT; the readers of the other year-long reports;
// 累計業者別工事別台帳 through its screen, every ledger and group previewed;
// KJD0020's copy of the data file and the table backup's page copy.
// Where each hold lies: every read lock the program's connections take on
// the file is timed (a file layer over the system's own), and so is every
// statement they run and every page the document begins; the longest hold
// is told with the statements that ran in it (the longest named), the
// longest stretch of it in which none ran, the pages begun meanwhile, and
// whether it reached past the end of the body (the job, the file); then
// each long read's statement stepped alone on a bare connection, over the
// whole range as one statement, its values left unread.
//
//   bench_report_hold_bench [FACTOR | OFFICE.MDB]   (an office generated before, as it is)
//
// Not a Google Benchmark: the figures are the longest of single events.
#include "evaluation/evaluation_table.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/package_journal.h"
#include "export/journal/summary_journal.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_deposits.h"
#include "reports/analysis/completed_payments.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_ledger_screens.h"
#include "reports/ledgers/payment_summary.h"
#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/project_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
#include "reports/monthly/payment_plan.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/preview/preview.h"

#include "support/bare_sqlite.h"
#include "support/journal_files.h"
#include "support/report_bare.h"
#include "support/scaled_office.h"
#include "support/screen_runs.h"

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
#include <map>
#include <optional>
#include <thread>

namespace {

constexpr const char* kProgram = "report_hold_bench";

using Clock = std::chrono::steady_clock;
qint64 msSince(Clock::time_point start, Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count();
}

// What the program's connections did, on the main thread: their read locks
// on the file, their statements and the document's pages. The saving
// connection goes past this (the system's own file layer, no trace).
struct Span {
    Clock::time_point from, to;
};
struct Statement {
    Span span;
    QByteArray sql;
};
struct Trail {
    std::vector<Span> holds;  // a read lock of any of the program's connections on the file
    std::vector<Statement> statements;
    std::vector<Clock::time_point> pages;        // a page begun (the release past its age)
    std::optional<Clock::time_point> bodyEnded;  // the first full release: EndDoc, the job, the file
    int locked = 0;                              // the program's files that hold a lock now
    void clear() { *this = Trail{}; }
} trail;

// The file layer: the system's own, each main database file's lock and
// unlock seen on the way. The system's file sits at the start of ours.
sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs loggingVfs;
struct LoggedFile {
    const sqlite3_io_methods* own;
    int level;
};
std::map<const sqlite3_io_methods*, sqlite3_io_methods> loggedMethods;
QString loggedDatabase;  // the office's file; a copy's target goes unlogged

LoggedFile& loggedOf(sqlite3_file* f)
{
    return *reinterpret_cast<LoggedFile*>(reinterpret_cast<char*>(f) + systemVfs->szOsFile);
}

void levelChanged(LoggedFile& l, int level)
{
    const bool was = l.level > SQLITE_LOCK_NONE, is = level > SQLITE_LOCK_NONE;
    l.level = level;
    if (was == is)
        return;
    if (is && trail.locked++ == 0)
        trail.holds.push_back({Clock::now(), {}});
    if (!is && --trail.locked == 0 && !trail.holds.empty())
        trail.holds.back().to = Clock::now();
}

int loggedLock(sqlite3_file* f, int level)
{
    LoggedFile& l = loggedOf(f);
    const int rc = l.own->xLock(f, level);
    if (rc == SQLITE_OK)
        levelChanged(l, level);
    return rc;
}

int loggedUnlock(sqlite3_file* f, int level)
{
    LoggedFile& l = loggedOf(f);
    const int rc = l.own->xUnlock(f, level);
    levelChanged(l, level);
    return rc;
}

int loggedClose(sqlite3_file* f)
{
    LoggedFile& l = loggedOf(f);
    levelChanged(l, SQLITE_LOCK_NONE);
    return l.own->xClose(f);
}

int loggedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    const int rc = systemVfs->xOpen(systemVfs, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods || !(flags & SQLITE_OPEN_MAIN_DB) || !name
        || QFileInfo(QFile::decodeName(name)).canonicalFilePath() != loggedDatabase)
        return rc;
    LoggedFile& l = loggedOf(f);
    l = {f->pMethods, SQLITE_LOCK_NONE};
    auto [m, added] = loggedMethods.try_emplace(f->pMethods, *f->pMethods);
    if (added) {
        m->second.xLock = &loggedLock;
        m->second.xUnlock = &loggedUnlock;
        m->second.xClose = &loggedClose;
    }
    f->pMethods = &m->second;
    return rc;
}

int traced(unsigned kind, void*, void* statement, void* nanoseconds)
{
    if (kind != SQLITE_TRACE_PROFILE)
        return 0;
    const Clock::time_point end = Clock::now();
    const auto took = std::chrono::nanoseconds(*static_cast<sqlite3_int64*>(nanoseconds));
    trail.statements.push_back({{end - std::chrono::duration_cast<Clock::duration>(took), end},
                                QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified().left(90)});
    return 0;
}

thread_local bool savingThread = false;

int traceEveryConnection(sqlite3* h, char**, const sqlite3_api_routines*)
{
    if (!savingThread)
        sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, &traced, nullptr);
    return SQLITE_OK;
}

void installTrail()
{
    systemVfs = sqlite3_vfs_find(nullptr);
    loggingVfs = *systemVfs;
    loggingVfs.zName = "hold_trail";
    loggingVfs.szOsFile = systemVfs->szOsFile + int(sizeof(LoggedFile));
    loggingVfs.xOpen = &loggedOpen;
    sqlite3_vfs_register(&loggingVfs, 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceEveryConnection));
    print::setReadRelease([](bool pastAgeOnly) {
        if (pastAgeOnly)
            trail.pages.push_back(Clock::now());
        db::Workspace::Default().ReleaseSnapshots(pastAgeOnly);
        // Once its reads are let go.
        if (!pastAgeOnly && !trail.bodyEnded)
            trail.bodyEnded = Clock::now();
    });
}

// The longest hold, where it lies.
void showHolds(Clock::time_point start)
{
    std::vector<Span> holds = trail.holds;
    for (Span& h : holds)
        if (h.to == Clock::time_point{})
            h.to = Clock::now();
    std::sort(holds.begin(), holds.end(), [](const Span& a, const Span& b) { return a.to - a.from > b.to - b.from; });
    holds.resize(std::min<size_t>(holds.size(), 1));
    for (const Span& h : holds) {
        const Clock::time_point to = h.to;
        const Statement* longest = nullptr;
        int statements = 0;
        Clock::time_point covered = h.from;
        Clock::duration bare{};
        for (const Statement& st : trail.statements) {
            if (st.span.to < h.from || st.span.from > to)
                continue;
            ++statements;
            if (!longest || st.span.to - st.span.from > longest->span.to - longest->span.from)
                longest = &st;
            bare = std::max(bare, std::min(st.span.from, to) - covered);
            covered = std::max(covered, st.span.to);
        }
        bare = std::max(bare, to - covered);
        const auto pages = std::count_if(trail.pages.begin(), trail.pages.end(),
                                         [&](Clock::time_point p) { return p > h.from && p < to; });
        std::printf("    held %6lld ms from %7lld ms: %d statement(s)", static_cast<long long>(msSince(h.from, to)),
                    static_cast<long long>(msSince(start, h.from)), statements);
        if (longest)
            std::printf(", the longest %lld ms (%s)",
                        static_cast<long long>(msSince(longest->span.from, longest->span.to)),
                        longest->sql.constData());
        std::printf("; none running for %lld ms at most; %lld page(s) begun%s\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(bare).count()),
                    static_cast<long long>(pages),
                    !trail.bodyEnded        ? ""
                    : to > *trail.bodyEnded ? "; past the end of the body"
                                            : "; within the body");
    }
    if (trail.bodyEnded)
        std::printf("    the body ended at %lld ms, after %zu page(s)\n",
                    static_cast<long long>(msSince(start, *trail.bodyEnded)), trail.pages.size());
    std::fflush(stdout);
}
const reports::analysis::RangeRequest kYear{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));

struct Held {
    qint64 runMs = 0, longestMs = 0;
    int saves = 0;
    Clock::time_point start;
};

// Runs work while the other connection saves; its longest wait.
Held whileAnotherSaves(const QString& database, const std::function<void()>& work)
{
    std::atomic<bool> stop{false};
    std::atomic<qint64> longest{0};
    std::atomic<int> saves{0};
    std::thread other([&] {
        savingThread = true;
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READWRITE, systemVfs->zName);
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
    const int locked = trail.locked;
    trail.clear();
    const Clock::time_point start = Clock::now();
    trail.locked = locked;
    if (locked > 0)
        trail.holds.push_back({start, {}});
    QElapsedTimer clock;
    clock.start();
    work();
    Held held;
    held.runMs = clock.elapsed();
    // What the event loop would do next: every read let go (before the
    // last save, which may be waiting for it).
    QCoreApplication::processEvents();
    stop = true;
    other.join();
    held.longestMs = longest;
    held.saves = saves;
    held.start = start;
    return held;
}

void show(const char* what, const char* output, const Held& h)
{
    std::printf("%-22s %-9s run %7lld ms  longest save wait %6lld ms  (%d saves)\n", what, output,
                static_cast<long long>(h.runMs), static_cast<long long>(h.longestMs), h.saves);
    showHolds(h.start);
}

using Draw = std::function<bool(print::PageDocument&)>;

// A report to preview, to a PDF file and to a print job.
void report(const QString& database, const QString& folder, const char* name, const Draw& draw)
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
            if (!draw(vp))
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

using Writer = bool (*)(print::PageDocument&, const reports::analysis::RangeRequest&, reports::analysis::DataFile*,
                        const QDateTime&);

// A range report with its data file, to preview.
void reportWithFile(const QString& database, const QString& folder, const char* name, const char* fileName,
                    Writer write)
{
    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
    const Held h = whileAnotherSaves(database, [&] {
        reports::analysis::DataFile file(path);
        if (!write(vp, kYear, &file, kPrinted))
            bench_support::quit(kProgram, QStringLiteral("%1 found nothing").arg(QString::fromUtf8(name)));
        file.commit();
        vp.EndDoc();
    });
    show(name, fileName, h);
    QFile::remove(path);
}

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
const QDate kMonth(2021, 3, 1);

bool constructionLedger(print::PageDocument& vp)
{
    const auto rows = reports::readProjectRows(kPeriod, reports::ProjectSelection::All,
                                               reports::ProjectOrder::WorkType);
    if (rows.empty())
        return false;
    reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows, kPrinted);
    return true;
}

// An export to its file, as its screen writes it.
void exportFile(const QString& database, const QString& folder, const char* name,
                const std::function<void(text::CsvFile&)>& write)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const Held h = whileAnotherSaves(database, [&] {
        text::CsvFile file(path);
        file.open();
        write(file);
        file.commit();
    });
    show(name, "file", h);
    QFile::remove(path);
}

void runExports(const QString& database, const QString& folder)
{
    using bench_support::JournalFile;
    for (const JournalFile f :
         {JournalFile::Inspection, JournalFile::Summary, JournalFile::Detail, JournalFile::Package})
        exportFile(database, folder, bench_support::journalFileName(f), [&](text::CsvFile& file) {
            bench_support::writeJournalFile(file.writer(), f, kPeriod.year, kMonth);
        });
    // The table and its file in one write transaction, the file synced before the commit.
    const QString keisin = QDir(folder).filePath(QStringLiteral("KEISIN.TXT"));
    show("KEISIN.TXT", "file",
         whileAnotherSaves(database, [&] { evaluation::BuildEvaluationTable(kPeriod.year, keisin); }));
    QFile::remove(keisin);
}

// The readers of the other year-long reports: each its one statement of sums.
void readers(const QString& database)
{
    using reports::MonthMode;
    const std::pair<const char*, std::function<size_t()>> all[] = {
        {"業者別元帳 sums", [] { return reports::readVendorSums(kPeriod, MonthMode::Cumulative).size(); }},
        {"工事別元帳 sums", [] { return reports::readProjectSums(kPeriod, MonthMode::Cumulative).size(); }},
        {"支払集計 groups", [] { return reports::readPaymentGroups(kPeriod, reports::SummaryOrder::ByVendor).size(); }},
        {"科目別集計 sums",
         [] {
             return reports::analysis::readMajorAccountSums(reports::analysis::AccountSection::Completed,
                                                            MonthMode::Cumulative, kPeriod)
                 .size();
         }},
        {"完成工事 costs", [] { return reports::analysis::readCompletedProjects(kPeriod).size(); }},
        {"完成工事 deposits",
         [] {
             return reports::analysis::readCompletedDeposits(reports::analysis::DepositGrouping::ByWorkType, kPeriod)
                 .size();
         }},
        {"支払予定 (a month)",
         [] { return size_t(reports::monthly::readPaymentPlan(reports::monthOf(kMonth)).lineGroups); }},
    };
    for (const auto& [name, read] : all) {
        size_t rows = 0;
        const Held h = whileAnotherSaves(database, [&] { rows = read(); });
        show(name, "read", h);
        std::printf("    %zu row(s) read\n", rows);
    }
}

// 累計業者別工事別台帳 as the clerk runs it: its four ledgers and the groups
// of both breakdowns previewed one after another, each looked at for a
// second, while the other connection saves; then the holds among the
// previews and how often the year's sums were read.
void cumulativeLedgers(const QString& database)
{
    int previews = 0;
    Clock::time_point firstShown{};
    const Held h = whileAnotherSaves(database, [&] {
        previews = bench_support::previewScreen(reports::kjp0160(), kPeriod.year, kPeriod.month, 1000,
                                                [&](shell::PRN0000&) {
                                                    if (firstShown == Clock::time_point{})
                                                        firstShown = Clock::now();
                                                });
    });
    show("累計業者別工事別台帳", "previews", h);
    int pastHalf = 0, pastOne = 0;
    qint64 longestShown = 0;
    for (const Span& hold : trail.holds) {
        const qint64 ms = msSince(hold.from, hold.to == Clock::time_point{} ? Clock::now() : hold.to);
        pastHalf += ms > 500;
        pastOne += ms > 1000;
        if (firstShown != Clock::time_point{} && hold.from > firstShown)
            longestShown = std::max(longestShown, ms);
    }
    const auto reads = [](const QString& sql) {
        const QByteArray start = sql.toUtf8().simplified().left(40);
        return std::count_if(trail.statements.begin(), trail.statements.end(),
                             [&](const Statement& st) { return st.sql.startsWith(start); });
    };
    using reports::MonthMode;
    std::printf("    %d preview(s); %zu hold(s), %d past 0.5 s, %d past 1 s; the longest begun after the first preview "
                "%lld ms; the year's sums read %lld time(s) by project, %lld by vendor\n",
                previews, trail.holds.size(), pastHalf, pastOne, static_cast<long long>(longestShown),
                static_cast<long long>(reads(reports::projectSumsQuery(kPeriod, MonthMode::Cumulative).sql)),
                static_cast<long long>(reads(reports::vendorSumsQuery(kPeriod, MonthMode::Cumulative).sql)));
    std::fflush(stdout);
}

// A long read's statement over its whole range stepped alone on a bare
// connection, its values left unread: what of its hold is the engine's.
void bareRead(const QString& database, const char* name, const QString& sql, const QVariantList& params)
{
    sqlite3* h = bench_support::openBare(kProgram, database);
    {
        bench_support::BareStatement st(h, sql);
        st.bind(params);
        QElapsedTimer clock;
        clock.start();
        qint64 rows = 0;
        while (st.next())
            ++rows;
        std::printf("%-22s bare read %7lld ms  (%lld rows)\n", name, static_cast<long long>(clock.elapsed()),
                    static_cast<long long>(rows));
        std::fflush(stdout);
    }
    sqlite3_close(h);
}

void bareReads(const QString& database)
{
    const QVariantList range{kYear.from(), kYear.end()};
    bareRead(database, "工事別支払明細台帳", reports::analysis::projectLedgerSql(bench_support::everyProject()), range);
    bareRead(database, "仕入帳", reports::analysis::purchaseLinesSql(bench_support::everyVendor()), range);
    reports::ProjectQuery q = reports::projectRowsQuery(kPeriod, reports::ProjectSelection::All,
                                                        reports::ProjectOrder::WorkType);
    bareRead(database, "construction ledger", q.sql, q.params << -1);
    using namespace exports::journal;
    bareRead(database, "ZAIM_Z.CSV", inspectionSql(), {kPeriod.year});
    bareRead(database, "ZAIM_S.TXT", summaryLinesSql(), {kMonth, shell::MonthBound(kMonth), kPeriod.year});
    bareRead(database, "ZAIM_M.TXT", journalSql(JournalOrder::Detail), {kMonth, shell::MonthBound(kMonth)});
    bareRead(database, "SIWAKE.TXT", packageSql(), {kMonth, shell::MonthBound(kMonth)});
}

// The year's sums of 累計業者別工事別台帳, each its statement stepped bare.
void cumulativeSumsBare(const QString& database)
{
    using reports::MonthMode;
    const reports::LedgerQuery projects = reports::projectSumsQuery(kPeriod, MonthMode::Cumulative);
    bareRead(database, "累計 sums by project", projects.sql, projects.params);
    const reports::LedgerQuery vendors = reports::vendorSumsQuery(kPeriod, MonthMode::Cumulative);
    bareRead(database, "累計 sums by vendor", vendors.sql, vendors.params);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installTrail();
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
    loggedDatabase = QFileInfo(database).canonicalFilePath();
    bench_support::useOffice(database);
    std::printf("the office%s: %s, %lld MB\n", file ? "" : qPrintable(QStringLiteral(" of %1 times").arg(factor)),
                qPrintable(office), static_cast<long long>(QFileInfo(office).size() >> 20));
    const auto range = [](Writer write) {
        return [write](print::PageDocument& vp) { return write(vp, kYear, nullptr, kPrinted); };
    };
    report(database, dir.path(), "工事別支払明細台帳", range(&reports::analysis::writeProjectLedger));
    report(database, dir.path(), "仕入帳", range(&reports::analysis::writePurchaseBook));
    report(database, dir.path(), "construction ledger", &constructionLedger);
    reportWithFile(database, dir.path(), "工事別支払明細台帳", "KMEISAI.CSV", &reports::analysis::writeProjectLedger);
    reportWithFile(database, dir.path(), "仕入帳", "SIIRE.CSV", &reports::analysis::writePurchaseBook);
    runExports(database, dir.path());
    readers(database);
    cumulativeLedgers(database);
    db::Workspace::Default().ReleaseFile(database);
    bareReads(database);
    cumulativeSumsBare(database);

    const QString copy = QDir(dir.path()).filePath(QStringLiteral("COPY.MDB"));
    show("KJD0020 copy", "file", whileAnotherSaves(database, [&] {
             const db::CompactResult r = db::copyDatabase(database, copy);
             if (!r.ok)
                 bench_support::quit(kProgram, r.error);
         }));
    QFile::remove(copy);
    QFile(copy).open(QIODevice::WriteOnly);
    show("table backup page copy", "file", whileAnotherSaves(database, [&] { db::snapshotCopy(database, copy); }));
    return 0;
}
