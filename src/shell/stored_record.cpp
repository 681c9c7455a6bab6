/*
 * Reads a record into one fingerprint per column and compares two such readings field by field.
 * RequireFieldsUnchanged first settles whether the record itself appeared or vanished, then
 * narrows the screen's changes to those whose stored field moved, and refuses the save if one
 * remains.
 */
#include "shell/stored_record.h"

#include "shell/others_changes.h"

namespace shell {

// The table and condition go into the SQL as text, so they must come from the program; values
// belong in params.
StoredFields StoredFields::Read(db::Database& database, const QString& table, const QString& where,
                                const db::Params& params)
{
    StoredFields fields;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where);
    // Each column gets its own map entry to collect its print. Addresses of std::map elements stay
    // valid as others are inserted, so the returned pointers hold throughout the read.
    RowsPrint::addColumns(database, sql, params,
                          [&](const QString& column) { return &fields.columns_[column.toUpper()]; });
    // Each column's print holds a value of every row.
    fields.rows_ = fields.columns_.empty() ? 0 : fields.columns_.begin()->second.rows();
    return fields;
}

// A column missing on one side counts as an empty print, so it equals one missing on both sides.
bool StoredFields::sameField(const StoredFields& other, const QString& column) const
{
    const QString name = column.toUpper();
    const auto a = columns_.find(name);
    const auto b = other.columns_.find(name);
    const RowsPrint none;
    return (a != columns_.end() ? a->second : none) == (b != other.columns_.end() ? b->second : none);
}

// A column that other lacks is erased here too, so sameField finds the two alike afterwards.
void StoredFields::takeFields(const StoredFields& other, const QStringList& columns)
{
    for (const QString& column : columns) {
        const QString name = column.toUpper();
        if (const auto it = other.columns_.find(name); it != other.columns_.end())
            columns_[name] = it->second;
        else
            columns_.erase(name);
    }
}

FieldChanges ChangedOnBoth(const StoredFields& now, const StoredFields& loaded, const FieldChanges& changes)
{
    FieldChanges both;
    for (const FieldChange& change : changes)
        if (!now.sameField(loaded, change.column))
            both.push_back(change);
    return both;
}

void RequireFieldsUnchanged(const StoredFields& now, const StoredFields& loaded, const FieldChanges& changes,
                            const QString& record)
{
    // Added and Deleted end here, before the column comparison, which would otherwise report them
    // as changes to single fields.
    switch (MeetingOf(loaded, now)) {
    case Meeting::Added: throw ChangedElsewhere::Added(record);
    case Meeting::Deleted: throw ChangedElsewhere::Deleted(record);
    case Meeting::Changed: break;
    }
    const FieldChanges both = ChangedOnBoth(now, loaded, changes);
    if (both.empty())
        return;
    QStringList captions;
    for (const FieldChange& change : both)
        if (!change.caption.isEmpty())
            captions << QStringLiteral("「%1」").arg(change.caption);
    // Captions follow the record's name, as in 業者№ 5の「電話番号」; when no conflicting field has one,
    // the record alone is named.
    throw ChangedElsewhere(captions.isEmpty() ? record
                                              : QStringLiteral("%1の%2").arg(record, captions.join(QString())));
}

}  // namespace shell
