// The bare SQLite side of a comparison with the access layer: a connection
// opened as the layer opens its own, statements prepared once as the
// layer's cache keeps them, values bound as the layer binds them, columns
// read as its reader gives them, and one read transaction per user action.
// Any failure ends the program with the engine's text: a bare side that
// goes on after an error measures nothing.
#pragma once

#include "platform/db/db.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

[[noreturn]] inline void fail(const char* what, const char* why)
{
    const QString program = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s: %s\n", program.isEmpty() ? "bench" : qPrintable(program), what, why);
    std::exit(1);
}

inline void exec(sqlite3* h, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK)
        fail(sql, err ? err : sqlite3_errmsg(h));
}

// Read-write, without SQLite's mutexes, extended result codes, the layer's
// busy timeout and foreign keys off: the layer's connection.
inline sqlite3* openBare(const QString& path)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail(qPrintable(path), h ? sqlite3_errmsg(h) : "out of memory");
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, db::busyTimeoutMs());
    exec(h, "PRAGMA foreign_keys = OFF");
    exec(h, ("PRAGMA cache_size = -" + QByteArray::number(db::PageCacheKiB)).constData());
    return h;
}

// The ISO text "YYYY-MM-DD" a date binds as, made by hand as the layer makes it.
inline QByteArray isoDate(const QDate& d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    const char iso[10] = {char('0' + y / 1000),
                          char('0' + y / 100 % 10),
                          char('0' + y / 10 % 10),
                          char('0' + y % 10),
                          '-',
                          char('0' + m / 10),
                          char('0' + m % 10),
                          '-',
                          char('0' + day / 10),
                          char('0' + day % 10)};
    return QByteArray(iso, 10);
}

