// Generated offices of one, two and four times the default size for the
// benchmarks that measure how time grows with the office, and a copy of one
// with the per-project indexes of the version before, to measure against.
// Each is written once into the temporary folder under a name of its own
// and renamed over its place, so two programs started together never take
// a half-made file.
#pragma once

#include "gendata.h"
#include "platform/db/db.h"
#include "shell/shared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench_support {

[[noreturn]] inline void quit(const char* program, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(why));
    std::exit(1);
}

// The default office with everything multiplied by factor.
inline QString scaledOffice(const char* program, int factor)
{
    QString error;
    const QString path = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), gendata::scaled(factor), &error);
    if (path.isEmpty())
        quit(program, error);
    return path;
}

// The indexes the per-project sums had before they read from the index alone.
inline constexpr const char* kEarlierIndexes
    = "DROP INDEX IF EXISTS SEIK_HYO_KOJICD_AMOUNTS;"
      "DROP INDEX IF EXISTS NYUK_HYO_KOJICD_AMOUNTS;"
      "CREATE INDEX IF NOT EXISTS SEIK_HYO_KOJICD_YMD ON SEIK_HYO (KOJICD, YMD);"
      "CREATE INDEX IF NOT EXISTS NYUK_HYO_KOJICD_YMD ON NYUK_HYO (KOJICD, YMD);";

// The same office as scaledOffice(factor) with the earlier indexes, as the
// version before wrote it: generated from a fresh database that had them.
inline QString withEarlierIndexes(const char* program, int factor)
{
    const QFileInfo office(scaledOffice(program, factor));
    const QString path = office.dir().filePath(office.completeBaseName() + QStringLiteral("-earlier-indexes.MDB"));
    if (QFileInfo::exists(path))
        return path;
    const QString fresh = QStringLiteral("%1.%2.template").arg(path).arg(QCoreApplication::applicationPid());
    QFile::remove(fresh);
    if (!QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), fresh))
        quit(program, QStringLiteral("cannot copy the template"));
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* h = nullptr;
    char* err = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(fresh).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
                        == SQLITE_OK
                    && sqlite3_exec(h, kEarlierIndexes, nullptr, nullptr, &err) == SQLITE_OK;
    QString why = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
    sqlite3_free(err);
    sqlite3_close_v2(h);
    const bool written = ok && gendata::generate(fresh, path, gendata::scaled(factor), &why);
    QFile::remove(fresh);
    if (!written)
        quit(program, why);
    return path;
}

// The program's data path at the file.
inline void useOffice(const QString& path)
{
    const QFileInfo file(path);
    shell::shared().DataFolderPath = file.absolutePath() + QDir::separator();
    shell::shared().DatabaseFileName = file.fileName();
}

// A bare connection opened as the access layer opens its own: the same
// flags, lock wait and page cache (or SQLite's own cache, as before the
// layer set one).
inline sqlite3* openBare(const char* program, const QString& path, bool layerCache = true)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        quit(program, QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, db::busyTimeoutMs());
    sqlite3_exec(h, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    if (layerCache) {
        const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(db::PageCacheKiB);
        sqlite3_exec(h, cache.constData(), nullptr, nullptr, nullptr);
    }
    return h;
}

}  // namespace bench_support
