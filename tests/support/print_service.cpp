/*
 * Runs a CUPS scheduler of the tests' own and drives it with the CUPS command line tools. start()
 * writes the settings into the test's folder, launches cupsd and waits for an answer; after that
 * printers can be added and changed, and jobs are read from lpstat and from the control files in
 * the spool. The tools are given no server name here: they find the scheduler through CUPS_SERVER,
 * which must already name printServiceSocket(). A failed start, tool run or job lookup leaves its
 * reason in why_.
 */
#include "support/print_service.h"

#include "support/fixture.h"
#include "support/test_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace testing_support {

namespace {

const char* const kScheduler = "/usr/sbin/cupsd";

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

// The answer stays the same while the process lives, which start() and stop() rely on: each asks
// for it anew.
QString printServiceSocket()
{
    // A second process of a test asks the service its parent runs.
    const QString parents = qEnvironmentVariable(kPrintServiceSocket);
    if (!parents.isEmpty())
        return parents;
    // Short enough for a socket's name, one per test program.
    return QStringLiteral("/tmp/takucho-cups-%1/cups.sock").arg(QCoreApplication::applicationPid());
}

// Besides the programs this looks for the printer description that addPrinter() names, without
// which that call would fail.
bool PrintService::installed()
{
    return QFileInfo(QString::fromLatin1(kScheduler)).isExecutable()
           && !QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()
           && QFileInfo::exists(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
}

bool PrintService::start()
{
    // Makes a repeated start() possible: a QProcess that is still running cannot be started again.
    stop();
    const QString socket = printServiceSocket();
    const QString run = QFileInfo(socket).path();
    folder_ = testFile(QStringLiteral("cups"));
    // The service's filters run as its own user: they pass through the
    // test's folder to the spooled jobs.
    QFile::setPermissions(testFolder(), QFile::permissions(testFolder()) | QFile::ExeOther | QFile::ExeGroup);
    for (const QString& d :
         {run, folder_ + u"/spool"_qs, folder_ + u"/cache"_qs, folder_ + u"/state"_qs, folder_ + u"/log"_qs})
        QDir().mkpath(d);
    // stop() returns early when the scheduler has already ended and then leaves the socket file
    // behind, so it is removed here as well.
    QFile::remove(socket);
    // The only Listen line is the socket, so no network port is opened. Without authentication
    // lpadmin never stops to ask for a password, which no one could type in a test.
    const QString conf = QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(socket);
    // Spool, cache, state and logs all go under folder_, apart from those of the machine's own
    // service; only the installed filters and data are shared. FileDevice allows the file:
    // printers that addPdfFilePrinter() makes.
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                         "FileDevice Yes\n")
                              .arg(folder_);
    if (!writeText(folder_ + u"/cupsd.conf"_qs, conf) || !writeText(folder_ + u"/cups-files.conf"_qs, files)) {
        why_ = QStringLiteral("the scheduler's settings could not be written");
        return false;
    }
    scheduler_.setProgram(QString::fromLatin1(kScheduler));
    // With -f cupsd stays in the foreground. Otherwise it would fork and the process held in
    // scheduler_ would end at once, leaving stop() nothing to terminate.
    scheduler_.setArguments({u"-f"_qs, u"-c"_qs, folder_ + u"/cupsd.conf"_qs, u"-s"_qs,
                             folder_ + u"/cups-files.conf"_qs});
    scheduler_.setProcessChannelMode(QProcess::MergedChannels);
    scheduler_.start();
    if (!scheduler_.waitForStarted(10000)) {
        why_ = scheduler_.errorString();
        return false;
    }
    // Up once it answers on its socket.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (scheduler_.state() == QProcess::NotRunning) {
            why_ = QStringLiteral("cupsd ended: ") + QString::fromUtf8(scheduler_.readAll());
            return false;
        }
        QProcess status;
        status.start(QStringLiteral("lpstat"), {u"-r"_qs});
        // The words are matched, not the exit code: "scheduler is not running" does not contain
        // "is running", so the loop tries again.
        if (status.waitForFinished(5000) && status.readAllStandardOutput().contains("is running"))
            return true;
        QThread::msleep(100);
    }
    why_ = QStringLiteral("cupsd did not answer on ") + socket;
    return false;
}

void PrintService::stop()
{
    if (scheduler_.state() == QProcess::NotRunning)
        return;
    scheduler_.terminate();
    // cupsd gets ten seconds to end in its own way before it is killed; the second wait collects
    // the killed process.
    if (!scheduler_.waitForFinished(10000)) {
        scheduler_.kill();
        scheduler_.waitForFinished(5000);
    }
    QFile::remove(printServiceSocket());
    // rmdir removes an empty folder only, so anything else left beside the socket stays.
    QDir().rmdir(QFileInfo(printServiceSocket()).path());
}

// why_ is written on failure only and is not cleared on success, so it means something only right
// after a call that returned false.
bool PrintService::admin(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("lpadmin"), args);
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    why_ = QStringLiteral("lpadmin %1: %2").arg(args.join(u' '), QString::fromUtf8(p.readAll()));
    return false;
}

bool PrintService::addPrinter(const QString& name)
{
    // The order counts: after -p, -E enables the printer and lets it accept jobs, while before it
    // the same letter asks for encryption.
    return admin({u"-p"_qs, name, u"-E"_qs, u"-v"_qs, u"cups-pdf:/"_qs, u"-m"_qs,
                  u"lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"_qs});
}

bool PrintService::addPdfFilePrinter(const QString& name, const QString& file)
{
    return admin({u"-p"_qs, name, u"-E"_qs, u"-v"_qs, u"file://"_qs + file, u"-P"_qs,
                  sourcePath(u"tools/print/takucho-pdf.ppd"_qs)});
}

