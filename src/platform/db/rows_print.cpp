// The fingerprint of a set of stored rows. A query's rows are read straight
// from the engine, at the load as at the save: a save compares a slip's few
// hundred lines twice, a value made of each column would cost more than the
// reading, and a text that is not UTF-8 would come back as other bytes.
#include "platform/db/connection.h"

#include <QDate>
#include <QHashFunctions>

#include <cstring>
#include <vector>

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

void putValue(std::string& row, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: row.push_back('N'); break;
    case SQLITE_INTEGER: put(row, 'I', qint64(sqlite3_value_int64(v))); break;
    case SQLITE_FLOAT: put(row, 'F', sqlite3_value_double(v)); break;
    case SQLITE_BLOB: putBytes(row, 'B', sqlite3_value_blob(v), sqlite3_value_bytes(v)); break;
    default: putBytes(row, 'T', sqlite3_value_text(v), sqlite3_value_bytes(v)); break;
    }
}

// A row's values, after the part of the set it belongs to.
void putRow(std::string& row, sqlite3_stmt* s, int columns, int part)
{
    row.clear();
    put(row, 'P', part);
    for (int i = 0; i < columns; ++i)
        putValue(row, sqlite3_column_value(s, i));
}

Statement readStatement(Connection& c, const QString& sql, const Params& params)
{
    Statement st = c.prepareRead(sql);
    st.bind(params);
    return st;
}

}  // namespace

void RowsPrint::add(const std::string& row)
{
    ++rows_;
    sum_ += qHashBits(row.data(), row.size(), kSeed);
}

void RowsPrint::addRows(Database& database, const QString& sql, const Params& params, int part)
{
    Statement st = readStatement(database.connection(), sql, params);
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    std::string row;
    while (st.step() == SQLITE_ROW) {
        putRow(row, s, n, part);
        add(row);
    }
}

void RowsPrint::addRowsByKey(Database& database, const QString& sql, const Params& params, const QString& keyColumn,
                             const std::function<RowsPrint*(const QVariant& key)>& printOf, int part)
{
    Statement st = readStatement(database.connection(), sql, params);
    sqlite3_stmt* s = st.get();
    int key = -1;
    for (int i = 0; !keyColumn.isEmpty() && i < sqlite3_column_count(s); ++i)
        if (keyColumn.compare(QString::fromUtf8(sqlite3_column_name(s, i)), Qt::CaseInsensitive) == 0)
            key = i;
    if (!keyColumn.isEmpty() && key < 0)
        throw Error(QStringLiteral("列 %1 がありません: %2").arg(keyColumn, sql));
    std::string row;
    while (st.step() == SQLITE_ROW) {
        RowsPrint* print = printOf(key < 0 ? QVariant() : columnValue(s, key, false));
        if (!print)
            continue;
        putRow(row, s, sqlite3_column_count(s), part);
        print->add(row);
    }
}

void RowsPrint::addColumns(Database& database, const QString& sql, const Params& params,
                           const std::function<RowsPrint*(const QString& column)>& printOf)
{
    Statement st = readStatement(database.connection(), sql, params);
    sqlite3_stmt* s = st.get();
    std::vector<RowsPrint*> prints;
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        prints.push_back(printOf(QString::fromUtf8(sqlite3_column_name(s, i))));
    std::string value;
    while (st.step() == SQLITE_ROW)
        for (int i = 0; i < int(prints.size()); ++i) {
            if (!prints[size_t(i)])
                continue;
            value.clear();
            putValue(value, sqlite3_column_value(s, i));
            prints[size_t(i)]->add(value);
        }
}

}  // namespace db
