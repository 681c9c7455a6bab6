#include "platform/system/presence.h"

#include "platform/text/workfile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::system {

namespace {

using namespace presence_layout;

// A start holds the gate for a moment: a step tries it this often, 50 ms
// apart, before it takes the folder as busy. Counted, not timed, so that a
// try always follows a failed one, however slow the machine.
constexpr int kGateTries = 20;

enum class Lock { Taken, Busy, Refused };

// invariant G1 (docs/ARCHITECTURE.md)
Lock setLock(int fd, off_t at, short type)
{
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    if (::fcntl(fd, F_SETLK, &l) == 0)
        return Lock::Taken;
    return errno == EAGAIN || errno == EACCES ? Lock::Busy : Lock::Refused;
}

void unlock(int fd, off_t at) { setLock(fd, at, F_UNLCK); }

// What the file needs: the database's owner, group and mode (what the
// umask leaves of read and write for all when there is no database yet).
struct Needs {
    bool like = false;
    uid_t owner = ::getuid();
    gid_t group = ::getgid();
    mode_t mode = 0666;
};

Needs needsOf(const QString& databasePath)
{
    Needs n;
    struct stat db = {};
    if (::stat(QFile::encodeName(databasePath).constData(), &db) == 0) {
        n.like = true;
        n.owner = db.st_uid;
        n.group = db.st_gid;
        n.mode = db.st_mode & 0666;
    }
    return n;
}

PresenceFault faultOf(PresenceFault::Call call, int error, const QString& path, const QString& databasePath)
{
    const Needs n = needsOf(databasePath);
    return {call, error, path, uint(n.owner), uint(n.group), uint(n.mode)};
}

// Gives the file the database's owner and group: a file of another owner
// only a privileged start can make, the group is ours to give.
void giveOwner(int fd, const Needs& n)
{
    if (n.like && ::fchown(fd, n.owner, n.group) != 0)
        (void)::fchown(fd, uid_t(-1), n.group);
}

// Makes the file under a work name with the database's owner, group and
// mode, and only then links it to its name, which never replaces one that
// exists (renaming over it would drop every other program's locks): a start
// killed on the way leaves no file of the wrong mode under the name. -1 and
// errno when it was not made; EEXIST: another start made it meanwhile.
int create(const QString& path, const Needs& n)
{
    const QByteArray name = QFile::encodeName(path);
    QString workPath;
    // The umask took bits the others need: the database's mode is given
    // whole; without a database, what the umask leaves.
    int fd = workfile::create(path, n.like ? int(n.mode) : workfile::kUmaskedMode, &workPath);
    if (fd < 0)
        return -1;
    giveOwner(fd, n);
    const QByteArray work = QFile::encodeName(workPath);
    const int linked = ::link(work.constData(), name.constData());
    const int error = errno;
    ::unlink(work.constData());
    if (linked == 0)
        return fd;
    ::close(fd);
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) {
        errno = error;
        return -1;
    }
    // A file system without hard links: made under its name at once.
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, n.mode);
    if (fd >= 0 && n.like) {
        ::fchmod(fd, n.mode);
        giveOwner(fd, n);
    }
    return fd;
}

// No step can write where neither the database nor its folder can be
// written: there the program goes on as without a mark.
bool readOnlyFolder(const QString& databasePath, int error)
{
    if (error == EROFS)
        return true;
    const QByteArray folder = QFile::encodeName(QFileInfo(databasePath).absolutePath());
    return ::access(folder.constData(), W_OK) != 0 && ::access(QFile::encodeName(databasePath).constData(), W_OK) != 0;
}

struct Opened {
    int fd = -1;
    bool readOnly = false;  // the folder takes no mark, and needs none
    PresenceFault fault;
};

// Opens (or makes) the presence file of the database.
Opened openPresence(const QString& path, const QString& databasePath)
{
    Opened out;
    const QByteArray name = QFile::encodeName(path);
    int error = 0;
    // Another start may make it, or a removal take it, between the calls.
    for (int i = 0; i < 3; ++i) {
        out.fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (out.fd >= 0)
            return out;
        error = errno;
        if (error != ENOENT)
            break;
        out.fd = create(path, needsOf(databasePath));
        if (out.fd >= 0)
            return out;
        error = errno;
        if (error != EEXIST)
            break;
    }
    // invariant G3 (docs/ARCHITECTURE.md)
    if (readOnlyFolder(databasePath, error))
        out.readOnly = true;
    else
        out.fault = faultOf(PresenceFault::Call::Open, error, path, databasePath);
    return out;
}

bool writeRecord(int fd, off_t at, const QString& first, const QString& second)
{
    QByteArray bytes = first.toUtf8().left(120) + '\n' + second.toUtf8().left(120) + '\n';
    bytes.resize(kRecordBytes, '\0');
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) == bytes.size();
}

QStringList readRecord(int fd, off_t at)
{
    QByteArray bytes(kRecordBytes, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), at);
    bytes.truncate(n > 0 ? qsizetype(n) : 0);
    // A record never written reads as zero bytes where a later slot's was.
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    const QList<QByteArray> lines = bytes.split('\n');
    return {QString::fromUtf8(lines.value(0)), QString::fromUtf8(lines.value(1))};
}

}  // namespace

QString presenceFile(const QString& databasePath) { return databasePath + QStringLiteral(".users"); }

