#include "platform/system/presence.h"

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

constexpr off_t kGate = 0;
constexpr int kSlots = 64;  // lock bytes 1 .. kSlots
constexpr off_t kGateRecord = 1024;
constexpr off_t kRecords = 4096;
constexpr qsizetype kRecordBytes = 256;

off_t slotByte(int slot) { return 1 + slot; }
off_t recordAt(int slot) { return kRecords + off_t(slot) * kRecordBytes; }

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

// Opens (or makes) the presence file with the database's owner, group and
// mode; -1 when the folder takes none.
int openPresence(const QString& path, const QString& databasePath)
{
    struct stat db = {};
    const bool like = ::stat(QFile::encodeName(databasePath).constData(), &db) == 0;
    const mode_t mode = like ? (db.st_mode & 0666) : 0666;
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
        if (like) {
            // The umask took bits the others need; a file of another owner
            // only a privileged start can make, the group is ours to give.
            int kept = ::fchmod(fd, mode);
            if (::fchown(fd, db.st_uid, db.st_gid) != 0)
                kept |= ::fchown(fd, uid_t(-1), db.st_gid);
            (void)kept;  // a mark the others cannot open is no worse than none
        }
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    return ::open(name.constData(), O_RDWR | O_CLOEXEC);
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

FolderPresence::Mark FolderPresence::mark(const QString& databasePath, const QString& host, const QString& user)
{
    const QString path = presenceFile(QFileInfo(databasePath).absoluteFilePath());
    if (fd_ >= 0 && path_ != path)
        unmark();
    if (marked())
        return Mark::Made;
    if (fd_ < 0) {
        fd_ = openPresence(path, databasePath);
        if (fd_ < 0)
            return Mark::NotMade;  // invariant G3 (docs/ARCHITECTURE.md)
        path_ = path;
    }
    const auto notMade = [this] {
        unmark();
        return Mark::NotMade;
    };
    // invariant G2 (docs/ARCHITECTURE.md)
    switch (setLock(fd_, kGate, F_RDLCK)) {
    case Lock::Taken: break;
    case Lock::Busy: {
        const QStringList gate = readRecord(fd_, kGateRecord);
        gateHost_ = gate.value(0);
        gateStep_ = gate.value(1);
        return Mark::GateHeld;
    }
    case Lock::Refused: return notMade();
    }
    for (int slot = 0; slot < kSlots && slot_ < 0; ++slot) {
        const Lock l = setLock(fd_, slotByte(slot), F_WRLCK);
        if (l == Lock::Refused)
            return notMade();
        if (l == Lock::Taken)
            slot_ = slot;
    }
    if (slot_ < 0 || !writeRecord(fd_, recordAt(slot_), host, user))
        return notMade();
    if (whileGated_)
        whileGated_();
    unlock(fd_, kGate);
    return Mark::Made;
}

void FolderPresence::unmark()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    slot_ = -1;
    path_.clear();
}

MaintenanceGate::MaintenanceGate(const QString& databasePath, const QString& step, const QString& host)
{
    const QString path = presenceFile(QFileInfo(databasePath).absoluteFilePath());
    FolderPresence& presence = FolderPresence::process();
    int ownSlot = -1;
    // invariant G1 (docs/ARCHITECTURE.md)
    if (presence.fd_ >= 0 && presence.path_ == path) {
        fd_ = presence.fd_;
        ownSlot = presence.slot_;
    } else {
        fd_ = openPresence(path, databasePath);
        ownFd_ = fd_ >= 0;
    }
    if (fd_ < 0)
        return;  // invariant G3 (docs/ARCHITECTURE.md)
    // A start holds the gate for a moment; another step for its length.
    // Invariant G2 (docs/ARCHITECTURE.md).
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(1);
    for (;;) {
        const Lock l = setLock(fd_, kGate, F_WRLCK);
        if (l == Lock::Refused) {
            release();
            return;
        }
        if (l == Lock::Taken) {
            holding_ = true;
            break;
        }
        if (steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(milliseconds(50));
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
        case Lock::Refused: break;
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
