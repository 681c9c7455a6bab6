// The check of a file's rows against its table's unique indexes.
#include "export/maintenance/row_check.h"

#include <cmath>

namespace maintenance {

namespace {

// A key's value as the index compares it; false when a part is Null (never
// equal to anything, so never a duplicate).
bool keyText(const UniqueKey& key, const std::vector<int>& slotOf, const QVariantList& row, QString* out)
{
    // Each part gets a type letter in front and the character 0x1F behind, so neighbouring parts
    // cannot run together: "ab", "c" and "a", "bc" give different keys. The clearing matters
    // because remember() passes the same buffer for each index and row.
    out->clear();
    for (size_t i = 0; i < key.columns.size(); ++i) {
        const int slot = slotOf[size_t(key.columns[i])];
        // A key column that has no slot in the row leaves the key uncompared, as a Null does.
        if (slot < 0)
            return false;
        const QVariant& v = row[slot];
        switch (db::typeOf(v)) {
        case QMetaType::UnknownType: return false;
        case QMetaType::Int:
        case QMetaType::LongLong: *out += QStringLiteral("i%1").arg(v.toLongLong()); break;
        case QMetaType::Double: {
            const double x = v.toDouble();
            // A whole double takes the integer's form, so 3.0 and 3 both become "i3" and count as
            // equal, while 2.5 becomes "d2.5". The bound lies below 2^53 (about 9.007e15), up to
            // which a double holds whole numbers exactly. Seventeen digits keep different doubles
            // apart.
            if (x == std::trunc(x) && std::fabs(x) < 9.0e15)
                *out += QStringLiteral("i%1").arg(qint64(x));
            else
                *out += QStringLiteral("d") + QString::number(x, 'g', 17);
            break;
        }
        // Dates share the letter of texts: 2024/05/01 becomes "t2024-05-01", the same as that text
        // would.
        case QMetaType::QDate: *out += QStringLiteral("t") + v.toDate().toString(Qt::ISODate); break;
        default: {
            QString s = v.toString();
            // Only a to z are raised, as SQLite's NOCASE folds ASCII letters alone: "abc" and
            // "ABC" meet, full-width letters do not.
            if (key.noCase[i])
                for (QChar& c : s)
                    if (c >= u'a' && c <= u'z')
                        c = QChar(c.unicode() - 32);
            *out += QStringLiteral("t") + s;
        }
        }
        *out += QChar(0x1F);
    }
    return true;
}

// Uses the slots unchecked, so it may be called only once keyText() has returned true for the same
// key and row.
QString keyValues(const UniqueKey& key, const std::vector<int>& slotOf, const QVariantList& row)
{
    QStringList parts;
    for (int column : key.columns) {
        const QVariant& v = row[slotOf[size_t(column)]];
        parts << (db::typeOf(v) == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy/MM/dd")) : v.toString());
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Collects the names of the unique indexes first, then reads the key columns of each in index
// order. An index with a part that is not a column of the table is left out whole.
std::vector<UniqueKey> uniqueKeys(db::Database& database, const db::TableInfo& table)
{
    std::vector<UniqueKey> keys;
    QStringList names;
    {
        db::Recordset rs(database, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"),
                         db::ReadOnly, {table.name});
        for (; !rs.Eof(); rs.MoveNext())
            names << rs.value(u"name").toString();
    }
    for (const QString& name : names) {
        UniqueKey key;
        key.name = name;
        bool usable = true;
        db::Recordset rs(database,
                         QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                         db::ReadOnly, {name});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant field = rs.value(u"name");
            const int column = field.isNull() ? -1 : table.indexOf(field.toString());
            if (column < 0)
                usable = false;  // an expression: not compared here
            // Pushed even when it is -1, so that columns and noCase stay in step.
            key.columns.push_back(column);
            key.noCase.push_back(rs.value(u"coll").toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive)
                                 == 0);
        }
        if (usable && !key.columns.empty())
            keys.push_back(std::move(key));
    }
    return keys;
}

RowCheck::RowCheck(db::Database& database, const TableData& t) : t_(t)
{
    for (UniqueKey& k : uniqueKeys(database, *t.info))
        seen_.push_back({std::move(k), {}});
}

// A duplicate is held back until eachRow is through the block, so a fault that eachRow reports,
// even from a later row, is told instead. seen_ and duplicate_ last between calls: a key repeated
// in a later block is found too, and no later call succeeds after a duplicate.
bool RowCheck::take(CsvRecords& records, QString* problem, BareValue* bare)
{
    const bool read = eachRow(
        t_, records,
        [&](const QVariantList& row, int line) {
            ++rows_;
            if (duplicate_.isEmpty())
                remember(row, line);
        },
        problem, bare);
    if (!read)
        return false;
    if (!duplicate_.isEmpty()) {
        *problem = duplicate_;
        return false;
    }
    return true;
}

void RowCheck::remember(const QVariantList& row, int line)
{
    for (Seen& s : seen_) {
        if (!keyText(s.key, t_.slotOfColumn, row, &key_))
            continue;
        const auto it = s.lines.constFind(key_);
        if (it == s.lines.cend()) {
            s.lines.insert(key_, line);
            continue;
        }
        QStringList names;
        for (int c : s.key.columns)
            names << t_.info->columns[size_t(c)].name;
        // Names and values go in through one arg() call, so a value that holds "%4" is not taken
        // for a placeholder.
        duplicate_ = QStringLiteral("%1 行目と %2 行目: 重ねて登録できない項目 (%3) の値が同じです: %4")
                         .arg(it.value())
                         .arg(line)
                         .arg(names.join(QStringLiteral(", ")), keyValues(s.key, t_.slotOfColumn, row));
        return;
    }
}

}  // namespace maintenance
