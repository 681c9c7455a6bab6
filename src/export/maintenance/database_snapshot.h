// The copy of the database a table backup reads from. The backup's own: no
// other folder includes it.
#pragma once

#include <QString>

namespace maintenance {

// The database as of one moment, copied into the temporary folder and read
// from there: another computer's save waits only while the pages are
// copied, not while the files are written.
class DatabaseSnapshot {
public:
    explicit DatabaseSnapshot(const QString& source);
    ~DatabaseSnapshot() { remove(); }
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;
    const QString& path() const { return path_; }

private:
    // The copy needs as much room as the database takes: the box names the
    // folder and the size, since the backup folder itself may have room.
    static QString tempFolderFull(const QString& source, const QString& detail);
    void remove();
    QString path_;
};

}  // namespace maintenance
