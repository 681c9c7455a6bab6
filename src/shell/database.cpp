// The shared database procedures over the program's database file.
#include "shell/database.h"

#include "platform/print/page_document.h"
#include "platform/system/memory.h"
#include "shell/dberror.h"
#include "shell/shared.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>

#include <algorithm>

namespace shell {

namespace {

// A report's pages let go of the program's reads (see print::setReadRelease).
[[maybe_unused]] const bool readReleaseSet = [] {
    print::setReadRelease([](bool pastAgeOnly) { db::Workspace::Default().ReleaseSnapshots(pastAgeOnly); });
    return true;
}();

// DatabasePath() as one string kept while the folder and name stay, so the
// database layer recognises the file of every open at once.
struct LastFile {
    QString folder, name, path;
};
LastFile lastFile;  // namespace scope: no guard to pass on every open

[[gnu::hot]] const QString& databaseFile()
{
    QString& folder = lastFile.folder;
    QString& name = lastFile.name;
    QString& path = lastFile.path;
    const SharedValues& v = shared();
    // The same strings as last time are the same path without comparing them.
    const auto same = [](const QString& a, const QString& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    if (!path.isEmpty() && same(v.DataFolderPath, folder) && same(v.DatabaseFileName, name))
        return path;
    if (path.isEmpty() || v.DataFolderPath != folder || v.DatabaseFileName != name) {
        folder = v.DataFolderPath;
        name = v.DatabaseFileName;
        path = DatabasePath();
    }
    return path;
}

template <typename Values>
void openQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode, const Values& params)
{
    // Opened into locals first, so a failing recordset leaves nothing open.
    database.Close();
    db::Database opened = db::Database::Open(databaseFile());
    if (mode == db::ReadOnly || mode == db::Dynaset || mode == db::AppendOnly) {
        db::Recordset made(opened, sql, mode, params);
        rs = std::move(made);
    }
    database = std::move(opened);
}

}  // namespace

db::Database OpenDatabase() { return db::Database::Open(databaseFile()); }

void GiveBackMemory()
{
    db::Workspace::Default().ReleaseCaches();
    platform::system::giveBackFreeMemory();
}

void RunOnCurrentFile(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    const quint64 commits = db::commitsMade();
    try {
        work();
        return;
    } catch (const db::Error& e) {
        // Written nothing and holding nothing: the work may start again.
        if (!e.fileReplaced() || db::Workspace::Default().TransactionLevel() != 0 || db::commitsMade() != commits)
            throw;
    }
    db::Workspace::Default().RecheckFiles();
    // invariant L3 (docs/ARCHITECTURE.md)
    const db::LockWaitSpent waited(clock.elapsed());
    work();
}

[[gnu::hot]] void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                                const db::Params& params)
{
    openQuery(database, rs, sql, mode, params);
}

[[gnu::hot]] void OpenDataQuery(db::Database& database, db::Recordset& rs, const QString& sql, int mode,
                                std::initializer_list<QVariant> params)
{
    openQuery(database, rs, sql, mode, params);
}

int ExecuteSql(db::Database& database, const QString& sql, const db::Params& params)
{
    database.Close();
    db::Database opened = db::Database::Open(databaseFile());
    return opened.Execute(sql, params);
}

int ExecuteSql(const QString& sql, const db::Params& params)
{
    db::Database database;
    return ExecuteSql(database, sql, params);
}

void BeginTrans() { db::Workspace::Default().BeginTrans(); }
void CommitTrans() { db::Workspace::Default().CommitTrans(); }
void Rollback() { db::Workspace::Default().Rollback(); }

QString WorkCopyErrorText(const db::CompactResult& r, const QString& work)
{
    QString why = ErrorText(r.engineCode, r.error);
    why.replace(QStringLiteral("「%1」").arg(QDir::toNativeSeparators(work)),
                QStringLiteral("データ フォルダ「%1」の作業用の写し")
                    .arg(QDir::toNativeSeparators(QFileInfo(work).absolutePath())));
    why.replace(QStringLiteral("'%1'").arg(work), QStringLiteral("作業用の写し"));
    return why;
}

bool OptimizeDatabase(const QString& folder, QString* error)
{
    const db::CompactResult r = db::CompactDatabase(folder, shared().DatabaseFileName);
    if (error && !r.ok) {
        // The copy goes beside the database and needs about its size.
        const QString work = db::compactWorkPath(folder, shared().DatabaseFileName);
        const QString unchanged = QStringLiteral("データベースは最適化する前のままです（そのまま使えます）。");
        if (r.replaced)
            *error = ErrorText(r.engineCode, r.error);
        else if (IsDiskFull(r.engineCode))
            *error = DiskFullText(QStringLiteral("データベースの最適化"), QFileInfo(work).absolutePath(),
                                  QFileInfo(QDir(folder).filePath(shared().DatabaseFileName)).size(), unchanged);
        else
            *error = QStringLiteral("%1\n\n%2").arg(WorkCopyErrorText(r, work), unchanged);
    } else if (error) {
        error->clear();
    }
    return r.ok;
}

int TextLimit(const QString& table, const QString& column)
{
    // A database that cannot be read is told by the screen's own load, and
    // the store refuses an over-long text by the same schema.
    try {
        return std::max(0, db::Database::Open(databaseFile()).TextBytes(table, column));
    } catch (const db::Error&) {
        return 0;
    }
}

}  // namespace shell
