// The restore's check of a file's rows, which the backup runs over the rows
// it writes, and the unique indexes it checks them against. The backup's
// and the restore's own: no other folder includes it.
#pragma once

#include "export/maintenance/table_rows.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <vector>

namespace maintenance {

// A unique index of the table: the columns it keys, and whether texts
// compare without regard to case.
struct UniqueKey {
    QString name;
    std::vector<int> columns;
    std::vector<char> noCase;
};

std::vector<UniqueKey> uniqueKeys(db::Database& database, const db::TableInfo& table);

// The restore's check of a file's rows, fed in order: every value as its
// column takes it, and the keys that may not repeat. The backup feeds it
// the records it writes, so that a set its restore would refuse is told
// before the earlier files are replaced.
class RowCheck {
public:
    RowCheck(db::Database& database, const TableData& t);
    // The records left in `records`; false with *problem at the first fault.
    bool take(CsvRecords& records, QString* problem, BareValue* bare = nullptr);
    // The rows taken so far.
    qint64 rows() const { return rows_; }

private:
    struct Seen {
        UniqueKey key;
        QHash<QString, int> lines;
    };
    void remember(const QVariantList& row, int line);
    const TableData& t_;
    std::vector<Seen> seen_;
    QString key_, duplicate_;
    qint64 rows_ = 0;
};

}  // namespace maintenance
