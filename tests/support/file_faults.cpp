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
#include <csignal>
#include <cstdio>
#include <cstring>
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
// gives the file's path.
template <typename Where>
int faultFor(testing_support::FileCall call, const Where& where)
{
    if (!anyArmed.load())
        return 0;
    std::string folder = where();
    std::string name;
    if (call == testing_support::FileCall::Write && !folder.empty()) {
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

ssize_t writeTo(int fd, const void* data, size_t size)
{
    const int fault = faultFor(testing_support::FileCall::Write, [fd] { return pathOfDescriptor(fd); });
    if (fault > 0) {
        errno = fault;
        return -1;
    }
    if (fault == -2)
        ::kill(::getpid(), SIGKILL);
    const ssize_t rc = ::syscall(SYS_write, fd, data, size);
    if (fault == -1)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) { return writeTo(fd, data, size); }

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
    arm(FileCall::Write, folder, error, nth, false, namePrefix);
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

}  // namespace testing_support
