// What the table backup and the restore both read: a table's label and the
// record of a folder. Their own: no other folder includes it.
#pragma once

#include "export/maintenance/backup_record.h"

#include <QList>
#include <QString>

namespace maintenance {

// The table's label in the grid; a table not in the list, its name.
QString labelOf(const QString& table);
// A field of the tables as the screens caption it, followed by its name
// ("締日（SIMEBI）" for KKYA_MST.SIMEBI); a field not captioned, its name.
QString fieldCaption(const QString& table, const QString& field);

// The folder's record as it stands; none when there is none. One that is
// there but cannot be read whole gives none, and *unreadable says why.
QList<BackupRun> readRecord(const QString& folder, QString* unreadable = nullptr);

}  // namespace maintenance
