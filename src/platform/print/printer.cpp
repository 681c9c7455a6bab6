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

PrintFailure failureOf(const QPrinter& printer)
{
    PrintFailure f;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        f.printer = printer.outputFileName();
        f.reason = f.printer.isEmpty() ? QStringLiteral("出力先のプリンタがありません。")
                                       : QStringLiteral("ファイルに書き込めません。");
        return f;
    }
    f.printer = printer.printerName();
    if (f.printer.isEmpty() || QPrinterInfo::printerInfo(f.printer).isNull())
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
    if (document.print(printer))
        return true;
    failure() = failureOf(printer);
    return false;
}

PrintFailure lastPrintFailure() { return failure(); }

}  // namespace print
