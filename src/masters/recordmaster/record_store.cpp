// The record masters' reads and writes through the shared database procedures.
#include "masters/recordmaster/record_store.h"

#include "shell/database.h"

#include <algorithm>

namespace masters {

std::optional<QVariantMap> ReadRecord(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn),
                         db::ReadOnly, {key});
    // No row is an ordinary result, not an error. If several rows share the key, only the first
    // one returned is read, and the query sets no order.
    if (rs.Eof())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < rs.FieldCount(); ++i)
        row.insert(rs.FieldName(i), rs.value(i));
    return row;
}

LoadedRecord LoadRecord(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    LoadedRecord loaded;
    loaded.row = ReadRecord(table, keyColumn, key);
    // These fields are what SaveRecord and DeleteLoadedRecord take as `loaded`, so the screen must
    // hand them back as they were read.
    loaded.stored = shell::StoredFields::Read(database, table, QStringLiteral("%1 = ?").arg(keyColumn), {key});
    return loaded;
}

shell::StoredFields SaveRecord(const QString& table, const QString& keyColumn, const QVariant& key,
                               const shell::StoredFields& loaded, const RecordValues& values,
                               const shell::FieldChanges& changes, const QString& record, const QStringList& kept)
{
    // Only a stored record can be left alone here. A new one goes on even with no changes, since
    // its row still has to be added.
    if (loaded.exists() && changes.empty())
        return loaded;
    const QString match = QStringLiteral("%1 = ?").arg(keyColumn);
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // Runs inside the transaction and before the first write, so a refusal leaves the table as it
    // was.
    shell::RequireFieldsUnchanged(shell::StoredFields::Read(database, table, match, {key}), loaded, changes, record);
    if (!loaded.exists()) {
        db::Recordset rs(database, QStringLiteral("SELECT * FROM %1").arg(table), db::AppendOnly);
        rs.AddNew();
        for (const auto& [column, value] : values)
            rs.setValue(column, value);
        // Sets Null explicitly, but only where `values` does not name the column, so a given value
        // is not overwritten.
        for (const QString& column : kept)
            if (std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == column; }))
                rs.setValue(column, QVariant());
        rs.Update();
    } else {
        // The stored row, as the file holds it, goes to the end as an
        // appended row would; only the changed fields are written into it.
        const qint64 rowid = [&] {
            // The lowest rowid picks the row that survives. With rows 4 and 9 under one key, 9 is
            // deleted and 4 is kept.
            db::Recordset first(database, QStringLiteral("SELECT min(rowid) FROM %1 WHERE %2").arg(table, match),
                                db::ReadOnly, {key});
            return first.value(0).toLongLong();
        }();
        database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 AND rowid <> ?").arg(table, match),
                         {key, qlonglong(rowid)});
        // Moves the kept row to the end: if the highest rowid is 20, row 4 becomes 21.
        database.Execute(
            QStringLiteral("UPDATE %1 SET rowid = (SELECT max(rowid) + 1 FROM %1) WHERE rowid = ?").arg(table),
            {qlonglong(rowid)});
        // Found by key again, because the rowid has just changed. The earlier delete leaves this
        // one row to edit.
        db::Recordset rs(database, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, match), db::Dynaset, {key});
        rs.Edit();
        for (const shell::FieldChange& change : changes)
            rs.setValue(change.column, change.value);
        rs.Update();
    }
    // Read before the commit, so the result shows this save and not a later one by another
    // computer.
    const shell::StoredFields after = shell::StoredFields::Read(database, table, match, {key});
    database.Close();
    tx.Commit();
    return after;
}

int DeleteLoadedRecord(const QString& table, const QString& keyColumn, const QVariant& key,
                       const shell::StoredFields& loaded, const QString& record)
{
    const QString match = QStringLiteral("%1 = ?").arg(keyColumn);
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    const shell::StoredFields now = shell::StoredFields::Read(database, table, match, {key});
    // Leaves without a commit, as nothing has been written.
    if (!now.exists())
        return 0;
    // Compares the whole stored record, whereas SaveRecord also passes its changed fields to the
    // check.
    if (!(now == loaded))
        throw shell::ChangedElsewhere(record);
    // Deletes by key, so duplicates go too and the count can exceed 1.
    const int erased = database.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, match), {key});
    database.Close();
    tx.Commit();
    return erased;
}

}  // namespace masters
