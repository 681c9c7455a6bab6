// Another copy of the program, run by the tests as a separate process.
//
// As far as the single-instance guard goes: it claims the guard's name,
// prints "ready" when it is the one running copy ("other" when a copy ran
// already) and waits for a line on stdin, or to be killed.
//
//   test_instance_child <name>
//
// As far as the data folder's presence file goes, with a umask of 022 as a
// login's:
//
//   test_instance_child mark <database> <host> <user> [hold | kill-at-mode | as <uid>]
//     marks its presence and prints "made", "gate held", "not made" or
//     "failed", then waits for a line. With hold it prints "gated" while
//     its mark holds the gate, its slot taken, and waits for a line there
//     first; with kill-at-mode it is killed at the first fchmod in the
//     database's folder; with as, it marks as that user (and group).
//   test_instance_child gate <database> <step> <host>
//     a maintenance step: prints "alone", "others: <host>/<user>, ...",
//     "unmarked" or "unchecked"; holding the gate, it waits for a line,
//     lets go, prints "let go" and waits for another line.
//   test_instance_child slots <database> <first> <count>
//     another program's locks on the presence file, which exists: the lock
//     bytes of that many slots from the first, no record written; prints
//     "held" ("busy" when one is another's), then waits for a line.
//   test_instance_child files
//     prints the file each open descriptor is on ("<device>:<inode>"),
//     then "end".
#include "platform/system/presence.h"
#include "platform/system/single_instance.h"
#include "support/file_faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

namespace sys = platform::system;

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

int mark(const QStringList& args)
{
    sys::FolderPresence& presence = sys::FolderPresence::process();
    const QString how = args.value(4);
    if (how == QLatin1String("hold"))
        presence.setWhileGated([] {
            say(QStringLiteral("gated"));
            waitForLine();
        });
    if (how == QLatin1String("kill-at-mode"))
        testing_support::FileFaults::killAt(testing_support::FileCall::Mode, QFileInfo(args.value(1)).absolutePath(), 1,
                                            false);
    if (how == QLatin1String("as")) {
        const uint id = args.value(5).toUInt();
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(id)) != 0 || ::setuid(uid_t(id)) != 0)
            return 2;
    }
    const sys::FolderPresence::Mark m = presence.mark(args.value(1), args.value(2), args.value(3));
    say(m == sys::FolderPresence::Mark::Made       ? QStringLiteral("made")
        : m == sys::FolderPresence::Mark::GateHeld ? QStringLiteral("gate held")
        : m == sys::FolderPresence::Mark::NotMade  ? QStringLiteral("not made")
                                                   : QStringLiteral("failed"));
    waitForLine();
    return 0;
}

int gate(const QStringList& args)
{
    sys::MaintenanceGate gate(args.value(1), args.value(2), args.value(3));
    switch (gate.outcome()) {
    case sys::MaintenanceGate::Outcome::Alone: say(QStringLiteral("alone")); break;
    case sys::MaintenanceGate::Outcome::OthersOpen: {
        QStringList names;
        for (const sys::OpenProgram& p : gate.others())
            names << p.host + u'/' + p.user;
        say(QStringLiteral("others: ") + names.join(QStringLiteral(", ")));
        break;
    }
    case sys::MaintenanceGate::Outcome::Unmarked: say(QStringLiteral("unmarked")); break;
    case sys::MaintenanceGate::Outcome::Unchecked: say(QStringLiteral("unchecked")); break;
    }
    waitForLine();
    gate.release();
    say(QStringLiteral("let go"));
    waitForLine();
    return 0;
}

int holdSlots(const QStringList& args)
{
    const int fd = ::open(QFile::encodeName(sys::presenceFile(args.value(1))).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 2;
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = sys::presence_layout::slotByte(args.value(2).toInt());
    l.l_len = args.value(3).toInt();
    say(::fcntl(fd, F_SETLK, &l) == 0 ? QStringLiteral("held") : QStringLiteral("busy"));
    waitForLine();
    return 0;
}

int files()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        struct stat st = {};
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0)
            say(QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)));
    }
    say(QStringLiteral("end"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args[0] == QLatin1String("mark") || args[0] == QLatin1String("gate")) {
        ::umask(022);
        return args[0] == QLatin1String("mark") ? mark(args) : gate(args);
    }
    if (args[0] == QLatin1String("slots"))
        return holdSlots(args);
    if (args[0] == QLatin1String("files"))
        return files();
    platform::system::SingleInstanceGuard guard(args[0]);
    const bool first = guard.claim();
    std::printf(first ? "ready\n" : "other\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return first ? 0 : 1;
}
