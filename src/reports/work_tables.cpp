// The work tables' statements, as the build wrote them from the schema.
#include "reports/work_tables.h"

#include "platform/db/db.h"

namespace reports {

void EnsureWorkTable(db::Database& database, const QString& name)
{
    for (int i = 0; i < detail::kWorkTableCount; ++i) {
        const detail::WorkTableSql& t = detail::kWorkTables[i];
        if (name != QLatin1StringView(t.name))
            continue;
        database.Execute(QString::fromUtf8(t.create));
        // Several statements run as one text only without parameters.
        database.Execute(QString::fromUtf8(t.indexes));
        return;
    }
    throw db::Error(QStringLiteral("作業テーブル %1 の定義がありません。").arg(name));
}

}  // namespace reports
