/*
 * Tries a fixed list of program names until one resolves to an executable, and starts a given path
 * as an independent process.
 */
#include "platform/system/sysinfo.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform::system {

QStringList systemInfoCandidates()
{
    return {QStringLiteral("msinfo32"),
            QStringLiteral("hardinfo2"),
            QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor"),
            QStringLiteral("xfce4-taskmanager")};
}

QString findSystemInfoProgram(const QStringList& searchPaths)
{
    for (const QString& name : systemInfoCandidates()) {
        // List order outranks directory order: hardinfo in the last directory still beats
        // kinfocenter in the first.
        const QString path = QStandardPaths::findExecutable(name, searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool startProgram(const QString& path)
{
    // findSystemInfoProgram's empty "none found" result can be passed straight in.
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {});
}

}  // namespace platform::system
