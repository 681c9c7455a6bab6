// A print service of the test's own: the system's CUPS scheduler run on the
// socket CUPS_SERVER names (set by the shared main for every test program,
// so no test ever reaches the machine's printers), with its own settings,
// spool and logs in the test's folder. A test starts it, adds and deletes
// printers with lpadmin, and stops it; it is stopped when it goes.
#pragma once

#include <QProcess>
#include <QString>

namespace testing_support {

// The socket every test program's print system talks to.
QString printServiceSocket();

class PrintService {
public:
    PrintService() = default;
    ~PrintService() { stop(); }
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    // Whether the scheduler and lpadmin are installed (tools/setup.sh).
    static bool installed();
    // Starts the scheduler and waits until it answers; false with why().
    bool start();
    void stop();
    // A printer of the cups-pdf driver, accepting jobs.
    bool addPrinter(const QString& name);
    bool deletePrinter(const QString& name);
    // Stops the printer's queue: jobs are kept, none printed.
    bool stopPrinter(const QString& name);
    QString why() const { return why_; }

private:
    bool admin(const QStringList& args);
    QProcess scheduler_;
    QString folder_;
    QString why_;
};

}  // namespace testing_support
