// The fingerprint of a set of stored rows. A query's rows are read straight
// from the engine: a save compares a slip's few hundred lines twice, and a
// value made of each column would cost more than the reading.
#include "platform/db/connection.h"

#include <QDate>
#include <QHashFunctions>

#include <cstring>

namespace db {

namespace {

// A 64-bit hash of each row, summed over the rows: the sum does not depend
// on the order the rows come in, and another set of rows meets the same sum
// (and count) about once in 2^64.
constexpr size_t kSeed = 0x9E3779B97F4A7C15ull;

template <class T>
void put(std::string& row, char kind, const T& value)
{
    row.push_back(kind);
    row.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A value's kind and bytes: the integer 5, the amount 5.0 and the text "5"
// are three values.
void putBytes(std::string& row, char kind, const void* bytes, qint64 size)
{
    put(row, kind, size);
    row.append(static_cast<const char*>(bytes), size_t(size));
}

void putText(std::string& row, const QByteArray& utf8) { putBytes(row, 'T', utf8.constData(), utf8.size()); }

}  // namespace

void RowsPrint::add(const std::string& row)
{
    ++rows_;
    sum_ += qHashBits(row.data(), row.size(), kSeed);
}

void RowsPrint::addRows(Database& database, const QString& sql, const Params& params, int part)
{
    Connection& c = database.connection();
    c.checkTransaction();
    c.holdSnapshot();
    Statement st = c.prepare(sql);
    if (st.writes())
        throw Error(QStringLiteral("読み取りでない SQL の行は数えられません: %1").arg(sql));
    st.bind(params);
    sqlite3_stmt* s = st.get();
    std::string row;
    while (st.step() == SQLITE_ROW) {
        row.clear();
        put(row, 'P', part);
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(s, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: row.push_back('N'); break;
            case SQLITE_INTEGER: put(row, 'I', qint64(sqlite3_value_int64(v))); break;
            case SQLITE_FLOAT: put(row, 'F', sqlite3_value_double(v)); break;
            case SQLITE_BLOB: putBytes(row, 'B', sqlite3_value_blob(v), sqlite3_value_bytes(v)); break;
            default: putBytes(row, 'T', sqlite3_value_text(v), sqlite3_value_bytes(v)); break;
            }
        }
        add(row);
    }
}

void RowsPrint::addRow(const Recordset& rs, int part)
{
    std::string row;
    put(row, 'P', part);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QVariant v = StoredValueOf(rs.value(i));
        switch (v.typeId()) {
        case QMetaType::UnknownType: row.push_back('N'); break;
        case QMetaType::Int:
        case QMetaType::LongLong: put(row, 'I', qint64(v.toLongLong())); break;
        case QMetaType::Double: put(row, 'F', v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            putBytes(row, 'B', b.constData(), b.size());
            break;
        }
        // A date column's ISO text, read as a date.
        case QMetaType::QDate: putText(row, v.toDate().toString(Qt::ISODate).toUtf8()); break;
        default: putText(row, v.toString().toUtf8()); break;
        }
    }
    add(row);
}

}  // namespace db
