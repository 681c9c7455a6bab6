// Compaction and the whole-file restore and copy: a new file is written
// beside the database and then put in its place by one rename, so the
// database is either the old file or the whole new one, never a half-written
// mix. The new file takes the old one's owner, group and mode before the
// rename, so the other users of a shared data folder keep their access; a
// symbolic link stays a link and its target is what gets replaced.
#include "platform/db/connection.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace db {

namespace {

const QString kWorkName = QStringLiteral("WORK.Mdb");

// A system call's failure on a file, in Japanese ("「/d/DATA.MDB」を読めません
// （…）"); a full disk carries the engine's code for one.
Error systemError(const QString& what, const QString& path, int code = errno,
                  text::FileUse use = text::FileUse::Writing)
{
    return Error(
        QStringLiteral("「%1」%2（%3）").arg(QDir::toNativeSeparators(path), what, text::systemErrorText(code, use)),
        code == ENOSPC || code == EDQUOT || code == EFBIG ? SQLITE_FULL : 0);
}

Error readError(const QString& path, int code = errno)
{
    return systemError(QStringLiteral("を読めません"), path, code, text::FileUse::Reading);
}

bool statPath(const QString& path, struct stat* st) { return ::stat(QFile::encodeName(path).constData(), st) == 0; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder's entries on disk; false with errno when the disk did not
// confirm them (a folder that cannot be opened is not synced, nor told).
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    errno = code;
    return synced;
}

// The new file took its name, but its folder's entry may not survive a
// power cut: told as a failed sync is, with what the name now holds.
Error nameNotSynced(const QString& named, const QString& before)
{
    const int code = errno;
    return Error(QStringLiteral("「%1」は書き込みましたが、フォルダ「%2」の書き込みをディスクで確かめられませんでした（%3）。\n"
                                "停電などがあると、%4おそれがあります。もう一度実行してください。")
                     .arg(QDir::toNativeSeparators(named),
                          QDir::toNativeSeparators(QFileInfo(named).absolutePath()), text::systemErrorText(code),
                          before),
                 0);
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

[[noreturn]] void fail(sqlite3* h)
{
    throw Error(QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory"), h ? sqlite3_extended_errcode(h) : 0);
}

// The engine's copy of everything the connection sees, in one read
// transaction, into a file that does not exist yet or is empty.
void vacuumInto(sqlite3* h, const QString& target)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
        fail(h);
    const QByteArray t = target.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(h);
}

// A connection of its own, outside the pool, that keeps the database locked
// from the snapshot to the rename so no other program writes in between.
// Invariant G3 (docs/ARCHITECTURE.md).
class LockedSource {
public:
    explicit LockedSource(const QString& path)
    {
        try {
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                fail(h_);
            sqlite3_extended_result_codes(h_, 1);
            sqlite3_busy_timeout(h_, busyTimeoutMs());
            run("PRAGMA locking_mode = EXCLUSIVE");
            leaveWal(path);
            run("BEGIN EXCLUSIVE");
            run("COMMIT");
        } catch (...) {
            // In this locking mode the connection keeps every lock it got
            // until it is closed: a refused start must not keep the file
            // from everyone for the rest of the run.
            sqlite3_close_v2(h_);
            throw;
        }
    }
    ~LockedSource() { sqlite3_close_v2(h_); }

    void vacuumInto(const QString& target) { db::vacuumInto(h_, target); }

private:
    void run(const char* sql)
    {
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(h_);
    }
    // A file another program switched to WAL gets its log written back and
    // the rollback journal, its -wal gone, while it is held and before a new
    // file takes its name: the engine reads a -wal beside a name into
    // whatever file has that name, and removes it only when the last
    // connection closes on a file that has not been renamed over.
    void leaveWal(const QString& path)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, "PRAGMA journal_mode = DELETE", -1, &st, nullptr) != SQLITE_OK)
            fail(h_);
        const int rc = sqlite3_step(st);
        const bool left = rc == SQLITE_ROW
                          && qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            fail(h_);
        if (!left)
            throw Error(
                QStringLiteral("データベース '%1' の -wal ファイルの内容をデータベースに書き戻せません。").arg(path));
    }
    sqlite3* h_ = nullptr;
};