// A statement prepared once and used for every action.
class BareStatement {
public:
    BareStatement(sqlite3* h, const QByteArray& sql) : h_(h)
    {
        if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_, nullptr)
                != SQLITE_OK
            || !st_)
            fail(sql.constData(), sqlite3_errmsg(h));
        texts_.resize(size_t(sqlite3_bind_parameter_count(st_)));
    }
    BareStatement(sqlite3* h, const QString& sql) : BareStatement(h, sql.toUtf8()) {}
    BareStatement(sqlite3* h, const char* sql) : BareStatement(h, QByteArray(sql)) {}
    ~BareStatement() { sqlite3_finalize(st_); }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    sqlite3_stmt* get() const { return st_; }

    // Parameters from 1. A text binds from bytes the statement keeps.
    BareStatement& bind(int i, int v) { return checked(sqlite3_bind_int(st_, i, v)); }
    BareStatement& bind(int i, qint64 v) { return checked(sqlite3_bind_int64(st_, i, v)); }
    BareStatement& bind(int i, double v) { return checked(sqlite3_bind_double(st_, i, v)); }
    BareStatement& bindNull(int i) { return checked(sqlite3_bind_null(st_, i)); }
    BareStatement& bind(int i, QByteArray utf8)
    {
        QByteArray& kept = texts_[size_t(i - 1)];
        kept = std::move(utf8);
        return checked(sqlite3_bind_text(st_, i, kept.constData(), int(kept.size()), SQLITE_STATIC));
    }
    BareStatement& bind(int i, const QString& text) { return bind(i, text.toUtf8()); }
    BareStatement& bind(int i, const QDate& d) { return d.isValid() ? bind(i, isoDate(d)) : bindNull(i); }
    // A value as the layer binds one: Null, whole numbers, doubles, texts
    // and dates; anything else as its text.
    BareStatement& bind(int i, const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType: return bindNull(i);
        case QMetaType::Int: return bind(i, *static_cast<const int*>(v.constData()));
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong: return bind(i, qint64(v.toLongLong()));
        case QMetaType::Double: return bind(i, *static_cast<const double*>(v.constData()));
        case QMetaType::QDate: return bind(i, *static_cast<const QDate*>(v.constData()));
        case QMetaType::QString: return bind(i, *static_cast<const QString*>(v.constData()));
        default: return bind(i, v.toString());
        }
    }
    BareStatement& bind(const db::Params& values)
    {
        if (values.size() != qsizetype(texts_.size()))
            fail(sqlite3_sql(st_), "wrong number of values");
        for (int i = 0; i < int(values.size()); ++i)
            bind(i + 1, values[i]);
        return *this;
    }

    // The next row, or false at the end (the statement is then reset).
    bool next()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(sqlite3_sql(st_), sqlite3_errmsg(h_));
        sqlite3_reset(st_);
        return false;
    }
    // A statement without rows, run to its end.
    void run()
    {
        if (next())
            fail(sqlite3_sql(st_), "a row where none was expected");
    }
    void reset() { sqlite3_reset(st_); }

    // A result column by its name (without regard to case), looked up once
    // before the rows are read.
    int column(const char* name) const
    {
        for (int i = 0; i < sqlite3_column_count(st_); ++i)
            if (sqlite3_stricmp(sqlite3_column_name(st_, i), name) == 0)
                return i;
        fail(sqlite3_sql(st_), name);
    }

    // Columns as the layer reads them: Null as 0 or "" (NzValue, NzText),
    // texts without their leading and trailing U+0020 blanks.
    bool isNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    int integer(int i) const { return sqlite3_column_int(st_, i); }
    qint64 integer64(int i) const { return sqlite3_column_int64(st_, i); }
    double number(int i) const { return sqlite3_column_double(st_, i); }
    QString text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        int b = 0, e = sqlite3_column_bytes(st_, i);
        while (b < e && p[b] == ' ')
            ++b;
        while (e > b && p[e - 1] == ' ')
            --e;
        return QString::fromUtf8(p + b, e - b);
    }
    // A code stored as a text (or a blob) as the reports read one
    // (reports::analysis::codeOf): its text; a null text for a number.
    QString codeText(int i) const
    {
        const int type = sqlite3_column_type(st_, i);
        return type == SQLITE_TEXT || type == SQLITE_BLOB ? storedText(i) : QString();
    }
    // A text as it is stored, Null as a null text.
    QString storedText(int i) const
    {
        if (isNull(i))
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                                 sqlite3_column_bytes(st_, i));
    }
    // A date column reads as a date, as the layer's reader gives it.
    QDate date(int i) const
    {
        if (isNull(i))
            return QDate();
        return QDate::fromString(QLatin1StringView(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                                                   sqlite3_column_bytes(st_, i)),
                                 Qt::ISODate);
    }
    // The value as the layer's reader gives it (an integer that fits as int).
    QVariant value(int i, bool isDate = false) const
    {
        switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(st_, i);
            return n == qint64(int(n)) ? QVariant(int(n)) : QVariant(qlonglong(n));
        }
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st_, i));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, i)),
                                       sqlite3_column_bytes(st_, i)));
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
            const int n = sqlite3_column_bytes(st_, i);
            if (isDate && n == 10) {
                const QDate d = QDate::fromString(QLatin1StringView(p, n), Qt::ISODate);
                if (d.isValid())
                    return QVariant(d);
            }
            return QVariant(QString::fromUtf8(p, n));
        }
        }
    }

private:
    BareStatement& checked(int rc)
    {
        if (rc != SQLITE_OK)
            fail(sqlite3_sql(st_), sqlite3_errstr(rc));
        return *this;
    }
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<QByteArray> texts_;
};

// A name by its code, as a lookup reads it: a text column of the first
// row, the empty text when there is none.
template <typename Key>
QString lookUp(BareStatement& st, Key key, int column = 0)
{
    st.bind(1, key);
    QString name = st.next() ? st.text(column) : QString();
    st.reset();
    return name;
}

