// The program's printer and the hand-off of finished documents to it.
#include "platform/print/printer.h"

#include "platform/print/page_document.h"

#include <QCoreApplication>
#include <QPrinter>

namespace print {

namespace {

PrintHandler& handler()
{
    static PrintHandler h;
    return h;
}

QPrinter* g_used = nullptr;
QPrinter* g_own = nullptr;

void releaseOwn()
{
    delete g_own;
    g_own = nullptr;
}

}  // namespace

QPrinter& programPrinter()
{
    if (g_used)
        return *g_used;
    if (!g_own) {
        g_own = new QPrinter(QPrinter::HighResolution);
        // Gone with the application, before the print system is.
        qAddPostRoutine(releaseOwn);
    }
    return *g_own;
}

void useProgramPrinter(QPrinter* printer)
{
    g_used = printer;
}

void setPrintHandler(PrintHandler h)
{
    handler() = std::move(h);
}

bool sendToPrinter(const PageDocument& document)
{
    if (handler())
        return handler()(document);
    return document.print(programPrinter());
}

}  // namespace print
