// The record masters' reads and writes through the shared database procedures.
#include "masters/recordmaster/record_store.h"

#include "shell/database.h"

namespace masters {

std::optional<QVariantMap> ReadRecord(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn),
                         db::ReadOnly, {key});
    if (rs.Eof())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < rs.FieldCount(); ++i)
        row.insert(rs.FieldName(i), rs.value(i));
    return row;
}

void ReplaceRecord(const QString& table, const QString& keyColumn, const QVariant& key, const RecordValues& values,
                   const QStringList& kept)
{
    shell::ScopedTransaction tx;
    RecordValues row = values;
    if (!kept.isEmpty()) {
        const std::optional<QVariantMap> stored = ReadRecord(table, keyColumn, key);
        for (const QString& column : kept) {
            QVariant v;
            if (stored)
                for (auto it = stored->cbegin(); it != stored->cend(); ++it)
                    if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                        v = it.value();
            row.append({column, db::AsStored(v)});  // not shown, so written back as stored
        }
    }
    shell::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM %1").arg(table), db::AppendOnly);
    rs.AddNew();
    for (const auto& [column, value] : row)
        rs.setValue(column, value);
    rs.Update();
    rs.Close();
    database.Close();
    tx.Commit();
}

int DeleteRecord(const QString& table, const QString& keyColumn, const QVariant& key)
{
    return shell::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
}

}  // namespace masters
