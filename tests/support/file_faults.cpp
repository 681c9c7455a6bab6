// The calls are defined here in the program itself: the linker binds the
// program's code to them, and exports them so that Qt's and SQLite's
// libraries bind to them too. Each passes straight to the kernel unless a
// fault is armed for the folder of its file.
#include "support/file_faults.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Armed {
    bool on = false;
    testing_support::FileCall call = testing_support::FileCall::Sync;
    std::string folder;  // absolute, without a trailing separator
    std::string name;    // how the file's name begins, for writes; "" any
    int error = 0;       // 0: kill
    bool killBefore = false;
    int left = 1;  // calls until the fault, this one counted
    int count = 0;
    bool fired = false;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}
Armed& armed()
{
    static Armed a;
    return a;
}
std::atomic<bool> anyArmed{false};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The path of the descriptor's file (an unnamed temporary file reads
// "<folder>/#<inode> (deleted)"), and the folder it is in.
std::string pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    return std::string(target, size_t(n));
}
std::string folderOfDescriptor(int fd)
{
    const std::string path = pathOfDescriptor(fd);
    return path.empty() ? path : folderOf(path);
}

std::string canonical(const QString& folder)
{
    return QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString();
}

std::string folderOfPath(const char* path)
{
    return path ? canonical(QFileInfo(QFile::decodeName(path)).absolutePath()) : std::string();
}

// The path of the folder a descriptor is open on, "" for any other file.
std::string folderItself(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n <= 0 ? std::string() : std::string(target, size_t(n));
}

// What the call of the kind on a file of the folder `where` gives is to do:
// 0 pass on, -1 kill after it, -2 kill before it, an errno to fail with.
// The folder is looked up only while a fault is armed; for a write `where`
// gives the file's path, and so for a close.
template <typename Where>
int faultFor(testing_support::FileCall call, const Where& where)
{
    if (!anyArmed.load())
        return 0;
    std::string folder = where();
    std::string name;
    const bool ofFile = call == testing_support::FileCall::Write || call == testing_support::FileCall::Close;
    if (ofFile && !folder.empty()) {
        name = folder.substr(folder.rfind('/') + 1);
        folder = folderOf(folder);
    }
    std::lock_guard<std::mutex> guard(lock());
    Armed& a = armed();
    if (!a.on || a.call != call || folder != a.folder || name.compare(0, a.name.size(), a.name) != 0)
        return 0;
    ++a.count;
    if (--a.left > 0)
        return 0;
    a.on = false;
    a.fired = true;
    anyArmed = false;
    return a.error != 0 ? a.error : a.killBefore ? -2 : -1;
}

int sync(int fd, long number)
{
    int fault = faultFor(testing_support::FileCall::FolderSync, [fd] { return folderItself(fd); });
    if (fault == 0)
        fault = faultFor(testing_support::FileCall::Sync,
                         [fd] { return folderItself(fd).empty() ? folderOfDescriptor(fd) : std::string(); });
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    if (fault == -2)
        ::kill(::getpid(), SIGKILL);
    const int rc = int(::syscall(number, fd));
    if (fault == -1)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

int renameIn(int fromDir, const char* from, int toDir, const char* to, unsigned flags = 0)
{
    const int fault = faultFor(testing_support::FileCall::Rename, [to] { return folderOfPath(to); });
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    if (fault == -2)
        ::kill(::getpid(), SIGKILL);
    const int rc = int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
    if (fault == -1)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

// What a call that a fault of the kind may meet gives: 0 pass on, or the
// errno it failed with; the process killed before or after `call`.
template <typename Where, typename Call>
auto faultedCall(testing_support::FileCall kind, const Where& where, const Call& call) -> decltype(call())
{
    const int fault = faultFor(kind, where);
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    if (fault == -2)
        ::kill(::getpid(), SIGKILL);
    const auto rc = call();
    if (fault == -1)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

ssize_t writeTo(int fd, const void* data, size_t size)
{
    return faultedCall(
        testing_support::FileCall::Write, [fd] { return pathOfDescriptor(fd); },
        [&] { return ssize_t(::syscall(SYS_write, fd, data, size)); });
}

// A close that fails (EIO of a write the disk took late) has let the
// descriptor go all the same.
int closeFile(int fd)
{
    const int fault = faultFor(testing_support::FileCall::Close, [fd] { return pathOfDescriptor(fd); });
    if (fault == -2)
        ::kill(::getpid(), SIGKILL);
    const int rc = int(::syscall(SYS_close, fd));
    if (fault == -1)
        ::kill(::getpid(), SIGKILL);
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    return rc;
}

// --- one file's opens and locks ---

struct Watched {
    bool on = false;
    std::string file;  // its folder's real path and its name
    int openError = 0;
    int lockError = 0;
    long lockByte = -1;
    std::function<void(long)> onHeld;
    std::map<long, int> requests;
};

Watched& watched()
{
    static Watched w;
    return w;
}
std::atomic<bool> anyWatched{false};

// The path with its folder's real path: the name of the file whether or
// not it exists yet.
std::string realFolderPath(const char* path)
{
    const std::string p(path);
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real))
        return p;
    return std::string(real) + '/' + (slash == std::string::npos ? p : p.substr(slash + 1));
}

// Whether the descriptor is open on the file (by whichever name it was
// opened: a work file linked to the name and then removed).
bool openOn(int fd, const std::string& file)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(file.c_str(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

int openFault(const char* path)
{
    if (!anyWatched.load() || !path)
        return 0;
    const std::string real = realFolderPath(path);
    std::lock_guard<std::mutex> guard(lock());
    const Watched& w = watched();
    if (!w.on || w.openError == 0)
        return 0;
    const bool named = real == w.file
                       || (real.size() > w.file.size() && real.compare(0, w.file.size(), w.file) == 0
                           && real[w.file.size()] == '.');
    return named ? w.openError : 0;
}

int openFile(const char* path, int flags, mode_t mode)
{
    if (const int error = openFault(path)) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

long lockCall(int fd, int cmd, void* arg)
{
    const bool request = cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
    if (!anyWatched.load() || !request || !arg || static_cast<struct flock*>(arg)->l_type == F_UNLCK)
        return ::syscall(SYS_fcntl, fd, cmd, arg);
    const long byte = long(static_cast<struct flock*>(arg)->l_start);
    std::string file;
    {
        std::lock_guard<std::mutex> guard(lock());
        file = watched().on ? watched().file : std::string();
    }
    if (file.empty() || !openOn(fd, file))
        return ::syscall(SYS_fcntl, fd, cmd, arg);
    std::function<void(long)> onHeld;
    {
        std::lock_guard<std::mutex> guard(lock());
        Watched& w = watched();
        if (!w.on || w.file != file)
            return ::syscall(SYS_fcntl, fd, cmd, arg);
        ++w.requests[byte];
        if (w.lockError != 0 && (w.lockByte < 0 || w.lockByte == byte)) {
            errno = w.lockError;
            return -1;
        }
        onHeld = w.onHeld;
    }
    const long rc = ::syscall(SYS_fcntl, fd, cmd, arg);
    if (rc != 0 && (errno == EAGAIN || errno == EACCES) && onHeld) {
        const int error = errno;
        onHeld(byte);
        errno = error;
    }
    return rc;
}

mode_t modeArgument(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) { return writeTo(fd, data, size); }
int close(int fd) { return closeFile(fd); }
int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return openFile(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    return openFile(path, flags, mode);
}
int fcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return int(lockCall(fd, cmd, arg));
}
int fcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return int(lockCall(fd, cmd, arg));
}
int link(const char* from, const char* to)
{
    return faultedCall(
        testing_support::FileCall::Link, [to] { return folderOfPath(to); },
        [&] { return int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0)); });
}
int fchmod(int fd, mode_t mode)
{
    return faultedCall(
        testing_support::FileCall::Mode, [fd] { return folderOfDescriptor(fd); },
        [&] { return int(::syscall(SYS_fchmod, fd, mode)); });
}