// A connection of its own on a file that is only read from: the source of a
// restore (read-only: the user's file is never touched) or of a copy (the
// database, which may need a killed writer's journal rolled back first).
class SourceFile {
public:
    SourceFile(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr) != SQLITE_OK)
            fail(h_);
        sqlite3_extended_result_codes(h_, 1);
        sqlite3_busy_timeout(h_, busyTimeoutMs());
    }
    ~SourceFile() { sqlite3_close_v2(h_); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    sqlite3* handle() const { return h_; }

private:
    sqlite3* h_ = nullptr;
};

// The file layer a check reads through: the default one, noting a read that
// failed. The engine reports a read the system failed (EIO) as damage, the
// same code as a damaged page; a check tells the two apart by this. One
// check at a time: the layer is set over the default of the moment.
class ReadWatch {
public:
    ReadWatch() : hold_(watch().mutex)
    {
        Watch& w = watch();
        sqlite3_vfs* root = sqlite3_vfs_find(nullptr);
        if (w.root != root) {
            // No connection uses it meanwhile: each check closes its own.
            if (w.registered)
                sqlite3_vfs_unregister(&w.vfs);
            w.root = root;
            w.vfs = *root;
            w.vfs.pNext = nullptr;
            w.vfs.zName = kName;
            w.vfs.szOsFile = int(sizeof(File)) + root->szOsFile;
            w.vfs.xOpen = open;
            w.registered = sqlite3_vfs_register(&w.vfs, 0) == SQLITE_OK;
        }
        w.failed = false;
    }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // The layer to open with; the default itself when it could not be set.
    const char* vfs() const { return watch().registered ? kName : nullptr; }
    bool readFailed() const { return watch().failed; }

private:
    static constexpr const char* kName = "takucho-read-watch";
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    struct Watch {
        std::mutex mutex;
        sqlite3_vfs vfs{};
        sqlite3_vfs* root = nullptr;
        bool registered = false;
        bool failed = false;
    };
    static Watch& watch()
    {
        static Watch w;
        return w;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 off)
    {
        const int rc = real(f)->pMethods->xRead(real(f), p, n, off);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            watch().failed = true;
        return rc;
    }
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) { return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK; },
            read,
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
                return real(f)->pMethods->xWrite(real(f), p, n, off);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); },
            [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
                return real(f)->pMethods->iVersion >= 2 ? real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p)
                                                        : SQLITE_IOERR_SHMMAP;
            },
            [](sqlite3_file* f, int off, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), off, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int del) {
                return real(f)->pMethods->iVersion >= 2 ? real(f)->pMethods->xShmUnmap(real(f), del) : SQLITE_OK;
            },
            // Every page through read: a mapping would pass the watch by.
            [](sqlite3_file*, sqlite3_int64, int, void** p) {
                *p = nullptr;
                return SQLITE_OK;
            },
            [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
        };
        auto* f = reinterpret_cast<File*>(file);
        f->base.pMethods = nullptr;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        sqlite3_vfs* root = watch().root;
        const int rc = root->xOpen(root, name, f->real, flags, outFlags);
        if (f->real->pMethods)
            f->base.pMethods = &methods;
        return rc;
    }
    std::lock_guard<std::mutex> hold_;
};

