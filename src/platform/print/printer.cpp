// The program's printer and the hand-off of finished documents to it.
#include "platform/print/printer.h"

#include "platform/print/page_document.h"

#include <QPrinter>

#include <memory>

namespace print {

namespace {

PrintHandler& handler()
{
    static PrintHandler h;
    return h;
}

}  // namespace

QPrinter& programPrinter()
{
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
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
