#include "support/print_service.h"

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

QString printServiceSocket()
{
    // Short enough for a socket's name, one per test program.
    return QStringLiteral("/tmp/takucho-cups-%1/cups.sock").arg(QCoreApplication::applicationPid());
}

bool PrintService::installed()
{
    return QFileInfo(QString::fromLatin1(kScheduler)).isExecutable()
           && !QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()
           && QFileInfo::exists(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
}

bool PrintService::start()
{
    stop();
    const QString socket = printServiceSocket();
    const QString run = QFileInfo(socket).path();
    folder_ = testFile(QStringLiteral("cups"));
    for (const QString& d :
         {run, folder_ + u"/spool"_qs, folder_ + u"/cache"_qs, folder_ + u"/state"_qs, folder_ + u"/log"_qs})
        QDir().mkpath(d);
    QFile::remove(socket);
    const QString conf = QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(socket);
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                              .arg(folder_);
    if (!writeText(folder_ + u"/cupsd.conf"_qs, conf) || !writeText(folder_ + u"/cups-files.conf"_qs, files)) {
        why_ = QStringLiteral("the scheduler's settings could not be written");
        return false;
    }
    scheduler_.setProgram(QString::fromLatin1(kScheduler));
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
    if (!scheduler_.waitForFinished(10000)) {
        scheduler_.kill();
        scheduler_.waitForFinished(5000);
    }
    QFile::remove(printServiceSocket());
    QDir().rmdir(QFileInfo(printServiceSocket()).path());
}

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
    return admin({u"-p"_qs, name, u"-E"_qs, u"-v"_qs, u"cups-pdf:/"_qs, u"-m"_qs,
                  u"lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"_qs});
}

bool PrintService::deletePrinter(const QString& name) { return admin({u"-x"_qs, name}); }

bool PrintService::stopPrinter(const QString& name)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("cupsdisable"), {name});
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    why_ = QStringLiteral("cupsdisable %1: %2").arg(name, QString::fromUtf8(p.readAll()));
    return false;
}

}  // namespace testing_support
