// The shared database procedures every screen uses, over the program's
// database file shell::DatabasePath().
//
//   db::Database database;
//   db::Recordset rs;
//   shell::OpenDataQuery(database, rs, "SELECT * FROM GYOS_MST WHERE GYOSCD = ?", 1, {code});
//   if (!rs.Eof()) name = db::NzText(rs["GYOSNM"]);
//
// Writers: ScopedTransaction tx; ExecuteSql(...DELETE...); OpenDataQuery(..., 3);
// AddNew/Update per row; tx.Commit(). A throw before Commit rolls it all back.
#pragma once

#include "platform/db/db.h"

#include <QString>

#include <functional>

namespace shell {

using db::NzText;
using db::NzValue;

// Opens the database into `database`, then for mode 1, 2 or 3 a recordset on
// the SQL text into `rs`. Any other mode opens the database only and leaves
// `rs` as it was. On failure db::Error is raised and nothing is left open.
void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                   const db::Params& params = {});
// The same with the values written in place ({code}): no list is built.
void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                   std::initializer_list<QVariant> params);

// Opens the program's database for the statements of one check or save,
// each prepared once on it. On failure db::Error is raised.
db::Database OpenDatabase();

// Opens the database, runs one statement and closes the database again,
// whether it succeeded or not. Any failure raises db::Error; a failed
// statement changes nothing. Returns the number of rows changed.
int ExecuteSql(db::Database& database, const QString& sql, const db::Params& params = {});
int ExecuteSql(const QString& sql, const db::Params& params = {});

// Runs one user action's database work (a save with its checks, a read, a
// lookup). When its transaction met a file that another computer's
// compaction had replaced, before anything was written, the database is
// opened again and the whole work runs once more on the new file, its lock
// wait counting on from the first run's: the user only waited. A failure
// of the second run, or of a run that had committed something, is raised;
// so is one inside a transaction still pending around the work.
void RunOnCurrentFile(const std::function<void()>& work);

// What a closed preview, a printed document or a finished export held,
// given back: the pages of the files' caches and the heap's free memory,
// so the next long report or export starts where a fresh program does.
void GiveBackMemory();

// The transaction of the default workspace.
void BeginTrans();
void CommitTrans();
void Rollback();

// A transaction of the default workspace that commits only when told and
// rolls back when it goes out of scope otherwise (a throw, an early return).
// Every save of more than one statement runs inside one.
class ScopedTransaction {
public:
    ScopedTransaction() { BeginTrans(); }
    ~ScopedTransaction()
    {
        if (!done_)
            Rollback();
    }
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    void Commit()
    {
        CommitTrans();
        done_ = true;
    }
    // Rolls back now, before the end of the scope (an error box shown
    // between the failure and the rollback).
    void Rollback()
    {
        if (!done_) {
            done_ = true;
            shell::Rollback();
        }
    }

private:
    bool done_ = false;
};

// Compacts folder + DatabaseFileName in place (through folder + "WORK.Mdb").
// Returns false with the error text when it did not work; the database is
// then as it was, and the text says so unless the new file had taken its
// name. The caller shows the "エラー" box.
bool OptimizeDatabase(const QString& folder, QString* error = nullptr);

// Why a compaction or a whole-file restore failed before the new file took
// the database's place: the error in the user's words, the work copy
// beside the database (the program's own affair) named by its folder.
QString WorkCopyErrorText(const db::CompactResult& r, const QString& work);

// The byte limit of a TEXT(n) column of the program's database, for the box
// or grid cell that stores into it: n, or 0 (no limit) for a column without
// one. The schema says it once; screens never repeat the number.
int TextLimit(const QString& table, const QString& column);

}  // namespace shell
