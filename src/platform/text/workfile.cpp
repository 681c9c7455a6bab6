// Work files beside their targets, and what killed writers left of them.
#include "platform/text/workfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace workfile {

namespace {

// The computer's name as a file name may hold it.
QString computer()
{
    static const QString name = [] {
        QString n = QSysInfo::machineHostName();
        for (QChar& c : n)
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.')
                c = u'_';
        return n.isEmpty() ? QStringLiteral("computer") : n;
    }();
    return name;
}

bool running(qint64 pid)
{
    if (pid <= 0 || pid == qint64(::getpid()))
        return pid > 0;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

QString marker() { return QStringLiteral("takucho-%1-%2").arg(computer()).arg(::getpid()); }

int create(const QString& target, int mode, QString* path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // A file of a mode of its own is made for this user alone until it has
    // that mode.
    const mode_t made = mode == kUmaskedMode ? 0666 : 0600;
    for (int i = 0; i < 16; ++i) {
        QString name = target + u'.' + marker() + u'-';
        for (int c = 0; c < 6; ++c)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, made);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        if (mode != kUmaskedMode)
            ::fchmod(fd, mode_t(mode));
        *path = name;
        return fd;
    }
    return -1;
}

namespace {

// The names in folder of dead writers' work files of this computer (of one
// file's, with `of`), journals among them.
QStringList deadWorkFiles(const QString& folder, const QString& of)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)\\.takucho-(.+)-(\\d+)-[A-Za-z0-9]{6}(-journal)?$"));
    const QDir dir(folder);
    QStringList names;
    const QString glob = of.isEmpty() ? QStringLiteral("*.takucho-*") : of + QStringLiteral(".takucho-*");
    for (const QString& name : dir.entryList({glob}, QDir::Files | QDir::Hidden)) {
        const auto m = pattern.match(name);
        if (!m.hasMatch() || m.captured(2) != computer() || running(m.captured(3).toLongLong()))
            continue;
        if (!of.isEmpty() && m.captured(1) != of)
            continue;
        names << name;
    }
    return names;
}

}  // namespace

int removeLeftovers(const QString& folder, const QString& of)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : deadWorkFiles(folder, of))
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

QStringList leftovers(const QString& folder, const QString& of)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : deadWorkFiles(folder, of))
        if (!name.endsWith(QLatin1String("-journal")))
            paths << dir.filePath(name);
    return paths;
}

}  // namespace workfile
