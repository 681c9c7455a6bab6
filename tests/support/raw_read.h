// A data file read back, or written as another program (an earlier build)
// left it, with a connection of its own, outside the data layer.
#pragma once

#include <QByteArray>
#include <QString>

namespace testing_support {

// The first value of every row the query returns, as text ("<null>" for
// Null), joined by '|'; the engine's error where the query cannot run.
QString rawValues(const QString& databasePath, const QByteArray& sql);

// Runs the statements as they stand, the bytes of their texts stored as
// given; the engine's error, or empty.
QString rawExecute(const QString& databasePath, const QByteArray& sql);

// Overwrites the first page of the table's rows (its root) on disk, as a
// failing disk leaves it: the file is damaged there. False when it could
// not be written.
bool damageTable(const QString& databasePath, const QByteArray& table);

}  // namespace testing_support
