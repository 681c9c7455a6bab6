// The shared database procedures every screen uses, over the program's
// database file shell::DatabasePath().
//
//   db::Database database;
//   db::Recordset rs;
//   shell::OpenDataQuery(database, rs, "SELECT * FROM GYOS_MST WHERE GYOSCD = ?", 1, {code});
//   if (!rs.Eof()) name = db::NzText(rs["GYOSNM"]);
//
// Writers: BeginTrans(); ExecuteSql(...DELETE...); OpenDataQuery(..., 3);
// AddNew/Update per row; CommitTrans(); on db::Error show it, then Rollback().
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace shell {

using db::NzText;
using db::NzValue;

// Opens the database into `database`, then for mode 1, 2 or 3 a recordset on
// the SQL text into `rs`. Any other mode opens the database only and leaves
// `rs` as it was. On failure db::Error is raised and nothing is left open.
void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                   const db::Params& params = {});

// Opens the database, runs one statement and closes the database again,
// whether it succeeded or not. Any failure raises db::Error; a failed
// statement changes nothing. Returns the number of rows changed.
int ExecuteSql(db::Database& database, const QString& sql, const db::Params& params = {});
int ExecuteSql(const QString& sql, const db::Params& params = {});

// The transaction of the default workspace.
void BeginTrans();
void CommitTrans();
void Rollback();

// Compacts folder + DatabaseFileName in place (through folder + "WORK.Mdb").
// Returns false with the error text when it did not work; the database is
// then as it was. The caller shows the "エラー" box.
bool OptimizeDatabase(const QString& folder, QString* error = nullptr);

}  // namespace shell
