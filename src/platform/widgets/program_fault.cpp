/*
 * Passes a program fault to the one installed handler, or to Qt's warning log while none is
 * installed.
 */
#include "platform/widgets/program_fault.h"

#include <QtGlobal>

namespace widgets {

namespace {

ProgramFaultHandler& handler()
{
    static ProgramFaultHandler h;
    return h;
}

}  // namespace

void ReportProgramFault(const char* where, const QString& what)
{
    if (handler())
        handler()(where, what);
    else
        qWarning("%s: %s", where, qUtf8Printable(what));
}

ProgramFaultHandler setProgramFaultHandler(ProgramFaultHandler h)
{
    // A moved-from std::function has no certain content, so the slot is assigned anew right after.
    ProgramFaultHandler before = std::move(handler());
    handler() = std::move(h);
    return before;
}

}  // namespace widgets
