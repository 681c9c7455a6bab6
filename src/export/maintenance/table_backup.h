// The table backup and restore as CSV files: the fixed list of tables, the
// backup of the ticked ones (one page copy of the database, read from there;
// each file written under a work file's name and checked on its way as the
// restore will read it, renamed once all are complete, the run written in
// the folder's record before the first rename and marked finished after
// the last) and the restore (every file read and
// checked first, and the set against the record; then all ticked tables
// replaced in one transaction, or none). Both remove what a killed backup
// left in their folders.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <span>

namespace maintenance {

struct BackupTable {
    const char16_t* label;  // the grid's DATA column
    const char* table;
    const char* fileName;    // the default CSV file
    const char* sortFields;  // the order the rows are written in
};

// The 22 tables, always in this order.
std::span<const BackupTable> backupTables();
// Tables a database must hold to be one of this program's.
QStringList programTables();

// One ticked table and the file it goes to or comes from.
struct TableFile {
    QString table;
    QString path;      // the folder box's text and the grid's file name
    QString fileName;  // as the grid shows it, for the messages
    QString sortFields;
};

// A question before anything is replaced, naming each table, line and
// field it is about; true goes on. The backup asks once every file is
// written and before any takes its name, when it wrote a value otherwise
// than stored or the restore would refuse some of them; the restore asks
// before it takes files another program saved, or goes on without a
// record it cannot read.
using KeepGoing = std::function<bool(const QString& question)>;

// A backup reads each table whole in its file's order; a restore empties
// each table before it writes the file's rows.
QString backupReadSql(const QString& table, const QString& sortFields);
QString restoreClearSql(const QString& table);

struct BackupResult {
    bool ok = false;
    QString error;     // for the "エラー" box
    QString question;  // what was asked (or, without keepGoing, would have been)
    QString notice;    // told once a backup is done: the values written otherwise than stored
};
// Writes every file or, on a failure before the renames or a No to the
// question, leaves every earlier file as it was (and no work file behind).
// A value the restore could not take back as stored is written in a form it
// takes (a number field's text as the number a clerk would have typed, else
// 0; a character code page 932 lacks as "?"), and asked about first.
// Without keepGoing the answer is No.
BackupResult BackupTables(const QList<TableFile>& files, const KeepGoing& keepGoing = {});

// A file the restore refused, with the "…の内容エラー" box's title and text.
struct Refusal {
    QString title;
    QString text;
};
struct RestoreResult {
    bool ok = false;
    QList<Refusal> refusals;  // every refused file; nothing was restored
    QString error;            // a failure while writing; nothing was restored
    QString question;         // what was asked (or, without keepGoing, would have been)
};
// A file whose bytes are not code page 932 (a byte-order mark, UTF-8), whose
// header lacks a key field of its table, or that holds a value its field
// cannot (a whole number past its 16 or 32 bits) is refused. When every file
// is sound but one holds a text of a given length or a date without the
// quotes the backup writes (another program saved it: codes may have lost
// their leading zeros), or the folder's record is there but cannot be read
// (its checks cannot be made), keepGoing is asked before anything is
// replaced; without it the answer is No, and No keeps every table as it was.
RestoreResult RestoreTables(const QList<TableFile>& files, const KeepGoing& keepGoing = {});

}  // namespace maintenance
