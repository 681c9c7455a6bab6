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
    QString text;
    QString sql;  // the text as static data, as a literal is
};

// The text of a master's question, made the first time it is asked and kept
// for the run. Handed out as static data, it is found again by its address
// (a literal's path through the connection's cache), never by hashing it.
const QString& onFileText(const MasterTable& master)
{
    static std::deque<OnFileText> texts;  // its elements never move
    const auto same = [](const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; };
    for (const OnFileText& t : texts)
        if (same(t.table, master.table) && same(t.code, master.code))
            return t.sql;
    OnFileText& t = texts.emplace_back(
        OnFileText{master.table,
                   master.code,
                   QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(master.tableName(), master.codeColumn()),
                   {}});
    t.sql = QString::fromRawData(t.text.constData(), t.text.size());
    return t.sql;
}

}  // namespace

bool OnFile(db::Database& database, const MasterTable& master, const QVariant& code)
{
    return database.HasRow(onFileText(master), code);
}

}  // namespace shell
