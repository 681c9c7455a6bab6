// The program: one copy per user, the splash, then the main window and its menu.
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/translations.h"

int main(int argc, char** argv)
{
    shell::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("匠帳"));
    QApplication::setApplicationVersion(QStringLiteral("3.52"));
    shell::InstallQtTranslations();
    return shell::runProgram();
}
