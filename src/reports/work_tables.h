// The report work tables a run empties and refills. A database that lacks
// one (written before the report existed) gets it, with its indexes, from
// the same statements the fresh database is made of: the build copies them
// out of data/30_work.sql and data/40_indexes.sql.
#pragma once

#include <QString>

namespace db {
class Database;
}

namespace reports {

namespace detail {
struct WorkTableSql {
    const char* name;
    const char* create;   // CREATE TABLE IF NOT EXISTS …
    const char* indexes;  // CREATE INDEX IF NOT EXISTS …; one or more
};
extern const WorkTableSql kWorkTables[];
extern const int kWorkTableCount;
}  // namespace detail

// Creates the work table and its indexes where they are missing; an
// existing table is left as it is. An unknown name raises db::Error.
void EnsureWorkTable(db::Database& database, const QString& name);

}  // namespace reports
