// The program's printer and the hand-off of finished documents to it.
#include "platform/print/printer.h"

#include "platform/print/page_document.h"
#include "platform/print/print_queue.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <unistd.h>
#include <cerrno>

namespace print {

namespace {

PrintHandler& handler()
{
    static PrintHandler h;
    return h;
}

PrintFailure& failure()
{
    static PrintFailure f;
    return f;
}

QueueQuestions& questions()
{
    static QueueQuestions q;
    return q;
}

QPrinter* g_printer = nullptr;

// Where Qt's print engines keep a printer's own options from the set-up
// dialog (the value of its QCUPSSupport key).
constexpr int kCupsOptionsKey = 0xfe00;

const QString kPrinterNotFound = QStringLiteral("このプリンタは見つかりません。プリンタの設定を確かめてください。");

void releasePrinter()
{
    delete g_printer;
    g_printer = nullptr;
}

// A printer of the system's list by name: the print system takes a job for
// a name that has gone without a word, so the name is looked up itself.
bool printerListed(const QString& name) { return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull(); }

bool isFileOutput(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

// After the document went, the printer's state: one that broke off the job,
// is in error or has left the system's list did not print it. A stopped
// queue, which Qt reads as an error, keeps the job it was sent knowingly.
bool printedWell(const QPrinter& printer, bool toStoppedQueue)
{
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return false;
    if (isFileOutput(printer))
        return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    return !info.isNull() && (toStoppedQueue || info.state() != QPrinter::Error);
}

PrintFailure failureOf(const QPrinter& printer)
{
    PrintFailure f;
    if (isFileOutput(printer)) {
        f.printer = printer.outputFileName();
        f.reason = f.printer.isEmpty() ? QStringLiteral("出力先のプリンタがありません。")
                                       : QStringLiteral("ファイルに書き込めません。");
        return f;
    }
    f.printer = printer.printerName();
    if (!printerListed(f.printer))
        f.reason = kPrinterNotFound;
    else
        f.reason = QStringLiteral("プリンタが印刷を受け付けませんでした。");
    return f;
}

// The print service's name of the page control's paper.
QByteArray mediaOf(int paperSize)
{
    switch (paperSize) {
    case PaperB4: return "jis_b4_257x364mm";
    case PaperB5: return "jis_b5_182x257mm";
    case PaperA5: return "iso_a5_148x210mm";
    case PaperA4:
    default: return "iso_a4_210x297mm";
    }
}

// The options the printer set-up chose that the document does not decide.
QList<JobOption> setUpOptions(const QPrinter& printer, bool landscape)
{
    QList<JobOption> options;
    if (printer.copyCount() > 1) {
        options.append(JobOption{"copies", QByteArray::number(printer.copyCount())});
        if (printer.collateCopies())
            options.append(JobOption{"Collate", "True"});
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.append(JobOption{"sides", "one-sided"}); break;
    case QPrinter::DuplexAuto:
        options.append(JobOption{"sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge"});
        break;
    case QPrinter::DuplexLongSide: options.append(JobOption{"sides", "two-sided-long-edge"}); break;
    case QPrinter::DuplexShortSide: options.append(JobOption{"sides", "two-sided-short-edge"}); break;
    }
    // The printer's own options from the set-up dialog (Qt keeps them as
    // name, value pairs), but never one that would name another paper or
    // orientation than the document's.
    static const QByteArrayList decided = {"media", "PageSize", "PageRegion", "orientation-requested", "landscape",
                                           "sides", "copies",   "Collate",    "print-color-mode"};
    const QStringList chosen
        = printer.printEngine()->property(QPrintEngine::PrintEnginePropertyKey(kCupsOptionsKey)).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        if (!decided.contains(chosen[i].toUtf8()))
            options.append(JobOption{chosen[i].toUtf8(), chosen[i + 1].toUtf8()});
    return options;
}

// The document as the print service's job: drawn by the one renderer into
// a PDF file of its pages, which goes to the queue with its paper and
// orientation named, as a real printer needs them. (Qt's own hand-off names
// a landscape page as "landscape" without a value, which the service reads
// as portrait, and names the paper by the driver's word only.) A job is
// made only of a file written whole: one the disk refused is told, naming
// the file and why, and nothing is sent.
bool sendAsJob(const PageDocument& document, const QPrinter& printer, PrintFailure* failed)
{
    const QString name = printer.printerName();
    // A work file of this process: what a killed print leaves goes with the
    // next start's sweep of the temporary folder.
    const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("TAKUCHO-PRINT.PDF"));
    QString path;
    const int fd = workfile::create(target, 0600, &path);
    const auto notWritten = [&](const QString& file, int code) {
        const QString folder = QDir::toNativeSeparators(QDir::tempPath());
        *failed = {
            name,
            QStringLiteral("印刷用の一時ファイル「%1」を書き込めませんでした（%2）。\n"
                           "プリンタには何も送っていません。%3")
                .arg(
                    QDir::toNativeSeparators(file), text::systemErrorText(code),
                    text::FileError::reasonOf(qt_error_string(code)) == text::FileError::DiskFull
                        ? QStringLiteral("一時フォルダ「%1」の空きを作ってから、もう一度印刷してください。").arg(folder)
                        : QStringLiteral("一時フォルダ「%1」を確かめてから、もう一度印刷してください。").arg(folder)),
            false};
        return false;
    };
    if (fd < 0)
        return notWritten(target, errno);
    const struct Removed {
        QString path;
        ~Removed() { QFile::remove(path); }
    } removed{path};
    if (int code = 0; !document.writePdf(fd, &code))
        return code != 0 ? notWritten(path, code) : false;
    const bool landscape = document.docOrientation() == Landscape;
    QList<JobOption> options{{"media", mediaOf(document.docPaperSize())},
                             {"orientation-requested", landscape ? "4" : "3"}};
    // The page is drawn in its colours; the printer is told to print grey.
    if (printer.colorMode() == QPrinter::GrayScale)
        options.append(JobOption{"print-color-mode", "monochrome"});
    options += setUpOptions(printer, landscape);
    QString why;
    bool accepting = true;
    // The job is named by the report's caption, as the queue shows it to the office.
    if (submitJob(name, path, document.DocName(), options, &why, &accepting) != 0)
        return true;
    *failed = {name,
               accepting ? QStringLiteral("プリンタが印刷を受け付けませんでした。\n（詳細: %1）").arg(why)
                         : QStringLiteral("このプリンタは、印刷を受け付けない設定になっています。"
                                          "プリンタの設定を確かめてください。"),
               false};
    return false;
}

// The printer a clerk chose in an earlier run is the user's default of the
// print service; at a start without it the program's printer is some other.
// Until the clerk chooses one in this run, a job goes to the one they chose,
// or, while it is gone, nowhere.
QString g_startName;
bool g_chosenThisRun = false;

}  // namespace

QPrinter& programPrinter()
{
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        g_startName = g_printer->printerName();
        // Gone with the application, before the print system is.
        qAddPostRoutine(releasePrinter);
    }
    return *g_printer;
}

