// The indexes this version of the program keeps on the database, and the
// start-up step that gives an office's database the ones it lacks.
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace shell {

// The text of data/40_indexes.sql, as the fresh database was written from it.
extern const char* const kIndexesSql;

// Brings the program's database up to kIndexesSql (db::upgradeIndexes),
// with the progress window up while it works, only while no other program
// has the data folder open (shell::FolderAlone). A database that cannot
// take it now is left as it is, and tried again at the next start.
db::IndexUpgrade UpgradeIndexes();

}  // namespace shell
