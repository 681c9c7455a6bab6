// Compaction: a compacted copy is written beside the database and then put in
// its place by one rename, so the database is either the old file or the
// whole new one, never a half-written mix. The copy takes the old file's
// owner, group and mode before the rename, so the other users of a shared
// data folder keep their access; a symbolic link stays a link and its
// target is what gets compacted.
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const QString kWorkName = QStringLiteral("WORK.Mdb");

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool statPath(const QString& path, struct stat* st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes a work file and the journal the engine may have left beside it.
void removeWork(const QString& work)
{
    QFile::remove(work + QStringLiteral("-journal"));
    QFile::remove(work);
}

bool isWorkName(const QString& fileName)
{
    return QFileInfo(fileName).fileName().compare(kWorkName, Qt::CaseInsensitive) == 0;
}

// A connection of its own, outside the pool, that keeps the database locked
// from the snapshot to the rename so no other program writes in between.
class LockedSource {
public:
    explicit LockedSource(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        sqlite3_extended_result_codes(h_, 1);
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
    int code = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
        code = sqlite3_extended_errcode(h);
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
            problem = QString::fromUtf8(sqlite3_errmsg(h));
            code = sqlite3_extended_errcode(h);
        } else {
            const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (r != QLatin1String("ok")) problem = r;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    if (!problem.isEmpty()) throw Error(QStringLiteral("最適化したコピーが壊れています: %1").arg(problem), code);
}

// Gives the copy the database's owner, group and mode and puts it on disk;
// refuses when they cannot be kept.
void matchAndSync(const QString& work, const struct stat& source)
{
    const int fd = ::open(QFile::encodeName(work).constData(), O_RDWR);
    if (fd < 0) throw Error(systemError(QStringLiteral("開けません"), work));
    struct stat now {};
    bool ok = ::fstat(fd, &now) == 0;
    if (ok && (now.st_uid != source.st_uid || now.st_gid != source.st_gid))
        ok = ::fchown(fd, source.st_uid, source.st_gid) == 0;
    if (ok) ok = ::fchmod(fd, source.st_mode & 07777) == 0;
    if (ok) ok = ::fstat(fd, &now) == 0 && now.st_uid == source.st_uid && now.st_gid == source.st_gid &&
                 (now.st_mode & 07777) == (source.st_mode & 07777);
    if (!ok) {
        ::close(fd);
        throw Error(QStringLiteral("データベースの所有者・グループ・アクセス権 (%1:%2, %3) を最適化後のファイルに"
                                   "引き継げないため、最適化をやめました。ファイルの所有者か管理者が実行してください。")
                        .arg(source.st_uid)
                        .arg(source.st_gid)
                        .arg(source.st_mode & 07777, 4, 8, QLatin1Char('0')));
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) throw Error(systemError(QStringLiteral("書き込めません"), work));
}

// The file the database name stands for: the target of a symbolic link.
QString resolvedSource(const QString& source)
{
    const QFileInfo info(source);
    if (!info.isSymLink()) return source;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        throw Error(QStringLiteral("データベース '%1' のリンク先が見つかりません。").arg(source));
    return target;
}

// Refuses a leftover work file that is the database itself (another name of
// the same file), then removes it.
void removeLeftover(const QString& work, const struct stat& sourceStat)
{
    const QFileInfo leftover(work);
    if (!leftover.exists() && !leftover.isSymLink()) return;
    struct stat st {};
    if (statPath(work, &st) && sameFile(st, sourceStat))
        throw Error(QStringLiteral("'%1' はデータベースそのものなので削除できません。最適化をやめました。").arg(work));
    if (!QFile::remove(work)) throw Error(QStringLiteral("'%1' を削除できません。").arg(work));
    QFile::remove(work + QStringLiteral("-journal"));
}

}  // namespace

QString CompactWorkPath(const QString& folder, const QString& fileName)
{
    const QString source = absolutePath(QDir(folder).filePath(fileName));
    const QFileInfo info(source);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : source;
    return QDir(QFileInfo(target.isEmpty() ? source : target).absolutePath()).filePath(kWorkName);
}

CompactResult CompactDatabase(const QString& folder, const QString& fileName)
{
    const QString source = absolutePath(QDir(folder).filePath(fileName));
    CompactResult result;
    QString work;
    bool workOurs = false;
    try {
        if (isWorkName(fileName))
            throw Error(QStringLiteral("データベースの名前が %1 のため最適化できません（最適化の作業ファイルと同じ名前です）。"
                                       "データベースの名前を変えてください。")
                            .arg(kWorkName));
        if (!Workspace::Default().ReleaseFile(source))
            throw Error(QStringLiteral("データベース '%1' が使用中のため最適化できません。").arg(source));
        if (!QFileInfo(source).isFile())
            throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(source));
        const QString target = resolvedSource(source);
        if (isWorkName(target))
            throw Error(QStringLiteral("データベースのリンク先 '%1' の名前が %2 のため最適化できません。").arg(target, kWorkName));
        if (target != source && !Workspace::Default().ReleaseFile(target))
            throw Error(QStringLiteral("データベース '%1' が使用中のため最適化できません。").arg(target));
        work = QDir(QFileInfo(target).absolutePath()).filePath(kWorkName);

        struct stat sourceStat {};
        if (!statPath(target, &sourceStat)) throw Error(systemError(QStringLiteral("読めません"), target));
        const QByteArray targetName = QFile::encodeName(target);
        if ((sourceStat.st_mode & 0222) == 0 || ::access(targetName.constData(), W_OK) != 0)
            throw Error(QStringLiteral("データベース '%1' は読み取り専用のため最適化できません。").arg(target),
                        SQLITE_READONLY);
        if (::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK | X_OK) != 0)
            throw Error(QStringLiteral("フォルダ '%1' に書き込めないため最適化できません。").arg(QFileInfo(target).absolutePath()),
                        SQLITE_READONLY);

        LockedSource src(target);
        removeLeftover(work, sourceStat);
        workOurs = true;
        src.vacuumInto(work);
        checkCopy(work);
        matchAndSync(work, sourceStat);
        // The name may have been given to another file meanwhile: never
        // rename over anything but the file that was compacted.
        struct stat again {};
        if (!statPath(target, &again) || !sameFile(again, sourceStat))
            throw Error(QStringLiteral("データベース '%1' が最適化中に置き換えられました。").arg(target));
        if (std::rename(QFile::encodeName(work).constData(), targetName.constData()) != 0)
            throw Error(systemError(QStringLiteral("置き換えられません"), target));
        workOurs = false;
        QFile::remove(work + QStringLiteral("-journal"));
        syncFolder(QFileInfo(target).absolutePath());
        result.ok = true;
    } catch (const Error& e) {
        if (workOurs) removeWork(work);
        result.error = e.text();
        result.engineCode = e.engineCode();
    } catch (const std::exception& e) {
        if (workOurs) removeWork(work);
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

bool RemoveLeftoverWork(const QString& folder, const QString& fileName)
{
    if (isWorkName(fileName)) return false;
    const QString source = absolutePath(QDir(folder).filePath(fileName));
    const QString work = CompactWorkPath(folder, fileName);
    const QFileInfo leftover(work);
    if (!leftover.exists() && !leftover.isSymLink() && !QFileInfo::exists(work + QStringLiteral("-journal")))
        return false;
    struct stat sourceStat {}, workStat {};
    const bool haveSource = statPath(source, &sourceStat);
    if (haveSource && statPath(work, &workStat) && sameFile(sourceStat, workStat)) return false;
    if (!haveSource) return false;

    // A compaction holds the database locked from its start to its rename;
    // whoever gets the write lock now knows none is running, and keeps any
    // from starting until the leftover is gone.
    sqlite3* h = nullptr;
    bool removed = false;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        removeWork(work);
        removed = !QFileInfo::exists(work);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    return removed;
}

}  // namespace db
