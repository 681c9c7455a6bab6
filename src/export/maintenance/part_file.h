// The files the table backup writes (a table's file, the folder's record):
// each under a work file's name beside its target, renamed over it only
// when told; and how such a file fails. The backup's own: no other folder
// includes it.
#pragma once

#include "export/maintenance/backup_record.h"
#include "platform/text/csv_writer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace maintenance {

// The failure of a file the backup writes, told as every written file's
// is; the system's code kept for the boxes that word it themselves.
class PartFailure : public text::FileError {
public:
    PartFailure(const QString& path, int code)
        : FileError(path, reasonOf(qt_error_string(code)), qt_error_string(code)), code_(code)
    {}
    int code() const { return code_; }

private:
    int code_;
};

// A file that took its name in a folder whose new entry the disk did not
// confirm.
class NameNotSynced : public PartFailure {
public:
    using PartFailure::PartFailure;
};

// Raises PartFailure for the path, with the system's code of the moment.
[[noreturn]] void fileFailed(const QString& path);

// A table file written under a name of its own beside its target
// (workfile), renamed over the target only when told. It keeps the size and
// checksum of what it wrote, for the backup's record.
class PartFile {
public:
    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void write(const QByteArray& bytes);
    // On disk, closed, waiting for the rename.
    void finish();
    // The file takes its name, and the folder's new entry goes to disk: a
    // name the disk did not confirm may be gone after a power cut, and is
    // told as a failed sync is (NameNotSynced).
    void commit();
    const QString& target() const { return target_; }
    // The data lines written, for the record.
    void setRows(qint64 rows) { rows_ = rows; }
    WrittenFile written();

private:
    QString target_;
    QString part_;
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 rows_ = -1;
    QCryptographicHash sum_{QCryptographicHash::Sha1};
};

}  // namespace maintenance
