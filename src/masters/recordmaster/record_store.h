// The database work of the record masters, without a window: read one row
// by its code, replace it and delete it (the name of a code is the master
// catalogue's, shell::MasterName). Table and column names come from the
// screens' own tables; codes and values always reach SQL as bound values.
// Errors raise db::Error.
#pragma once

#include "platform/db/db.h"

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

// Deletes every row of the key and appends the given row, in one transaction
// of the default workspace: when the append fails, the transaction is rolled
// back, so the stored row is kept, and the error is raised.
// Columns named in `kept` are not the screen's: they take the values the
// replaced row held (Null when there was none), read inside the same
// transaction.
void ReplaceRecord(const QString& table, const QString& keyColumn, const QVariant& key, const RecordValues& values,
                   const QStringList& kept = {});

// Deletes every row of the key; returns how many went.
int DeleteRecord(const QString& table, const QString& keyColumn, const QVariant& key);

}  // namespace masters
