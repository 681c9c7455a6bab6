// An export's read of one moment of the file: the rows of its statements
// and the account names, read in one read snapshot and held as the file
// stores them, the snapshot given up before anything is made of them, so
// that another computer's save waits only while the engine steps the rows.
//
//     HeldStatement lines{inspectionSql(), {year}};
//     AccountNames names;
//     holdOneMoment({&lines, 1}, &names);
//     for (db::Recordset& rs = lines.rows; !rs.Eof(); rs.MoveNext()) ...
#pragma once

#include "export/journal/account_names.h"
#include "platform/db/db.h"

#include <span>

namespace exports::journal {

struct HeldStatement {
    QString sql;
    db::Params params;
    db::Recordset rows;  // held: read without the file
};

// Reads the names (when asked) and steps every statement into its rows in
// one read snapshot; then lets the file go (db::endBatch). Raises db::Error,
// or as AccountNames::read.
void holdOneMoment(std::span<HeldStatement> statements, AccountNames* names);

}  // namespace exports::journal
