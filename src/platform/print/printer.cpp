// The program's printer and the hand-off of finished documents to it.
#include "platform/print/printer.h"

#include "platform/print/page_document.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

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

QPrinter* g_printer = nullptr;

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
// is in error or has left the system's list did not print it.
bool printedWell(const QPrinter& printer)
{
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return false;
    if (isFileOutput(printer))
        return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    return !info.isNull() && info.state() != QPrinter::Error;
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
        f.reason = QStringLiteral("このプリンタは見つかりません。プリンタの設定を確かめてください。");
    else
        f.reason = QStringLiteral("プリンタが印刷を受け付けませんでした。");
    return f;
}

}  // namespace

QPrinter& programPrinter()
{
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        // Gone with the application, before the print system is.
        qAddPostRoutine(releasePrinter);
    }
    return *g_printer;
}

void setPrintHandler(PrintHandler h) { handler() = std::move(h); }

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
    if ((isFileOutput(printer) || printerListed(printer.printerName())) && document.print(printer)
        && printedWell(printer))
        return true;
    failure() = failureOf(printer);
    return false;
}

PrintFailure lastPrintFailure() { return failure(); }

}  // namespace print