// The fingerprint a save compares, made bare as the layer makes its own: each
// row's values read straight from the engine as their kind and bytes, the
// row hashed, the hashes summed with the count of rows.
class BarePrint {
public:
    // Every row of the bound statement, which runs to its end; `part` tells
    // the rows of two statements apart.
    void addRows(BareStatement& st, int part = 0)
    {
        while (st.next())
            addRow(st, part);
    }
    // The statement's current row.
    void addRow(const BareStatement& st, int part = 0)
    {
        sqlite3_stmt* s = st.get();
        row_.clear();
        put('P', part);
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(s, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: row_.push_back('N'); break;
            case SQLITE_INTEGER: put('I', qint64(sqlite3_value_int64(v))); break;
            case SQLITE_FLOAT: put('F', sqlite3_value_double(v)); break;
            case SQLITE_BLOB: putBytes('B', sqlite3_value_blob(v), sqlite3_value_bytes(v)); break;
            default: putBytes('T', sqlite3_value_text(v), sqlite3_value_bytes(v)); break;
            }
        }
        ++rows_;
        sum_ += qHashBits(row_.data(), row_.size(), 0x9E3779B97F4A7C15ull);
    }
    qint64 rows() const { return rows_; }
    bool operator==(const BarePrint& o) const { return rows_ == o.rows_ && sum_ == o.sum_; }

private:
    template <class T>
    void put(char kind, const T& value)
    {
        row_.push_back(kind);
        row_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putBytes(char kind, const void* bytes, qint64 size)
    {
        put(kind, size);
        row_.append(static_cast<const char*>(bytes), size_t(size));
    }
    std::string row_;
    qint64 rows_ = 0;
    quint64 sum_ = 0;
};

// BEGIN, BEGIN IMMEDIATE and COMMIT of each bare connection, prepared once
// as the layer prepares its own; closeBare() lets them go with it.
enum class TransactionStatement { Begin, BeginImmediate, Commit };
inline std::map<sqlite3*, std::array<sqlite3_stmt*, 3>>& transactionStatements()
{
    // Kept to the end: a set-up closes its connection when the program ends.
    static auto* statements = new std::map<sqlite3*, std::array<sqlite3_stmt*, 3>>;
    return *statements;
}
inline void runTransactionStatement(sqlite3* h, TransactionStatement which)
{
    static const char* const sql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT"};
    auto& prepared = transactionStatements()[h];
    sqlite3_stmt*& st = prepared[size_t(which)];
    if (!st && sqlite3_prepare_v3(h, sql[int(which)], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        fail(sql[int(which)], sqlite3_errmsg(h));
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(sql[int(which)], sqlite3_errmsg(h));
}
// Closes a connection of openBare() with its prepared transaction statements.
inline void closeBare(sqlite3* h)
{
    auto& all = transactionStatements();
    if (const auto it = all.find(h); it != all.end()) {
        for (sqlite3_stmt* st : it->second)
            sqlite3_finalize(st);
        all.erase(it);
    }
    sqlite3_close_v2(h);
}

// One read transaction for the scope: the bare side's user action, as the
// layer holds one read snapshot until the event loop next turns.
class BareSnapshot {
public:
    explicit BareSnapshot(sqlite3* h) : h_(h) { runTransactionStatement(h_, TransactionStatement::Begin); }
    ~BareSnapshot() { runTransactionStatement(h_, TransactionStatement::Commit); }
    BareSnapshot(const BareSnapshot&) = delete;
    BareSnapshot& operator=(const BareSnapshot&) = delete;

private:
    sqlite3* h_;
};

// One write transaction for the scope, committed at its end.
class BareTransaction {
public:
    explicit BareTransaction(sqlite3* h) : h_(h) { runTransactionStatement(h_, TransactionStatement::BeginImmediate); }
    ~BareTransaction() { runTransactionStatement(h_, TransactionStatement::Commit); }
    BareTransaction(const BareTransaction&) = delete;
    BareTransaction& operator=(const BareTransaction&) = delete;

private:
    sqlite3* h_;
};

// Between two user actions: the layer lets its read snapshot go when the
// event loop turns, so neither side waits on the other's lock.
inline void endUserAction() { QCoreApplication::processEvents(); }

}  // namespace bench_support