// The check itself, through the file layer `vfs`.
QString checkedProblem(const QString& path, const QStringList& required, int* code, const char* vfs)
{
    *code = 0;
    sqlite3* h = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, vfs) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
        *code = sqlite3_extended_errcode(h);
        sqlite3_close_v2(h);
        return problem;
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, busyTimeoutMs());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
        *code = sqlite3_extended_errcode(h);
    } else {
        const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (r != QLatin1String("ok")) {
            problem = r;
            *code = SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (problem.isEmpty() && !required.isEmpty()) {
        if (sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                               &st, nullptr)
            != SQLITE_OK) {
            problem = QString::fromUtf8(sqlite3_errmsg(h));
            *code = sqlite3_extended_errcode(h);
        }
        for (const QString& table : required) {
            if (!problem.isEmpty())
                break;
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc == SQLITE_DONE)
                problem = QStringLiteral("表 %1 がありません").arg(table);
            else if (rc != SQLITE_ROW) {
                problem = QString::fromUtf8(sqlite3_errmsg(h));
                *code = sqlite3_extended_errcode(h);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    if ((*code & 0xFF) == SQLITE_NOTADB)
        problem = QStringLiteral("データベース ファイルではありません");
    return problem;
}

// What is wrong with a database file: the engine's quick check, and a
// table of `required` that it lacks; empty when nothing is. A read that
// failed is told as one (SQLITE_IOERR_READ), never as damage.
QString fileProblem(const QString& path, const QStringList& required, int* code)
{
    const ReadWatch watch;
    QString problem = checkedProblem(path, required, code, watch.vfs());
    if (!problem.isEmpty() && watch.readFailed()) {
        problem = QStringLiteral("読み取りに失敗しました");
        *code = SQLITE_IOERR_READ;
    }
    return problem;
}

void checkCopy(const QString& path, const QStringList& required = {})
{
    int code = 0;
    const QString problem = fileProblem(path, required, &code);
    if (!problem.isEmpty())
        throw Error(failureOf(code) == Failure::Io ? QStringLiteral("書き込んだコピーを読み取れません: %1").arg(problem)
                                                   : QStringLiteral("書き込んだコピーが壊れています: %1").arg(problem),
                    code);
}

// Gives the copy the database's owner, group and mode and puts it on disk;
// refuses when they cannot be kept.
void matchAndSync(const QString& work, const struct stat& source)
{
    const int fd = ::open(QFile::encodeName(work).constData(), O_RDWR);
    if (fd < 0)
        throw systemError(QStringLiteral("を開けません"), work);
    struct stat now {};
    bool ok = ::fstat(fd, &now) == 0;
    if (ok && (now.st_uid != source.st_uid || now.st_gid != source.st_gid))
        ok = ::fchown(fd, source.st_uid, source.st_gid) == 0;
    if (ok)
        ok = ::fchmod(fd, source.st_mode & 07777) == 0;
    if (ok)
        ok = ::fstat(fd, &now) == 0 && now.st_uid == source.st_uid && now.st_gid == source.st_gid
             && (now.st_mode & 07777) == (source.st_mode & 07777);
    if (!ok) {
        ::close(fd);
        throw Error(QStringLiteral("データベースの所有者・グループ・アクセス権 (%1:%2, %3) を新しいファイル '%4' に"
                                   "引き継げないため、やめました。ファイルの所有者か管理者が実行してください。")
                        .arg(source.st_uid)
                        .arg(source.st_gid)
                        .arg(source.st_mode & 07777, 4, 8, QLatin1Char('0'))
                        .arg(work));
    }
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!synced)
        throw systemError(QStringLiteral("をディスクに書き込めません"), work, code);
}

// The file the database name stands for: the target of a symbolic link.
QString resolvedSource(const QString& source)
{
    const QFileInfo info(source);
    if (!info.isSymLink())
        return source;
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
    if (!leftover.exists() && !leftover.isSymLink())
        return;
    struct stat st {};
    if (statPath(work, &st) && sameFile(st, sourceStat))
        throw Error(QStringLiteral("'%1' はデータベースそのものなので削除できません。最適化をやめました。").arg(work));
    if (!QFile::remove(work))
        throw Error(QStringLiteral("'%1' を削除できません。").arg(work));
    QFile::remove(work + QStringLiteral("-journal"));
}

}  // namespace

QString compactWorkPath(const QString& folder, const QString& fileName)
{
    const QString source = absolutePath(QDir(folder).filePath(fileName));
    const QFileInfo info(source);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : source;
    return QDir(QFileInfo(target.isEmpty() ? source : target).absolutePath()).filePath(kWorkName);
}

