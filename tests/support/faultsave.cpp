/*
 * Runs one replace-all transaction on BUME_MST and reads the result back. The save goes through
 * the data layer's default workspace, while the readers go straight to SQLite on a connection
 * opened and closed for each query, so they see what the file holds and not the writer's state.
 * Readers never throw for an SQLite error: it comes back as text starting with "error: ".
 */
#include "support/faultsave.h"

#include "platform/db/db.h"

#include <QFile>

#include <sqlite3.h>

namespace testing_support {

void faultSave(const QString& databasePath, const std::function<void()>& written)
{
    db::Workspace& ws = db::Workspace::Default();
    ws.BeginTrans();
    try {
        {
            // The inner block destroys the recordset and then the database object before `written`
            // and the commit run.
            db::Database d = db::Database::Open(databasePath);
            d.Execute(QStringLiteral("DELETE FROM BUME_MST"));
            db::Recordset rs(d, QStringLiteral("SELECT * FROM BUME_MST"), db::AppendOnly);
            for (int i = 1; i <= kFaultSaveRows; ++i) {
                rs.AddNew();
                rs["BUCD"] = 100 + i;
                rs["BUNM"] = QStringLiteral("新しい工種%1").arg(i);
                rs.Update();
            }
        }
        if (written)
            written();
        ws.CommitTrans();
    } catch (...) {
        // A rollback that throws is swallowed here, so that the `throw` below still passes on the
        // exception that stopped the save.
        try {
            ws.Rollback();
        } catch (...) {
        }
        throw;
    }
}

namespace {

QString query(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    QString out;
    // Read-write: a hot journal left by a killed writer is rolled back first,
    // as the next program to open the file does.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u'\n';
            // Rows read before a failing step stay in the text, with the error after them.
            if (rc != SQLITE_DONE)
                out += QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
        } else {
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
        }
        sqlite3_finalize(st);
    } else {
        out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
    }
    sqlite3_close(h);
    return out;
}

}  // namespace

QString bumeRows(const QString& databasePath)
{
    // Without ifnull a null BUNM would make the whole concatenation null and the code would be
    // lost; with it the line reads "101:".
    return query(databasePath, "SELECT BUCD || ':' || ifnull(BUNM, '') FROM BUME_MST ORDER BY BUCD");
}

QString integrity(const QString& databasePath) { return query(databasePath, "PRAGMA integrity_check").trimmed(); }

}  // namespace testing_support
