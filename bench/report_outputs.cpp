// What the reports of the scale benchmark give on the generated office at
// each size, written into a folder for comparing two builds byte for byte
// (cmp, or diff -r): ZAIM_Z.CSV, ZAIM_S.TXT, ZAIM_M.TXT, ZAIM_F.TXT,
// SIWAKE.TXT, KMEISAI.CSV and SIIRE.CSV as the program writes them, and
// every page of the six construction ledgers, 工事別支払明細台帳 and 仕入帳
// as the text of its drawing operations (each item with every
// field it carries, the page's fonts and paper first). The same runs as the
// scale benchmark's: the same year, months, print time and options. Then
// every document 累計業者別工事別台帳 previews, run through its screen (its
// ledgers and each breakdown group, a file each in the order shown), the
// time they were printed at written as "yyyy.mm.dd hh:nn:ss".
//
//   bench_report_outputs FOLDER [FACTOR...]   (the factors 1 and 4 unless given)
//
// FOLDER/<factor>x/ receives the files; an office not yet generated is
// generated and kept as the benchmarks keep it.
#include "export/journal/account_names.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/package_journal.h"
#include "export/journal/summary_journal.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/account_ledger_screens.h"
#include "reports/ledgers/project_ledger.h"
#include "shell/database.h"
#include "shell/preview/preview.h"

#include "support/journal_files.h"
#include "support/median_reporter.h"
#include "support/scaled_office.h"
#include "support/screen_runs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kProgram = "report_outputs";
const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};
constexpr int kInspectionYear = 2020;
const reports::analysis::RangeRequest kMonths{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};
const QDateTime kPrinted(QDate(2021, 4, 1), QTime(9, 0));
const QDate kJournalMonth(2021, 3, 1);

QString number(float v) { return QString::number(double(v), 'g', 9); }

