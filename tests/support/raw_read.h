// A data file read back with a connection of its own, outside the data layer.
#pragma once

#include <QByteArray>
#include <QString>

namespace testing_support {

// The first value of every row the query returns, as text ("<null>" for
// Null), joined by '|'; the engine's error where the query cannot run.
QString rawValues(const QString& databasePath, const QByteArray& sql);

}  // namespace testing_support
