// The shared database procedures over the program's database file.
#include "shell/database.h"

#include "shell/shared.h"

namespace shell {

void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                   const db::Params& params)
{
    // Opened into locals first, so a failing recordset leaves nothing open.
    database.Close();
    db::Database opened = db::Database::Open(DatabasePath());
    if (mode == db::ReadOnly || mode == db::Dynaset || mode == db::AppendOnly) {
        db::Recordset made(opened, sql, mode, params);
        rs = std::move(made);
    }
    database = std::move(opened);
}

int ExecuteSql(db::Database& database, const QString& sql, const db::Params& params)
{
    database.Close();
    db::Database opened = db::Database::Open(DatabasePath());
    return opened.Execute(sql, params);
}

int ExecuteSql(const QString& sql, const db::Params& params)
{
    db::Database database;
    return ExecuteSql(database, sql, params);
}

void BeginTrans() { db::Workspace::Default().BeginTrans(); }
void CommitTrans() { db::Workspace::Default().CommitTrans(); }
void Rollback() { db::Workspace::Default().Rollback(); }

bool OptimizeDatabase(const QString& folder, QString* error)
{
    const db::CompactResult r = db::CompactDatabase(folder, shared().DatabaseFileName);
    if (error) *error = r.error;
    return r.ok;
}

}  // namespace shell
