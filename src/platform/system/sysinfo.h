// The desktop's system-information program, found on the PATH since there is
// no registry to name it.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::system {

// The program names looked for, in order of preference.
QStringList systemInfoCandidates();

// The full path of the first candidate found on the search path (the PATH
// when searchPaths is empty), or an empty text when there is none.
QString findSystemInfoProgram(const QStringList& searchPaths = {});

// Starts the program detached; false when it could not be started.
bool startProgram(const QString& path);

}  // namespace platform::system
