// The installation's settings: the program folder, Takucho.ini beside the
// program, and the folders and values start-up fixes from them.
#pragma once

#include <QString>

namespace shell {

// The executable's folder with a trailing separator, where Takucho.ini,
// Message.ini, logo.jpg and the add-in workbooks are installed.
QString ProgramFolder();
// Points ProgramFolder elsewhere (tests, a moved installation); an empty
// path goes back to the executable's folder.
void setProgramFolder(const QString& folder);

// Appends the separator when the path lacks one ("" stays "").
QString withTrailingSeparator(const QString& path);

}  // namespace shell
