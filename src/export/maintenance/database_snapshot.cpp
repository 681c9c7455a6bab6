// The database copy a backup reads, in the temporary folder.
#include "export/maintenance/database_snapshot.h"

#include "export/maintenance/part_file.h"
#include "platform/db/db.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>
#include <cerrno>

namespace maintenance {

// Makes a copy of the source database in the temporary folder for a backup to read, and takes it
// away afterwards. The constructor clears leftovers, reserves a name through workfile::create and
// lets db::snapshotCopy fill that file. path_ holds the name from then on, and remove() works from
// it. Too little room gets a text of its own, whichever of the two steps runs into it.
DatabaseSnapshot::DatabaseSnapshot(const QString& source)
{
    const QString folder = QDir::tempPath();
    workfile::removeLeftovers(folder);
    const int fd = workfile::create(QDir(folder).filePath(QFileInfo(source).fileName()), 0600, &path_);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT)
            throw db::Error(tempFolderFull(source, text::systemErrorDetail(qt_error_string(error))));
        fileFailed(QDir(folder).filePath(QFileInfo(source).fileName()));
    }
    ::close(fd);
    try {
        db::snapshotCopy(source, path_);
    } catch (const db::Error& e) {
        // No destructor runs for an object whose constructor throws, so the copy must go here,
        // before the error travels on.
        remove();
        // The engine's sentence is English; its code is the detail.
        if (e.diskFull())
            throw db::Error(tempFolderFull(source, e.engineCode() != 0 ? QStringLiteral("データベースのエラー番号 %1")
                                                                              .arg(e.engineCode())
                                                                        : e.text()));
        throw;
    } catch (...) {
        remove();
        throw;
    }
}

QString DatabaseSnapshot::tempFolderFull(const QString& source, const QString& detail)
{
    // The size is counted in steps of 1024 with one decimal: 157286400 bytes are told as 150.0 MB.
    return QStringLiteral("一時フォルダ %1 の空きが足りないため、バックアップできませんでした。\n"
                          "バックアップは、データベースの写しを一時フォルダに作ってから書き出します。"
                          "一時フォルダのディスクに、データベースの大きさ（%2）の空きを作ってから、"
                          "もう一度実行してください。\n\n"
                          "どのファイルも書き換えていません。\n\n（詳細: %3）")
        .arg(QDir::toNativeSeparators(QDir::tempPath()),
             QLocale(QLocale::Japanese)
                 .formattedDataSize(QFileInfo(source).size(), 1, QLocale::DataSizeTraditionalFormat),
             detail);
}

void DatabaseSnapshot::remove()
{
    db::Workspace::Default().ReleaseFile(path_);
    QFile::remove(path_);
    // SQLite names its rollback journal after the database file. Where there is none,
    // QFile::remove just returns false.
    QFile::remove(path_ + QStringLiteral("-journal"));
}

}  // namespace maintenance
