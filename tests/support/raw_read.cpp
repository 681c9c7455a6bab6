/*
 * Reads, changes and damages a database file through SQLite's C interface, with a connection
 * opened and closed inside each call, so no state carries over between calls. Engine errors come
 * back as text in the returned string. damageTable asks rawValues where the page lies, then
 * overwrites it with plain file access.
 */
#include "support/raw_read.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

namespace testing_support {

QString rawValues(const QString& databasePath, const QByteArray& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!out.isEmpty())
                out += u'|';
            // The text belongs to the statement and is gone at the next step, so it is copied at
            // once.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out += t ? QString::fromUtf8(t) : QStringLiteral("<null>");
        }
    } else {
        out = QString::fromUtf8(sqlite3_errmsg(h));
    }
    // Finalized first, because sqlite3_close refuses a connection that still has a statement.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

QString rawExecute(const QString& databasePath, const QByteArray& sql)
{
    // The program's read snapshot ends with the event loop's turn, as between a user's actions.
    QCoreApplication::processEvents();
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    sqlite3_busy_timeout(h, 5000);
    QString out;
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        out = QString::fromUtf8(error ? error : sqlite3_errmsg(h));
    sqlite3_free(error);
    sqlite3_close(h);
    return out;
}

bool damageTable(const QString& databasePath, const QByteArray& table)
{
    // A missing table or an error text converts to 0, which returns false before the file is
    // opened.
    const int page = rawValues(databasePath, "SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "'").toInt();
    const int size = rawValues(databasePath, "PRAGMA page_size").toInt();
    QFile file(databasePath);
    // Pages count from 1: root page 5 of 4096 bytes starts at byte 16384.
    return page > 0 && size > 0 && file.open(QIODevice::ReadWrite) && file.seek(qint64(page - 1) * size)
           && file.write(QByteArray(size, '\xff')) == size;
}

}  // namespace testing_support
