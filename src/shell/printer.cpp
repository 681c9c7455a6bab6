#include "shell/printer.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace shell {

namespace {
QPrinter* g_printer = nullptr;

void releasePrinter()
{
    delete g_printer;
    g_printer = nullptr;
}
}  // namespace

QPrinter& ProgramPrinter()
{
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        // Released with the application, before the print system goes.
        qAddPostRoutine(releasePrinter);
    }
    return *g_printer;
}

bool ChoosePrinter(QWidget* parent)
{
    QPrinter& printer = ProgramPrinter();
    // The dialog writes its choices into the printer only when accepted.
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace shell
