// The generated office the read-only benchmarks run on: the cached file
// itself serves, the program's data path points at it, and a bare SQLite
// handle on it, opened as the layer opens its own, is handed back for the
// other side of the comparison.
#pragma once

#include "bare_sqlite.h"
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
    return openBare(path);
}

}  // namespace bench_support
