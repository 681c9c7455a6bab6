#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>

namespace shell {
namespace {

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

}  // namespace

QString withTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator()))
        return path;
    return path + QLatin1Char('/');
}

QString ProgramFolder()
{
    const QString& over = programFolderOverride();
    return withTrailingSeparator(over.isEmpty() ? QCoreApplication::applicationDirPath() : over);
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

}  // namespace shell