bool makeChosenPrinterTheDefault()
{
    const QPrinter& printer = programPrinter();
    g_chosenThisRun = true;
    return !isFileOutput(printer) && setUserDefault(printer.printerName());
}

void setPrintHandler(PrintHandler h) { handler() = std::move(h); }

void setQueueQuestions(QueueQuestions q) { questions() = std::move(q); }

bool sendToPrinter(const PageDocument& document)
{
    failure() = {};
    if (handler()) {
        const bool sent = handler()(document);
        if (!sent)
            failure().reason = QStringLiteral("印刷先が印刷を受け付けませんでした。");
        return sent;
    }
    QPrinter& printer = programPrinter();
    if (!isFileOutput(printer) && !g_chosenThisRun && printer.printerName() == g_startName) {
        const UserDefault chosen = userDefault();
        if (chosen.missing) {
            failure() = {chosen.printer, kPrinterNotFound, false};
            return false;
        }
        // Back since the start, which took another.
        if (!chosen.printer.isEmpty() && chosen.printer != printer.printerName() && printerListed(chosen.printer)) {
            printer.setPrinterName(chosen.printer);
            g_startName = printer.printerName();
        }
    }
    const QString name = printer.printerName();
    bool toStoppedQueue = false;
    if (!isFileOutput(printer)) {
        if (!printerListed(name)) {
            failure() = failureOf(printer);
            return false;
        }
        // The queue's state before a job exists: a rejecting queue would
        // drop it unseen, a stopped one keep it and print it later.
        const QueueState queue = queueState(name);
        if (queue.known && !queue.accepting) {
            failure() = {name,
                         QStringLiteral("このプリンタは、印刷を受け付けない設定になっています。"
                                        "プリンタの設定を確かめてください。"),
                         false};
            return false;
        }
        if (queue.known && queue.stopped) {
            if (!questions().sendToStopped || !questions().sendToStopped(name)) {
                failure() = {name, QString(), true};
                return false;
            }
            toStoppedQueue = true;
        }
    }
    if (!isFileOutput(printer) && printServiceLibrary()) {
        PrintFailure failed;
        if (sendAsJob(document, printer, &failed)) {
            if (toStoppedQueue && questions().waiting)
                questions().waiting(name);
            return true;
        }
        failure() = failed.printer.isEmpty() ? failureOf(printer) : failed;
        return false;
    }
    if (document.print(printer) && printedWell(printer, toStoppedQueue)) {
        if (toStoppedQueue && questions().waiting)
            questions().waiting(name);
        return true;
    }
    failure() = failureOf(printer);
    return false;
}

PrintFailure lastPrintFailure() { return failure(); }

}  // namespace print
