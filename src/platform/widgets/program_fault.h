// A fault of the program itself, found where a table is used: a control
// table naming a container it never made, a store naming a field its
// screen has no column for. The program goes on with the caller's fallback
// and logs it; the tests install a handler that fails the running test, so
// such a fault never passes them unseen.
#pragma once

#include <QString>

#include <functional>

namespace widgets {

void ReportProgramFault(const char* where, const QString& what);

// Returns the handler installed before; an empty one restores the log.
using ProgramFaultHandler = std::function<void(const char* where, const QString& what)>;
ProgramFaultHandler setProgramFaultHandler(ProgramFaultHandler handler);

}  // namespace widgets
