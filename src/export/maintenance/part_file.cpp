// The backup's work files through the system's calls: written, synced, renamed.
#include "export/maintenance/part_file.h"

#include "platform/text/workfile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace maintenance {

// Writes a file under a work name and gives it the target's name as the last step, so the target
// keeps its earlier content until then. The calls go in order: construct, write() as often as
// needed, finish(), commit(). fd_ is -1 once closed and part_ is empty once renamed, which tells
// the destructor what is left to clear up. Failed system calls end in fileFailed(), which has to
// read errno first.
[[noreturn]] void fileFailed(const QString& path)
{
    const int code = errno;
    throw PartFailure(path, code);
}

PartFile::PartFile(const QString& target) : target_(target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw text::FileError(target, text::FileError::FolderMissing, QString());
    if (info.isDir())
        throw text::FileError(target, text::FileError::Other, qt_error_string(EISDIR));
    // The work file is asked for with the mode of the file it will replace, so 0640 is passed on
    // as 0640.
    struct stat st {};
    const int mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                             : workfile::kUmaskedMode;
    fd_ = workfile::create(target, mode, &part_);
    if (fd_ < 0)
        fileFailed(target);
}

PartFile::~PartFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!part_.isEmpty())
        QFile::remove(part_);
}

void PartFile::write(const QByteArray& bytes)
{
    sum_.addData(bytes);
    size_ += bytes.size();
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The system may take fewer bytes than offered: if 60 of 100 go out, p moves on by 60 and
        // the next turn offers 40.
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fileFailed(target_);
        p += n;
        left -= n;
    }
}

void PartFile::finish()
{
    const bool ok = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Set before the check below, so that the destructor does not close the descriptor a second
    // time when finish() throws.
    fd_ = -1;
    if (!ok || !closed)
        fileFailed(target_);
}

void PartFile::commit()
{
    if (std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) != 0)
        fileFailed(target_);
    // The work name is gone after the rename, so the destructor has nothing to remove, even if the
    // folder's sync fails below.
    part_.clear();
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        const bool synced = ::fsync(folder) == 0;
        const int code = errno;
        ::close(folder);
        if (!synced)
            throw NameNotSynced(target_, code);
    }
}

WrittenFile PartFile::written() { return {QFileInfo(target_).fileName(), size_, sum_.result().toHex(), rows_}; }

}  // namespace maintenance