// Every page of the document, each drawing item with all it carries; with
// `unstamped` the time the page head names is written as its pattern.
void writePages(const print::PageDocument& vp, const QString& path, bool unstamped = false)
{
    static const QRegularExpression stamp(QStringLiteral("\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        bench_support::quit(kProgram, QStringLiteral("cannot write %1").arg(path));
    QByteArray out;
    const auto flush = [&] {
        f.write(out);
        out.clear();
    };
    out += QStringLiteral("paper %1 orientation %2 pages %3\n")
               .arg(vp.docPaperSize())
               .arg(vp.docOrientation())
               .arg(vp.PageCount())
               .toUtf8();
    for (size_t i = 0; i < vp.fonts().size(); ++i) {
        const print::PageFont& font = vp.fonts()[i];
        out += QStringLiteral("font %1 %2 %3 %4%5%6%7\n")
                   .arg(i)
                   .arg(font.name)
                   .arg(font.size, 0, 'g', 17)
                   .arg(int(font.bold))
                   .arg(int(font.italic))
                   .arg(int(font.underline))
                   .arg(int(font.strikeout))
                   .toUtf8();
    }
    for (int p = 0; p < vp.PageCount(); ++p) {
        out += "page " + QByteArray::number(p + 1) + '\n';
        for (const print::PageOp& op : vp.pageOps(p)) {
            QString line = QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(int(op.kind))
                               .arg(int(op.penStyle))
                               .arg(int(op.font))
                               .arg(op.color, 0, 16)
                               .arg(op.fill, 0, 16);
            for (const float v : {op.x, op.y, op.w, op.h, op.x2, op.y2, op.baseline, op.penWidth})
                line += u' ' + number(v);
            QString text = op.text;
            if (unstamped)
                text.replace(stamp, QStringLiteral("yyyy.mm.dd hh:nn:ss"));
            out += (line + u' ' + text).toUtf8() + '\n';
        }
        if (out.size() > (1 << 20))
            flush();
    }
    flush();
}

void startDocument(print::PageDocument& vp)
{
    shell::ResetPrinter(vp);
    vp.setPreview(true);
}

void writeOutputs(int factor, const QString& folder)
{
    const QString office = bench_support::scaledOffice(kProgram, factor);
    bench_support::useOffice(office);
    QDir().mkpath(folder);
    const auto at = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    {
        print::PageDocument vp;
        startDocument(vp);
        const auto rows = reports::readProjectRows(kPeriod, reports::ProjectSelection::All,
                                                   reports::ProjectOrder::WorkType);
        reports::writeProjectLedger(vp, reports::constructionLedger(), kPeriod, rows, kPrinted);
        vp.EndDoc();
        writePages(vp, at("construction_ledger.pages"));
    }
    const std::pair<const char*, const reports::ProjectLedger&> ledgers[] = {
        {"completed_works_ledger.pages", reports::completedWorksLedger()},
        {"uncompleted_works_ledger.pages", reports::uncompletedWorksLedger()},
        {"customer_construction_ledger.pages", reports::customerConstructionLedger()},
        {"customer_completed_works_ledger.pages", reports::customerCompletedWorksLedger()},
        {"customer_uncompleted_works_ledger.pages", reports::customerUncompletedWorksLedger()},
    };
    for (const auto& [name, ledger] : ledgers) {
        print::PageDocument vp;
        startDocument(vp);
        const auto rows = reports::readProjectRows(kPeriod, ledger.selection, ledger.order);
        reports::writeProjectLedger(vp, ledger, kPeriod, rows, kPrinted);
        vp.EndDoc();
        writePages(vp, at(name));
    }
    using bench_support::JournalFile;
    for (const JournalFile f : {JournalFile::Summary, JournalFile::Detail, JournalFile::Voucher, JournalFile::Package,
                                JournalFile::Inspection}) {
        text::CsvFile file(at(bench_support::journalFileName(f)));
        file.open();
        bench_support::writeJournalFile(file.writer(), f, f == JournalFile::Inspection ? kInspectionYear : kPeriod.year,
                                        kJournalMonth);
        file.commit();
    }
    {
        print::PageDocument vp;
        startDocument(vp);
        reports::analysis::DataFile file(at("KMEISAI.CSV"));
        if (!reports::analysis::writeProjectLedger(vp, kMonths, &file, kPrinted))
            bench_support::quit(kProgram, QStringLiteral("the payment ledger found no lines"));
        file.commit();
        vp.EndDoc();
        writePages(vp, at("project_payment_ledger.pages"));
    }
    {
        print::PageDocument vp;
        startDocument(vp);
        reports::analysis::DataFile file(at("SIIRE.CSV"));
        if (!reports::analysis::writePurchaseBook(vp, kMonths, &file, kPrinted))
            bench_support::quit(kProgram, QStringLiteral("the purchase book found no lines"));
        file.commit();
        vp.EndDoc();
        writePages(vp, at("purchase_book.pages"));
    }
    int shown = 0;
    bench_support::previewScreen(reports::kjp0160(), kPeriod.year, kPeriod.month, 0, [&](shell::PRN0000& prn) {
        const QString name = QStringLiteral("cumulative_ledger_%1.pages").arg(++shown, 2, 10, QLatin1Char('0'));
        writePages(prn.vsPrinter(), QDir(folder).filePath(name), true);
    });
    if (shown == 0)
        bench_support::quit(kProgram, QStringLiteral("the cumulative ledgers showed nothing"));
    std::printf("%dx: written into %s\n", factor, qPrintable(folder));
}

// The outputs of every factor named into FOLDER.
int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [FACTOR...]\n", argv[0]);
        return 2;
    }
    std::vector<int> factors;
    for (int i = 2; i < argc; ++i)
        factors.push_back(std::atoi(argv[i]));
    if (factors.empty())
        factors = {1, 4};
    for (const int f : factors) {
        if (f < 1)
            bench_support::quit(kProgram, QStringLiteral("a factor is a whole number from 1"));
        writeOutputs(f, QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("%1x").arg(f)));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv, run); }
