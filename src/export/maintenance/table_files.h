// What the table backup and the restore both read: a table's label and the
// record of a folder. Their own: no other folder includes it.
#pragma once

#include "export/maintenance/backup_record.h"

#include <QList>
#include <QString>

namespace maintenance {

// The table's label in the grid; a table not in the list, its name.
QString labelOf(const QString& table);
// A number field of the tables as the screens caption it ("締日" for
// KKYA_MST.SIMEBI), followed by its name; a field not captioned, its name.
QString fieldCaption(const QString& table, const QString& field);

// The folder's record as it stands; none when it cannot be read.
QList<BackupRun> readRecord(const QString& folder);

}  // namespace maintenance
