// The program's printer: chosen once in the printer set-up, kept until the
// program ends, and used by every direct print and PrintDoc.
#pragma once

#include <QString>

#include <functional>

class QPrinter;

namespace print {

class PageDocument;

// The one printer of the program (high resolution, the system's default
// printer until the user chooses another), made on first use.
QPrinter& programPrinter();

// Where documents go instead of the printer, while set (tests, or a screen
// that sends them elsewhere); an empty handler restores the printer.
using PrintHandler = std::function<bool(const PageDocument&)>;
void setPrintHandler(PrintHandler handler);

// Sends the whole document to the handler, else to the program's printer.
bool sendToPrinter(const PageDocument& document);

// Why the last send did not go through; both empty after one that did.
struct PrintFailure {
    QString printer;  // the printer's name, or the file it was to write
    QString reason;
};
PrintFailure lastPrintFailure();

}  // namespace print
