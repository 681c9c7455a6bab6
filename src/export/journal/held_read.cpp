/*
 * Steps the rows of several statements into memory, with the account names if asked, under one
 * read snapshot that ends before the caller converts anything.
 */
#include "export/journal/held_read.h"

#include "platform/db/batches.h"
#include "shell/database.h"

namespace exports::journal {

// invariant L6 (docs/ARCHITECTURE.md)
void holdOneMoment(std::span<HeldStatement> statements, AccountNames* names)
{
    db::Database database = shell::OpenDatabase();
    {
        const db::ReadSnapshot snapshot(database);
        if (names)
            *names = AccountNames::read();
        for (HeldStatement& s : statements) {
            db::Database each;
            shell::OpenDataQuery(each, s.rows, s.sql, db::ReadOnly, s.params);
            // Must happen here, while both the snapshot and this statement's database are still in
            // scope.
            s.rows.HoldRows();
        }
    }
    database.Close();
    db::endBatch();
}

}  // namespace exports::journal
