// The program's printer: chosen once in the printer set-up, kept until the
// program ends, and used by every direct print and PrintDoc.
#pragma once

#include <functional>

class QPrinter;

namespace print {

class PageDocument;

// The printer every document goes to: the one given to useProgramPrinter,
// else one of our own made on first use (high resolution, system default).
QPrinter& programPrinter();
// The program's printer as the printer set-up keeps it (not owned).
void useProgramPrinter(QPrinter* printer);

// Where documents go instead of the printer, while set (tests, or a screen
// that sends them elsewhere); an empty handler restores the printer.
using PrintHandler = std::function<bool(const PageDocument&)>;
void setPrintHandler(PrintHandler handler);

// Sends the whole document to the handler, else to the program's printer.
bool sendToPrinter(const PageDocument& document);

}  // namespace print
