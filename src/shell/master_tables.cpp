// The catalogue's on-file question.
#include "shell/master_tables.h"

#include "platform/db/db.h"

#include <cstring>
#include <deque>

namespace shell {

namespace {

struct OnFileText {
    const char* table;
    const char* code;
    QString sql;
};

// The text of a master's question, made the first time it is asked and kept
// for the run: the connection finds a text it has seen by its address.
const QString& onFileText(const MasterTable& master)
{
    static std::deque<OnFileText> texts;  // its elements never move
    for (const OnFileText& t : texts)
        if (std::strcmp(t.table, master.table) == 0 && std::strcmp(t.code, master.code) == 0)
            return t.sql;
    return texts
        .emplace_back(
            OnFileText{master.table, master.code,
                       QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(master.tableName(), master.codeColumn())})
        .sql;
}

}  // namespace

bool OnFile(db::Database& database, const MasterTable& master, const QVariant& code)
{
    db::Recordset rs(database, onFileText(master), db::ReadOnly, {code});
    return !rs.Eof();
}

}  // namespace shell
