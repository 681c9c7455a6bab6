// The generated office the read-only benchmarks run on: the cached file
// itself serves, the program's data path points at it, and a bare SQLite
// handle on it is handed back for the other side of the comparison.
#pragma once

#include "gendata.h"
#include "shell/shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench_support {

// Ends the program, naming it, when the office cannot be generated.
inline sqlite3* openCachedOffice(const char* program, const gendata::Options& options = {})
{
    QString error;
    const QString path = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), options, &error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(error));
        std::exit(1);
    }
    const QFileInfo file(path);
    shell::shared().DataFolderPath = file.absolutePath() + QDir::separator();
    shell::shared().DatabaseFileName = file.fileName();
    sqlite3* bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(bare, 5000);
    return bare;
}

}  // namespace bench_support
