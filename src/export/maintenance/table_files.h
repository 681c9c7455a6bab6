// What the table backup and the restore both read: a table's label and the
// record of a folder. Their own: no other folder includes it.
#pragma once

#include "export/maintenance/backup_record.h"

#include <QList>
#include <QString>

namespace maintenance {

// The table's label in the grid; a table not in the list, its name.
QString labelOf(const QString& table);

// The folder's record as it stands; none when it cannot be read.
QList<BackupRun> readRecord(const QString& folder);

}  // namespace maintenance