FolderPresence& FolderPresence::process()
{
    static FolderPresence presence;
    return presence;
}

FolderPresence::~FolderPresence() { unmark(); }

bool FolderPresence::holds(const QString& presencePath) const
{
    if (!marked())
        return false;
    // By the file itself: a second descriptor of it, once closed, would
    // drop the mark's locks.
    struct stat named = {}, held = {};
    return ::stat(QFile::encodeName(presencePath).constData(), &named) == 0 && ::fstat(fd_, &held) == 0
           && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

FolderPresence::Mark FolderPresence::mark(const QString& databasePath, const QString& host, const QString& user)
{
    const QString path = presenceFile(QFileInfo(databasePath).absoluteFilePath());
    if (holds(path))
        return Mark::Made;
    fault_ = PresenceFault();
    // The new file first; the mark on another stays until this one is
    // settled, so the program is never unmarked meanwhile.
    const Opened opened = openPresence(path, databasePath);
    if (opened.fd < 0) {
        unmark();
        if (opened.readOnly)
            return Mark::NotMade;
        fault_ = opened.fault;
        return Mark::Failed;
    }
    const int fd = opened.fd;
    const auto failed = [&](PresenceFault::Call call) {
        const int error = errno;
        ::close(fd);
        unmark();
        fault_ = faultOf(call, error, path, databasePath);
        return Mark::Failed;
    };
    // invariant G2 (docs/ARCHITECTURE.md)
    switch (setLock(fd, kGate, F_RDLCK)) {
    case Lock::Taken: break;
    case Lock::Busy: {
        const QStringList gate = readRecord(fd, kGateRecord);
        gateHost_ = gate.value(0);
        gateStep_ = gate.value(1);
        ::close(fd);
        return Mark::GateHeld;
    }
    case Lock::Refused: return failed(PresenceFault::Call::Lock);
    }
    int slot = -1;
    for (int s = 0; s < kSlots && slot < 0; ++s) {
        const Lock l = setLock(fd, slotByte(s), F_WRLCK);
        if (l == Lock::Refused)
            return failed(PresenceFault::Call::Lock);
        if (l == Lock::Taken)
            slot = s;
    }
    if (slot < 0) {
        // Every slot is another program's: each step is refused anyway.
        ::close(fd);
        unmark();
        return Mark::NotMade;
    }
    if (!writeRecord(fd, recordAt(slot), host, user))
        return failed(PresenceFault::Call::Write);
    if (whileGated_)
        whileGated_();
    unlock(fd, kGate);
    unmark();
    fd_ = fd;
    slot_ = slot;
    // The work files of starts of this computer killed before their link.
    const QFileInfo file(path);
    workfile::removeLeftovers(file.absolutePath(), file.fileName());
    return Mark::Made;
}

void FolderPresence::unmark()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    slot_ = -1;
}

MaintenanceGate::MaintenanceGate(const QString& databasePath, const QString& step, const QString& host)
{
    const QString path = presenceFile(QFileInfo(databasePath).absoluteFilePath());
    FolderPresence& presence = FolderPresence::process();
    int ownSlot = -1;
    // invariant G1 (docs/ARCHITECTURE.md)
    if (presence.holds(path)) {
        fd_ = presence.fd_;
        ownSlot = presence.slot_;
    } else {
        const Opened opened = openPresence(path, databasePath);
        if (opened.fd < 0) {
            // invariant G3 (docs/ARCHITECTURE.md)
            if (opened.readOnly)
                outcome_ = Outcome::Unmarked;
            else
                refuse(opened.fault);
            return;
        }
        fd_ = opened.fd;
        ownFd_ = true;
    }
    const auto lockFault = [&] { return faultOf(PresenceFault::Call::Lock, errno, path, databasePath); };
    // A start holds the gate for a moment; another step for its length.
    // Invariant G2 (docs/ARCHITECTURE.md).
    for (int tries = 1;; ++tries) {
        const Lock l = setLock(fd_, kGate, F_WRLCK);
        if (l == Lock::Refused) {
            refuse(lockFault());
            return;
        }
        if (l == Lock::Taken) {
            holding_ = true;
            break;
        }
        if (tries == kGateTries)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (holding_)
        writeRecord(fd_, kGateRecord, host, step);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slot == ownSlot)
            continue;
        switch (setLock(fd_, slotByte(slot), F_WRLCK)) {
        case Lock::Taken: unlock(fd_, slotByte(slot)); break;
        case Lock::Busy: {
            const QStringList record = readRecord(fd_, recordAt(slot));
            others_ << OpenProgram{record.value(0), record.value(1)};
            break;
        }
        case Lock::Refused: refuse(lockFault()); return;
        }
    }
    if (holding_ && others_.isEmpty()) {
        outcome_ = Outcome::Alone;
        return;
    }
    outcome_ = Outcome::OthersOpen;
    release();
}

MaintenanceGate::~MaintenanceGate() { release(); }

void MaintenanceGate::refuse(PresenceFault fault)
{
    fault_ = std::move(fault);
    outcome_ = Outcome::Unchecked;
    others_.clear();
    release();
}

void MaintenanceGate::release()
{
    if (fd_ < 0)
        return;
    if (holding_)
        unlock(fd_, kGate);
    holding_ = false;
    if (ownFd_)
        ::close(fd_);
    fd_ = -1;
    ownFd_ = false;
}

}  // namespace platform::system