namespace {

CompactResult failed(const std::exception& e, bool replaced = false)
{
    CompactResult r;
    r.replaced = replaced;
    if (const auto* err = dynamic_cast<const Error*>(&e)) {
        r.error = err->text();
        r.engineCode = err->engineCode();
    } else {
        r.error = QString::fromLocal8Bit(e.what());
    }
    return r;
}

// The database file a replacement goes to: the checks every replacement
// makes before it starts, and the file's identity to swap against.
struct Replaced {
    QString target;  // the file itself (a link's target)
    QString work;    // WORK.Mdb beside it
    struct stat st {};
};

Replaced replacedFile(const QString& source, const QString& fileName, const QString& doing)
{
    Replaced r;
    if (isWorkName(fileName))
        throw Error(QStringLiteral("データベースの名前が %1 のため%2できません（最適化の作業ファイルと同じ名前です）。"
                                   "データベースの名前を変えてください。")
                        .arg(kWorkName, doing));
    if (!Workspace::Default().ReleaseFile(source))
        throw Error(
            QStringLiteral(
                "データベース '%1' が使用中のため%2できません。開いている画面を閉じてから、もう一度実行してください。")
                .arg(source, doing));
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(source));
    r.target = resolvedSource(source);
    if (isWorkName(r.target))
        throw Error(QStringLiteral("データベースのリンク先 '%1' の名前が %2 のため%3できません。")
                        .arg(r.target, kWorkName, doing));
    if (r.target != source && !Workspace::Default().ReleaseFile(r.target))
        throw Error(
            QStringLiteral(
                "データベース '%1' が使用中のため%2できません。開いている画面を閉じてから、もう一度実行してください。")
                .arg(r.target, doing));
    r.work = QDir(QFileInfo(r.target).absolutePath()).filePath(kWorkName);
    if (!statPath(r.target, &r.st))
        throw readError(r.target);
    if ((r.st.st_mode & 0222) == 0 || ::access(QFile::encodeName(r.target).constData(), W_OK) != 0)
        throw Error(QStringLiteral("データベース '%1' は読み取り専用のため%2できません。").arg(r.target, doing),
                    SQLITE_READONLY);
    if (::access(QFile::encodeName(QFileInfo(r.target).absolutePath()).constData(), W_OK | X_OK) != 0)
        throw Error(QStringLiteral("フォルダ '%1' に書き込めないため%2できません。")
                        .arg(QFileInfo(r.target).absolutePath(), doing),
                    SQLITE_READONLY);
    return r;
}

// The swap: the proven work file takes the database's owner, group and
// mode, goes to disk, and replaces the database by one rename. The caller
// holds the database locked.
void swapIn(const Replaced& r, const QString& doing, bool* replaced)
{
    matchAndSync(r.work, r.st);
    // The name may have been given to another file meanwhile: never
    // rename over anything but the file that was read.
    struct stat again {};
    if (!statPath(r.target, &again) || !sameFile(again, r.st))
        throw Error(QStringLiteral("データベース '%1' が%2中に置き換えられました。").arg(r.target, doing));
    if (std::rename(QFile::encodeName(r.work).constData(), QFile::encodeName(r.target).constData()) != 0)
        throw systemError(QStringLiteral("を置き換えられません"), r.target);
    *replaced = true;
    QFile::remove(r.work + QStringLiteral("-journal"));
    if (!syncFolder(QFileInfo(r.target).absolutePath()))
        throw nameNotSynced(r.target, QStringLiteral("データベースが%1の前の内容に戻る").arg(doing));
}

