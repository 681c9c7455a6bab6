// A table file's rows as its table takes them, as the restore reads a file
// and the backup checks the file it writes: the header matched to the
// table's columns, each record read into a row of values. The backup's and
// the restore's own: no other folder includes it.
#pragma once

#include "export/maintenance/table_backup.h"
#include "export/maintenance/table_csv.h"
#include "platform/db/db.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace maintenance {

// One ticked file, read and matched to its table.
struct TableData {
    TableFile file;
    QByteArray bytes;
    std::shared_ptr<const db::TableInfo> info;
    std::vector<int> insertColumns;  // table columns the file fills, in header order
    std::vector<int> slotOfField;    // per header field: its place in a row, -1 skipped
    std::vector<int> slotOfColumn;   // per table column: its place in a row, -1 not in the file
    std::vector<int> bitsOfSlot;     // per slot: the bits of a whole-number field, 0 for any other
    int payDay = -1;                 // the slot of HARAIBI where 0 is stored as 99
    QString insertSql;
};

// The bits a whole-number field of the table is held in: 16 or 32.
int wholeBits(const QString& table, const QString& field);

// Where the header's names go. False with *problem when the file has no
// header or too many names.
bool matchHeader(TableData& t, CsvRecords& records, QString* problem);

// The first value, not empty or blank, of a text of a given length or a
// date that stands without quotes: the backup quotes every one, another
// program (a spreadsheet's default save) does not.
struct BareValue {
    int line = 0;  // 0: none
    QString field;
    QString value;
};

// Reads every record left in `records` (the header read before) into a row
// of values (one per insert column) and hands it on. False with *problem at
// the first fault. `bare`, when given, gets the first value the backup
// would have quoted that stands without quotes.
bool eachRow(const TableData& t, CsvRecords& records, const std::function<void(const QVariantList&, int)>& take,
             QString* problem, BareValue* bare = nullptr);

}  // namespace maintenance
