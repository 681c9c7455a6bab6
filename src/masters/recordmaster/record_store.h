// The database work of the record masters, without a window: read one row
// by its code, replace it and delete it (the name of a code is the master
// catalogue's, shell::MasterName). Table and column names come from the
// screens' own tables; codes and values always reach SQL as bound values.
// Errors raise db::Error.
#pragma once

#include "platform/db/db.h"
#include "shell/stored_record.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace masters {

// Column values in the order they are written.
using RecordValues = QList<QPair<QString, QVariant>>;

// The first row whose key column equals the key, field by field name (as
// the table spells it); none when there is no such row.
std::optional<QVariantMap> ReadRecord(const QString& table, const QString& keyColumn, const QVariant& key);

// A key's record as a screen opens it: its first row, and its stored
// fields, read in one snapshot.
struct LoadedRecord {
    std::optional<QVariantMap> row;
    shell::StoredFields stored;
};
LoadedRecord LoadRecord(const QString& table, const QString& keyColumn, const QVariant& key);

// The save of a record the screen opened, in one transaction of the default
// workspace, refused (shell::ChangedElsewhere, nothing written) as
// shell::RequireFieldsUnchanged refuses it. A new record (none stored at the
// load) is appended as `values`, the `kept` columns it does not name Null. A stored one has
// every other row of its key deleted and is appended again as it is stored
// now, byte for byte, with only the changed fields replaced; with no change
// nothing is written. A failed write rolls everything back and raises
// db::Error. Returns the record's stored fields after the save.
shell::StoredFields SaveRecord(const QString& table, const QString& keyColumn, const QVariant& key,
                               const shell::StoredFields& loaded, const RecordValues& values,
                               const shell::FieldChanges& changes, const QString& record,
                               const QStringList& kept = {});

// Deletes every row of the key unless another computer changed the record
// since the load (shell::ChangedElsewhere naming `record`); a record already
// gone is no error. Returns how many rows went.
int DeleteLoadedRecord(const QString& table, const QString& keyColumn, const QVariant& key,
                       const shell::StoredFields& loaded, const QString& record);

}  // namespace masters
