#include "shell/printer.h"

#include "platform/print/printer.h"

#include <QPrintDialog>
#include <QPrinter>

namespace shell {

QPrinter& ProgramPrinter() { return print::programPrinter(); }

bool ChoosePrinter(QWidget* parent)
{
    QPrinter& printer = ProgramPrinter();
    // The dialog writes its choices into the printer only when accepted.
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The choice is the system's default printer, kept past this run.
    print::makeChosenPrinterTheDefault();
    return true;
}

}  // namespace shell
