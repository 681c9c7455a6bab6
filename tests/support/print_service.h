// A print service of the test's own: the system's CUPS scheduler run on the
// socket CUPS_SERVER names (set by the shared main for every test program,
// so no test ever reaches the machine's printers), with its own settings,
// spool and logs in the test's folder. A test starts it, adds and deletes
// printers with lpadmin, and stops it; it is stopped when it goes.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// In a test (or its SetUp): goes no further without the print service,
// skipped on a machine of one's own, failed on CI, where set-up installs it.
#define TAKUCHO_REQUIRE_PRINT_SERVICE()                                                                 \
    do {                                                                                                \
        if (!testing_support::PrintService::installed()) {                                              \
            if (qEnvironmentVariableIsSet("CI"))                                                        \
                FAIL() << "no print service: tools/setup.sh installs cups and printer-driver-cups-pdf"; \
            GTEST_SKIP() << "no print service installed (tools/setup.sh installs it)";                  \
        }                                                                                               \
    } while (false)

namespace testing_support {

// The socket every test program's print system talks to; a second process
// of a test (childEnvironment) talks to its parent's, named in this variable.
inline constexpr char kPrintServiceSocket[] = "TAKUCHO_PRINT_SERVICE_SOCKET";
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
    // A printer of the PDF file queue the README describes: each job's PDF
    // written to `file` as the program made it.
    bool addPdfFilePrinter(const QString& name, const QString& file);
    bool deletePrinter(const QString& name);
    // Stops the printer's queue: jobs are kept, none printed.
    bool stopPrinter(const QString& name);
    // The queue refuses every job (cupsreject).
    bool rejectJobs(const QString& name);
    // The printer set as the one jobs go to when none is named.
    bool setDefault(const QString& name);
    // The ids of the jobs the service holds or has held for the printer.
    QList<int> jobs(const QString& name);
    // Those of them the service did not hold when it gave `before`.
    QList<int> jobsSince(const QString& name, const QList<int>& before);
    // A job's attributes as the service keeps them, each name with its
    // values as text (numbers in decimal, booleans "true"/"false"); waits
    // until the service has written them.
    QMap<QString, QStringList> jobAttributes(int job);
    QString why() const { return why_; }

private:
    bool admin(const QStringList& args);
    bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr);
    QProcess scheduler_;
    QString folder_;
    QString why_;
};

// A user of the print service whose own choices live in a folder of the
// test's: the options file its library keeps for them (lpoptions under
// CUPS_SERVERROOT for root, .cups/lpoptions under HOME otherwise).
class PrintUser {
public:
    // The environment of a second process of the test run as this user.
    QProcessEnvironment environment() const;
    // A file of the user's folder.
    QString file(const QString& name) const { return home_.filePath(name); }
    // The user's default printer as the service names it (lpstat -d).
    QString defaultPrinter() const;

private:
    QTemporaryDir home_;
};

}  // namespace testing_support
