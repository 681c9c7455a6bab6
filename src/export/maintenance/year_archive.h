// The archive and deletion of an old fiscal year: the year's projects and
// every row booked to them are copied into a new database SV<yyyy>_<n>.Mdb in
// the data folder as of one moment; under the main database's write lock
// the rows are found still as copied (else copied again there), the copy is
// proven, and only then are the rows deleted; then the database is
// compacted. A pause before the deletion and one before the compaction let
// the other computers' waiting saves in: each stretch is one a save waits out.
// A compaction a killed run left unfinished (its WORK.Mdb, or the pages its
// deletion freed) is finished by the next run before anything else.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <span>

namespace maintenance {

struct ArchiveStep {
    const char* table;
    const char16_t* status;  // the status line while the step runs
};
// The seven tables in the order of the run; the project master last.
std::span<const ArchiveStep> archiveSteps();

// A step's statements on its table: the rows it copies, their count, their
// deletion; the year is their one parameter.
QString archiveReadSql(const QString& table);
QString archiveCountSql(const QString& table);
QString archiveDeleteSql(const QString& table);

// The first free archive name of the year in the folder (n from 0 to 9),
// or "" when all ten are taken.
QString freeArchiveName(const QString& folder, int year);

enum class ArchiveOutcome {
    Done,             // archived, deleted and compacted
    NoProjects,       // the year has no projects: nothing written
    NoFreeName,       // all ten archive names exist: nothing written (archivePath: an
                      // archive of the year a killed run left unnamed, if any)
    AlreadyArchived,  // no projects: a killed run had archived and deleted them
                      // into archivePath, which now has its name
    Failed,           // nothing deleted, no archive left (also: a killed run's
                      // compaction could not be finished)
    NotCompacted,     // archived and deleted, but the compaction failed
};

struct ArchiveResult {
    ArchiveOutcome outcome = ArchiveOutcome::Failed;
    QString archivePath;
    QString error;  // what failed (Failed, NotCompacted)
};

// Reports the run's progress: the bar's value and the status line.
using ArchiveProgress = std::function<void(int percent, const QString& status)>;

// A database holding more free pages than this is compacted before a run
// looks at its year.
inline constexpr qint64 kCompactFreePages = 256;

// Archives and deletes the fiscal year `year` (KOJI_MST.NENDO) of the
// program's database, archiving into its data folder.
ArchiveResult ArchiveYear(int year, const ArchiveProgress& progress = {});

}  // namespace maintenance