bool PrintService::deletePrinter(const QString& name) { return admin({u"-x"_qs, name}); }

bool PrintService::run(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QByteArray said = p.readAll();
    // Filled on failure too, and with the error output mixed in, since the channels are merged.
    if (out)
        *out = said;
    if (!ok)
        why_ = QStringLiteral("%1 %2: %3").arg(program, args.join(u' '), QString::fromUtf8(said));
    return ok;
}

// The queue still accepts jobs and holds them; rejectJobs() is the opposite, refusing new jobs
// while those already queued may print.
bool PrintService::stopPrinter(const QString& name) { return run(QStringLiteral("cupsdisable"), {name}); }

bool PrintService::rejectJobs(const QString& name) { return run(QStringLiteral("cupsreject"), {name}); }

bool PrintService::setDefault(const QString& name) { return admin({u"-d"_qs, name}); }

QList<int> PrintService::jobs(const QString& name)
{
    QByteArray out;
    QList<int> ids;
    // "-W all" lists finished jobs too, so one that printed quickly is not missed. An empty list
    // can mean no jobs or a failed lpstat.
    if (!run(QStringLiteral("lpstat"), {u"-W"_qs, u"all"_qs, u"-o"_qs, name}, &out))
        return ids;
    // "Office_Laser-3  root  1024  ..." a line a job.
    for (const QByteArray& line : out.split('\n')) {
        const QByteArray id = line.split(' ').value(0);
        // The last dash is the one before the number, as a printer's name may hold dashes itself:
        // "Office-Laser-12" is job 12 of "Office-Laser". The empty piece after the final newline
        // has no dash and is skipped.
        const qsizetype dash = id.lastIndexOf('-');
        if (dash > 0 && id.left(dash) == name.toUtf8())
            ids << id.mid(dash + 1).toInt();
    }
    return ids;
}

QList<int> PrintService::jobsSince(const QString& name, const QList<int>& before)
{
    QList<int> ids = jobs(name);
    // With 3 and 4 in `before` and 3, 4 and 5 listed now, 5 is left.
    for (int id : before)
        ids.removeAll(id);
    return ids;
}

namespace {

// The attributes of an IPP message as the service writes them into a job's
// control file: a header of 8 bytes, then groups of attributes, each value
// a tag, a name (empty for a further value of the same attribute) and a
// value, up to the end tag.
QMap<QString, QStringList> readAttributes(const QByteArray& b)
{
    QMap<QString, QStringList> out;
    // Numbers are stored high byte first: 0x01 0x2C reads as 300. It checks no bounds, so each use
    // must first make sure that two bytes are there.
    const auto u16 = [&](qsizetype at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); };
    QString current;
    qsizetype at = 8;
    while (at < b.size()) {
        const quint8 tag = quint8(b[at++]);
        if (tag == 0x03)
            break;
        if (tag < 0x10)
            continue;  // the start of a group
        if (at + 2 > b.size())
            break;
        const int nameLength = u16(at);
        at += 2;
        // The extra 2 covers the value's length, read next. A message cut short ends the loop, and
        // what was read up to there is returned.
        if (at + nameLength + 2 > b.size())
            break;
        const QString name = QString::fromUtf8(b.mid(at, nameLength));
        at += nameLength;
        const int valueLength = u16(at);
        at += 2;
        if (at + valueLength > b.size())
            break;
        const QByteArray value = b.mid(at, valueLength);
        at += valueLength;
        // A further value keeps the name before it and so joins the same list; an attribute that
        // appears in two groups is gathered into one list as well.
        if (!name.isEmpty())
            current = name;
        QString text;
        // Integers and enums are four bytes, high byte first: 00 00 04 00 becomes "1024". Booleans
        // and texts follow; a value of another kind, such as a date, is left out, and the loop
        // goes on behind it.
        if ((tag == 0x21 || tag == 0x23) && valueLength == 4)
            text = QString::number(qint32((quint8(value[0]) << 24) | (quint8(value[1]) << 16)
                                          | (quint8(value[2]) << 8) | quint8(value[3])));
        else if (tag == 0x22 && valueLength == 1)
            text = value[0] ? QStringLiteral("true") : QStringLiteral("false");
        else if (tag >= 0x40)
            text = QString::fromUtf8(value);
        else
            continue;
        out[current] << text;
    }
    return out;
}

}  // namespace

QMap<QString, QStringList> PrintService::jobAttributes(int job)
{
    // The number is padded to five digits: job 7 is in "c00007".
    const QString path = QStringLiteral("%1/spool/c%2").arg(folder_).arg(job, 5, 10, QLatin1Char('0'));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QMap<QString, QStringList> attributes = readAttributes(f.readAll());
            // A file that is missing, unreadable or still without its job-id is read again every
            // 100 ms, for up to 20 seconds.
            if (attributes.contains(QStringLiteral("job-id")))
                return attributes;
        }
        QThread::msleep(100);
    }
    why_ = QStringLiteral("no attributes of job %1 in %2").arg(job).arg(path);
    return {};
}

QProcessEnvironment PrintUser::environment() const
{
    QProcessEnvironment env = childEnvironment();
    // Both places where the CUPS tools look for a default printer, the user's and the system's,
    // now lie in home_, so the real user's choice cannot show up in a test.
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("CUPS_SERVERROOT"), home_.path());
    return env;
}

QString PrintUser::defaultPrinter() const
{
    QProcess lpstat;
    lpstat.setProcessEnvironment(environment());
    lpstat.start(QStringLiteral("lpstat"), {u"-d"_qs});
    EXPECT_TRUE(lpstat.waitForFinished(20000));
    // "system default destination: Office_Laser"
    return QString::fromUtf8(lpstat.readAllStandardOutput()).section(u':', 1).trimmed();
}

}  // namespace testing_support