// What a file another program switched to WAL leaves beside the name once
// the new file, which keeps the rollback journal, has it: the index a killed
// writer left (its log is gone with LockedSource). Removed while the new
// file is held locked and reads in rollback mode, when no connection can be
// using them. One that is in use (another program has the new file already)
// stays.
void removeOldWal(const QString& target)
{
    const QString wal = target + QStringLiteral("-wal"), shm = target + QStringLiteral("-shm");
    if (!QFileInfo::exists(wal) && !QFileInfo::exists(shm))
        return;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        bool rollback = false;
        if (sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            rollback = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") != 0;
        sqlite3_finalize(st);
        if (rollback) {
            QFile::remove(wal);
            QFile::remove(shm);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
}

}  // namespace

CompactResult CompactDatabase(const QString& folder, const QString& fileName)
{
    const QString doing = QStringLiteral("最適化");
    Replaced r;
    bool workOurs = false, replaced = false;
    try {
        r = replacedFile(absolutePath(QDir(folder).filePath(fileName)), fileName, doing);
        {
            LockedSource src(r.target);
            removeLeftover(r.work, r.st);
            workOurs = true;
            src.vacuumInto(r.work);
            checkCopy(r.work);
            swapIn(r, doing, &replaced);
        }
        removeOldWal(r.target);
        return CompactResult{true, {}, 0};
    } catch (const std::exception& e) {
        if (workOurs && !replaced)
            removeWork(r.work);
        return failed(e, replaced);
    }
}

CompactResult restoreDatabase(const QString& folder, const QString& fileName, const QString& source,
                              const QStringList& requiredTables)
{
    const QString doing = QStringLiteral("復元");
    Replaced r;
    bool workOurs = false, replaced = false;
    try {
        const QString database = absolutePath(QDir(folder).filePath(fileName));
        struct stat from {
        }, to{};
        if (!statPath(source, &from) || !S_ISREG(from.st_mode))
            throw Error(QStringLiteral("復元元のファイル '%1' が見つかりません。").arg(source));
        if (statPath(database, &to) && sameFile(from, to))
            throw Error(QStringLiteral("復元元の '%1' はデータベースそのものです。別のファイルを指定してください。")
                            .arg(source));
        // A file the user may not read is told so, never judged no database.
        if (const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC); fd >= 0)
            ::close(fd);
        else
            throw readError(source);
        int code = 0;
        if (const QString problem = fileProblem(source, requiredTables, &code); !problem.isEmpty())
            throw Error(failureOf(code) == Failure::Io
                            ? QStringLiteral("'%1' を読み取れませんでした（ディスクかネットワークの不調）。"
                                             "何も変えていません。もう一度実行してください。")
                                  .arg(source)
                            : QStringLiteral("'%1' はこのプログラムのデータベースとして使えません（%2）。"
                                             "何も変えていません。")
                                  .arg(source, problem));
        r = replacedFile(database, fileName, doing);
        if (struct stat w{}; statPath(r.work, &w) && sameFile(w, from))
            throw Error(
                QStringLiteral("復元元の '%1' は最適化の作業ファイルです。別の名前のファイルを指定してください。")
                    .arg(source));
        // A file whose header the engine does not know cannot be locked,
        // and no other program can be using it either.
        std::unique_ptr<LockedSource> lock;
        try {
            lock = std::make_unique<LockedSource>(r.target);
        } catch (const Error& e) {
            if ((e.engineCode() & 0xFF) != SQLITE_NOTADB)
                throw;
        }
        removeLeftover(r.work, r.st);
        workOurs = true;
        {
            SourceFile in(source, SQLITE_OPEN_READONLY);
            vacuumInto(in.handle(), r.work);
        }
        checkCopy(r.work, requiredTables);
        swapIn(r, doing, &replaced);
        lock.reset();
        removeOldWal(r.target);
        return CompactResult{true, {}, 0};
    } catch (const std::exception& e) {
        if (workOurs && !replaced)
            removeWork(r.work);
        return failed(e, replaced);
    }
}

