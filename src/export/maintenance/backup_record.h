// The record a table backup keeps in the folder of its files,
// "TAKUCHO_BACKUP.TXT": what each run wrote there (file, size, checksum) and
// whether it got through all its renames. Every file is written whole
// before the first rename, but a run killed among the renames leaves some
// files new and the others as an earlier run wrote them; the restore tells
// such a set by the record and refuses it. A finished run's files stay in
// the record until a later run that writes them again finishes, so that the
// files a killed run never replaced are still known as that earlier run's.
// The record is code page 932 with CR LF, one line a run or a file, and
// after a file the rows it holds:
//   run unfinished 2025-01-31T17:05:09
//   file 10523 3f786850e387550fdab836ed7e6dc881de23001b SEIK_HYO.CSV
//   rows 96
// A record written before the rows were kept has no "rows" lines, and an
// older program passes over them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace maintenance {

extern const QString kBackupRecordName;

struct WrittenFile {
    QString name;  // in the record's folder
    qint64 size = 0;
    QByteArray sum;    // fileSum of its bytes
    qint64 rows = -1;  // its data lines; -1 when the record does not say
};

struct BackupRun {
    bool finished = false;
    QDateTime started;
    QList<WrittenFile> files;
};

// The checksum the record keeps: SHA-1, in hex.
QByteArray fileSum(const QByteArray& bytes);

QByteArray recordText(const QList<BackupRun>& runs);
// The runs of a record, also one an editor saved again (any line end, UTF-8
// or UTF-16 with its mark). A line that does not read is left out and
// clears *whole, as a record of no run does.
QList<BackupRun> parseRecord(const QByteArray& text, bool* whole = nullptr);

// The record once `run` is added: every earlier run stays as it was, a
// finished one's sums too, until a run that writes its files again finishes.
QList<BackupRun> withRun(const QList<BackupRun>& earlier, const BackupRun& run);
// The record once its last run got through all its renames: that run marked
// finished, and the earlier runs without the files it wrote (a run left
// with none goes).
QList<BackupRun> withLastFinished(const QList<BackupRun>& runs);

// A ticked file of the restore: its name in the folder and its bytes
// (null when it could not be read).
struct TickedFile {
    QString name;
    QByteArray bytes;
    QByteArray sum;  // fileSum of the bytes when already known, else empty
};
// A set that holds some of an unfinished run's files and, in place of
// others of them, files that run did not write. A file whose bytes are a
// finished run's counts as that run's, also where the unfinished one meant
// the same bytes; and an unfinished run all of whose ticked files hold its
// bytes is whole in the set (killed after its last changed file, or with
// files of unchanged tables renamed with the same bytes). A set whose every
// file belongs to finished or whole runs is no mix.
struct MixedSet {
    BackupRun run;
    QStringList written, notWritten;
    QStringList either;  // the run's bytes, and those of a run the set may hold
};
QList<MixedSet> mixedSets(const QList<BackupRun>& runs, const QList<TickedFile>& ticked);

// The rows the backup wrote into a file that now holds fewer (a spreadsheet
// saves no more lines than its sheet has): a file whose bytes are a run's
// is as that run wrote it; any other is held to the latest run that wrote
// its name and kept its count. -1 when there is nothing to hold it to or it
// holds as many rows or more.
qint64 rowsWritten(const QList<BackupRun>& runs, const TickedFile& file, qint64 rowsNow);

}  // namespace maintenance