int fsync(int fd) { return sync(fd, SYS_fsync); }
int fdatasync(int fd) { return sync(fd, SYS_fdatasync); }
int rename(const char* from, const char* to) { return renameIn(AT_FDCWD, from, AT_FDCWD, to); }
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return renameIn(fromDir, from, toDir, to, flags);
}

}  // extern "C"

namespace testing_support {

namespace {

void arm(FileCall call, const QString& folder, int error, int nth, bool killBefore, const QString& name = QString())
{
    std::lock_guard<std::mutex> guard(lock());
    Armed& a = armed();
    a = Armed{true, call, canonical(folder), std::string(), error, killBefore, nth < 1 ? 1 : nth, 0, false};
    a.name = QFile::encodeName(name).toStdString();
    anyArmed = true;
}

}  // namespace

void FileFaults::failNext(FileCall call, const QString& folder, int error, int nth)
{
    arm(call, folder, error, nth, false);
}

void FileFaults::failNthWrite(const QString& folder, const QString& namePrefix, int error, int nth)
{
    failNthOf(FileCall::Write, folder, namePrefix, error, nth);
}

void FileFaults::failNthOf(FileCall call, const QString& folder, const QString& namePrefix, int error, int nth)
{
    arm(call, folder, error, nth, false, namePrefix);
}

void FileFaults::killAfterNextSync(const QString& folder) { arm(FileCall::Sync, folder, 0, 1, false); }

void FileFaults::killAt(FileCall call, const QString& folder, int nth, bool afterIt)
{
    arm(call, folder, 0, nth, !afterIt);
}

int FileFaults::count()
{
    std::lock_guard<std::mutex> guard(lock());
    return armed().count;
}

void FileFaults::disarm()
{
    std::lock_guard<std::mutex> guard(lock());
    armed().on = false;
    anyArmed = false;
}

bool FileFaults::fired()
{
    std::lock_guard<std::mutex> guard(lock());
    return armed().fired;
}

void FileLocks::arm(const QString& file)
{
    const std::string real = realFolderPath(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData());
    std::lock_guard<std::mutex> guard(lock());
    watched() = Watched{true, real, 0, 0, -1, {}, {}};
    anyWatched = true;
}

void FileLocks::disarm()
{
    std::function<void(long)> gone;
    {
        std::lock_guard<std::mutex> guard(lock());
        anyWatched = false;
        gone = std::move(watched().onHeld);
        watched() = Watched();
    }
}

void FileLocks::failOpens(int error)
{
    std::lock_guard<std::mutex> guard(lock());
    watched().openError = error;
}

void FileLocks::failLocks(int error, long byte)
{
    std::lock_guard<std::mutex> guard(lock());
    watched().lockError = error;
    watched().lockByte = byte;
}

void FileLocks::onHeld(std::function<void(long byte)> then)
{
    std::lock_guard<std::mutex> guard(lock());
    watched().onHeld = std::move(then);
}

int FileLocks::requests(long byte)
{
    std::lock_guard<std::mutex> guard(lock());
    const auto it = watched().requests.find(byte);
    return it == watched().requests.end() ? 0 : it->second;
}

}  // namespace testing_support
