// The system's print service as the program's printing meets it: what it
// says of a printer's queue, read before a job is sent (whether it takes
// jobs at all, and whether it prints them now or keeps them until the
// printer is started again; Qt tells neither: a stopped queue reads as an
// error, a rejecting one as idle), and the hand-off of a job with the
// options it is to have. Through the service's own library, loaded when
// first needed: it is the library Qt's printing stands on, and a system
// without it has no print service to ask.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace print {

struct QueueState {
    bool known = false;     // the print service answered for the printer
    bool accepting = true;  // it takes jobs (a rejecting queue refuses every one)
    bool stopped = false;   // it keeps jobs without printing them
};

QueueState queueState(const QString& printer);
// What the service's attributes of a printer say of its queue: its
// "printer-state" (IPP: 3 idle, 4 processing, 5 stopped) and its
// "printer-is-accepting-jobs"; an attribute it did not give is null.
QueueState queueStateOf(const char* printerState, const char* accepting);

// Makes the printer ("printer" or "printer/instance") the user's default of
// the print service, as lpoptions -d does: it holds for the next start and
// for the user's other programs. False when the service does not list it.
bool setUserDefault(const QString& printer);

// The user's default printer ("printer" or "printer/instance") as the print
// service takes it (LPDEST or PRINTER, the user's options file, the
// system's, then the service's own default), and whether the service no
// longer has the one the environment or an options file names, which it
// then replaces by no other. Empty without the service or a default.
struct UserDefault {
    QString printer;
    bool missing = false;
};
UserDefault userDefault();

// Whether the print service's library could be loaded.
bool printServiceLibrary();

// One option of a job, as the print service names it ("media",
// "iso_a4_210x297mm").
struct JobOption {
    QByteArray name;
    QByteArray value;
};
// Hands a finished PDF file to the printer's queue as one job with exactly
// these options. The job's number, or 0 with the service's reason in *why
// (and *accepting false when the queue refused jobs).
int submitJob(const QString& printer, const QString& pdfFile, const QString& title, const QList<JobOption>& options,
              QString* why, bool* accepting);

}  // namespace print
