// Compaction: a compacted copy is written beside the database and then put in
// its place by one rename, so the database is either the old file or the
// whole new one, never a half-written mix.
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A connection of its own, outside the pool, that keeps the database locked
// from the snapshot to the rename so no other program writes in between.
class LockedSource {
public:
    explicit LockedSource(const QString& path)
    {
        if (!QFileInfo(path).isFile())
            throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(path));
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        sqlite3_busy_timeout(h_, 5000);
        run("PRAGMA locking_mode = EXCLUSIVE");
        run("BEGIN EXCLUSIVE");
        run("COMMIT");
    }
    ~LockedSource() { sqlite3_close_v2(h_); }

    void vacuumInto(const QString& target)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) fail();
        const QByteArray t = target.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) fail();
    }

private:
    void run(const char* sql)
    {
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    [[noreturn]] void fail()
    {
        throw Error(QString::fromUtf8(h_ ? sqlite3_errmsg(h_) : "out of memory"), h_ ? sqlite3_extended_errcode(h_) : 0);
    }
    sqlite3* h_ = nullptr;
};

void checkCopy(const QString& path)
{
    sqlite3* h = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
            problem = QString::fromUtf8(sqlite3_errmsg(h));
        } else if (sqlite3_step(st) != SQLITE_ROW) {
            problem = QString::fromUtf8(sqlite3_errmsg(h));
        } else {
            const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (r != QLatin1String("ok")) problem = r;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    if (!problem.isEmpty()) throw Error(QStringLiteral("最適化したコピーが壊れています: %1").arg(problem));
}

}  // namespace

CompactResult CompactDatabase(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const QString source = absolutePath(dir.filePath(fileName));
    const QString work = absolutePath(dir.filePath(QStringLiteral("WORK.Mdb")));
    CompactResult result;
    bool workOurs = false;
    try {
        if (!Workspace::Default().ReleaseFile(source))
            throw Error(QStringLiteral("データベース '%1' が使用中のため最適化できません。").arg(source));
        const QFileInfo leftover(work);
        if (leftover.exists() || leftover.isSymLink()) {
            if (!QFile::remove(work)) throw Error(QStringLiteral("'%1' を削除できません。").arg(work));
        }
        LockedSource src(source);
        workOurs = true;
        src.vacuumInto(work);
        checkCopy(work);
        QFile::setPermissions(work, QFile::permissions(source));
        if (!syncPath(work, O_RDONLY)) throw Error(systemError(QStringLiteral("書き込めません"), work));
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(source).constData()) != 0)
            throw Error(systemError(QStringLiteral("置き換えられません"), source));
        workOurs = false;
        syncPath(QFileInfo(source).absolutePath(), O_RDONLY | O_DIRECTORY);
        result.ok = true;
    } catch (const Error& e) {
        if (workOurs) QFile::remove(work);
        result.error = e.text();
    }
    return result;
}

}  // namespace db
