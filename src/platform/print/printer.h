// The program's printer: chosen in the printer set-up, which makes it the
// user's default of the print service, and used by every direct print and
// PrintDoc.
#pragma once

#include <QString>

#include <functional>

class QPrinter;

namespace print {

class PageDocument;

// The one printer of the program (high resolution, the system's default
// printer until the user chooses another), made on first use.
QPrinter& programPrinter();

// Makes the printer the program's printer has chosen the user's default
// printer of the print service (as lpoptions -d), so that the choice holds
// for the next start and for the user's other programs. A file output has
// none to make; false when the service does not list the printer.
bool makeChosenPrinterTheDefault();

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
    bool declined = false;  // the user chose not to send (nothing to tell)
};
PrintFailure lastPrintFailure();

// What a send asks and tells the user about the printer's queue, set by the
// program's shell: whether to send to a stopped queue, where the job waits
// until the printer is started again (true: send), and that a job sent
// there waits. Unset, nothing is sent to a stopped queue.
struct QueueQuestions {
    std::function<bool(const QString& printer)> sendToStopped;
    std::function<void(const QString& printer)> waiting;
};
void setQueueQuestions(QueueQuestions questions);

}  // namespace print