CompactResult copyDatabase(const QString& sourcePath, const QString& targetPath)
{
    QString part;
    try {
        const QString source = absolutePath(sourcePath);
        const QString target = absolutePath(targetPath);
        struct stat from {
        }, to{};
        if (!statPath(source, &from) || !S_ISREG(from.st_mode))
            throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(source));
        if (statPath(target, &to)) {
            if (sameFile(from, to))
                throw Error(QStringLiteral("コピー先の '%1' はデータベースそのものです。別の場所を指定してください。")
                                .arg(target));
            if (S_ISDIR(to.st_mode))
                throw Error(QStringLiteral("コピー先の '%1' はフォルダです。").arg(target));
        }
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir())
            throw Error(QStringLiteral("フォルダ '%1' がありません。").arg(folder));
        // What an earlier copy that was killed left beside its target.
        workfile::removeLeftovers(folder);
        // An empty file of our own beside the target: the engine writes into it.
        const int fd = workfile::create(QDir(folder).filePath(QFileInfo(target).fileName()), 0600, &part);
        if (fd < 0)
            throw systemError(QStringLiteral("にコピーを作れません"), folder);
        ::close(fd);
        const QByteArray name = QFile::encodeName(part);
        {
            SourceFile in(source, SQLITE_OPEN_READWRITE);
            vacuumInto(in.handle(), part);
        }
        checkCopy(part);
        const int out = ::open(name.constData(), O_RDWR);
        const bool written = out >= 0 && ::fchmod(out, from.st_mode & 0777) == 0 && ::fsync(out) == 0;
        const int code = errno;
        if (out >= 0)
            ::close(out);
        // Named by the target: the work file goes with the failure.
        if (!written)
            throw systemError(QStringLiteral("へのコピーをディスクに書き込めません"), target, code);
        if (std::rename(name.constData(), QFile::encodeName(target).constData()) != 0)
            throw systemError(QStringLiteral("を置き換えられません"), target);
        part.clear();
        if (!syncFolder(folder)) {
            CompactResult r = failed(nameNotSynced(target, QStringLiteral("このファイルが前の内容に戻るか、なくなる")),
                                     true);
            return r;
        }
        return CompactResult{true, {}, 0};
    } catch (const std::exception& e) {
        if (!part.isEmpty())
            removeWork(part);
        return failed(e);
    }
}

void snapshotCopy(const QString& source, const QString& target)
{
    SourceFile in(source, SQLITE_OPEN_READWRITE);
    SourceFile out(target, SQLITE_OPEN_READWRITE);
    // A copy for this run alone: it needs neither a journal nor syncs.
    sqlite3_exec(out.handle(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    // The read lock, waited for as long as every connection waits, then
    // every page in one step under it.
    if (sqlite3_exec(in.handle(), "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(in.handle());
    sqlite3_backup* b = sqlite3_backup_init(out.handle(), "main", in.handle(), "main");
    if (!b)
        fail(out.handle());
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_exec(in.handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(out.handle())), rc);
}

void checkDatabaseFile(const QString& path)
{
    int code = 0;
    if (const QString problem = fileProblem(path, {}, &code); !problem.isEmpty())
        throw Error(QStringLiteral("'%1' を確かめられません: %2").arg(path, problem), code);
}

Failure checkedFailure(int engineCode, const QString& path)
{
    const Failure reported = failureOf(engineCode);
    if (reported != Failure::Corrupt)
        return reported;
    try {
        checkDatabaseFile(path);
        return Failure::ReadFailed;
    } catch (const Error& e) {
        const Failure found = e.failure();
        return found == Failure::Corrupt || found == Failure::NotADatabase ? Failure::Corrupt : Failure::Io;
    }
}

void adoptOwnerAndMode(const QString& file, const QString& like)
{
    struct stat st {};
    if (!statPath(like, &st))
        throw readError(like);
    matchAndSync(file, st);
}

// invariant A3 (docs/ARCHITECTURE.md)
bool removeLeftoverWork(const QString& folder, const QString& fileName)
{
    if (isWorkName(fileName))
        return false;
    const QString source = absolutePath(QDir(folder).filePath(fileName));
    const QString work = compactWorkPath(folder, fileName);
    const QFileInfo leftover(work);
    if (!leftover.exists() && !leftover.isSymLink() && !QFileInfo::exists(work + QStringLiteral("-journal")))
        return false;
    struct stat sourceStat {
    }, workStat{};
    const bool haveSource = statPath(source, &sourceStat);
    if (haveSource && statPath(work, &workStat) && sameFile(sourceStat, workStat))
        return false;
    if (!haveSource)
        return false;

    // A compaction holds the database locked from its start to its rename;
    // whoever gets the write lock now knows none is running, and keeps any
    // from starting until the leftover is gone.
    sqlite3* h = nullptr;
    bool removed = false;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        removeWork(work);
        removed = !QFileInfo::exists(work);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    return removed;
}

bool writeLockFree(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3* h = nullptr;
    bool free = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        free = true;
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    return free;
}

}  // namespace db
