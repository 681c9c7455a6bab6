// The printer set-up of the program's printer (print::programPrinter):
// every direct print and every PrintDoc prints on what is chosen here.
#pragma once

class QPrinter;
class QWidget;

namespace shell {

// The program's one printer (print::programPrinter()).
QPrinter& ProgramPrinter();

// Printer setup: the print dialog on ProgramPrinter() without the
// print-to-file box; the printer confirmed becomes the user's default
// printer of the print service. Cancelling changes nothing; returns whether
// the user confirmed.
bool ChoosePrinter(QWidget* parent);

}  // namespace shell
