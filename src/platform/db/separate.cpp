// A database file on a connection of its own: no statement cache, no
// workspace, no read snapshot; for a file written beside the database
// while the database's own transaction is open.
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {

// Writes and reads one SQLite file through a raw handle held in Impl. The constructor opens the
// file, after which Execute, Count, TableExists and Rows each run SQL to its end and leave no
// statement open. Only the insert statement outlives a call: PrepareInsert compiles it, then
// Insert binds and runs it once per row, so PrepareInsert has to come first. SQLite failures are
// thrown as Error with the handle's own message and extended code.
struct SeparateDatabase::Impl {
    sqlite3* h = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::vector<QByteArray> texts;  // the bound texts of the current insert

    // Reads the handle's latest error, so it has to run before another call on the handle replaces
    // it.
    [[noreturn]] void fail() const
    {
        throw Error(QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory"), h ? sqlite3_extended_errcode(h) : 0);
    }
    void finalizeInsert()
    {
        sqlite3_finalize(insert);
        insert = nullptr;
    }
    // The caller owns the returned statement and must finalize it.
    sqlite3_stmt* prepare(const QString& sql) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            fail();
        return st;
    }
};

SeparateDatabase::SeparateDatabase(const QString& path, bool create) : d_(std::make_unique<Impl>())
{
    // SQLITE_OPEN_CREATE alone would open an existing file, so that case is refused here. Without
    // create, a missing file is an error and no empty one appears.
    if (create && QFileInfo::exists(path))
        throw Error(QStringLiteral("'%1' は既にあります。").arg(QDir::toNativeSeparators(path)));
    const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &d_->h, flags, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before Close. Close is called by hand
        // because a destructor does not run when its constructor throws.
        const Error e(QString::fromUtf8(d_->h ? sqlite3_errmsg(d_->h) : "out of memory"),
                      d_->h ? sqlite3_extended_errcode(d_->h) : 0);
        Close();
        throw e;
    }
    sqlite3_extended_result_codes(d_->h, 1);
    sqlite3_busy_timeout(d_->h, busyTimeoutMs());
}

SeparateDatabase::~SeparateDatabase() { Close(); }

void SeparateDatabase::Close()
{
    d_->finalizeInsert();
    // sqlite3_close refuses while a statement is still open; sqlite3_close_v2 then defers the
    // release until the last one is finalized.
    if (d_->h && sqlite3_close(d_->h) != SQLITE_OK)
        sqlite3_close_v2(d_->h);
    // A null handle makes a second Close, such as the destructor's, do nothing.
    d_->h = nullptr;
}

void SeparateDatabase::Execute(const QString& sql)
{
    if (sqlite3_exec(d_->h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        d_->fail();
}

// Returns the first column of the first row; a query that gives no row ends in fail().
qint64 SeparateDatabase::Count(const QString& sql)
{
    sqlite3_stmt* st = d_->prepare(sql);
    const int rc = sqlite3_step(st);
    const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        d_->fail();
    return n;
}

bool SeparateDatabase::TableExists(const QString& table)
{
    sqlite3_stmt* st = d_->prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        d_->fail();
    return rc == SQLITE_ROW;
}

// Holds the whole result in memory, with NULL as an invalid QVariant. An error midway throws, and
// the rows read so far are dropped.
std::vector<QVariantList> SeparateDatabase::Rows(const QString& sql)
{
    sqlite3_stmt* st = d_->prepare(sql);
    std::vector<QVariantList> rows;
    const int columns = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row << qlonglong(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: row << sqlite3_column_double(st, i); break;
            case SQLITE_TEXT:
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i));
                break;
            case SQLITE_BLOB:
                row << QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default: row << QVariant(); break;
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        d_->fail();
    return rows;
}

void SeparateDatabase::PrepareInsert(const QString& sql)
{
    d_->finalizeInsert();
    d_->insert = d_->prepare(sql);
}

// Fields must be in the order of the statement's parameters, which count from 1: fields[0] goes to
// parameter 1.
void SeparateDatabase::Insert(const Recordset& row, const QStringList& fields)
{
    sqlite3_stmt* st = d_->insert;
    const int columns = int(fields.size());
    d_->texts.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        const QVariant v = row.value(fields[i]);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the bytes must live in
        // texts until the step below; a local would be gone by then.
        QByteArray& text = d_->texts[size_t(i)];
        int rc = SQLITE_OK;
        switch (typeOf(v)) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(st, i + 1); break;
        case QMetaType::Int:
        case QMetaType::LongLong: rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        case QMetaType::QByteArray:
            text = v.toByteArray();
            rc = sqlite3_bind_blob(st, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
            break;
        case QMetaType::QDate:
            // Stored as text such as 2024-03-05, which sorts in date order.
            text = v.toDate().toString(Qt::ISODate).toLatin1();
            rc = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
            break;
        default:
            text = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK)
            d_->fail();
    }
    const int rc = sqlite3_step(st);
    // Reset readies the statement for the next row, also after a failed step, and keeps that
    // step's error for fail().
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        d_->fail();
}

}  // namespace db
