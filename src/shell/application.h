// The program's application object. It is the last line behind every
// screen's own error handling: an exception that escapes an event handler
// (a database error a screen did not catch) is shown in the "エラー" box and
// the program goes on, every open screen and its edits as they were. It
// also lets the input boxes speak through the message catalogue.
#pragma once

#include <QApplication>

namespace shell {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// What the last line shows for an escaped error; the program's own boxes.
// Installed by Application; a test without one may call it itself.
void InstallBoxMessages();

}  // namespace shell
