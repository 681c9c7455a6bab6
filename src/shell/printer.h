// The program's printer: chosen in printer setup and kept until the program
// ends. Every direct print and every PrintDoc prints on it.
//
//   QPrinter& printer = shell::ProgramPrinter();
//   QPainter painter(&printer);
#pragma once

class QPrinter;
class QWidget;

namespace shell {

// The one printer of the program, the system's default printer until the
// user chooses another.
QPrinter& ProgramPrinter();

// Printer setup: the print dialog on ProgramPrinter() without the
// print-to-file box. Cancelling changes nothing; returns whether the user
// confirmed.
bool ChoosePrinter(QWidget* parent);

}  // namespace shell
