// This program as the second process of the maintenance fault tests: run
// with TAKUCHO_MAINTENANCE_CHILD naming the work, it does that work (the
// fault armed to kill it, when TAKUCHO_MAINTENANCE_FAULT says so) and ends
// with the work's exit code. In an ordinary run the test is disabled.
#include "maintenance_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

TEST(DISABLED_MaintenanceChild, Run)
{
    using testing_support::FaultAction;
    using testing_support::FaultKind;
    using testing_support::FaultVfs;
    const QString work = qEnvironmentVariable("TAKUCHO_MAINTENANCE_CHILD");
    const auto it = maintenance_test::childWorks().find(work.toStdString());
    if (it == maintenance_test::childWorks().end())
        std::_Exit(2);
    const QStringList args = qEnvironmentVariable("TAKUCHO_MAINTENANCE_ARGS").split(QChar(0x1F));
    const QStringList fault = qEnvironmentVariable("TAKUCHO_MAINTENANCE_FAULT").split(u' ');
    if (fault.size() == 2) {
        FaultVfs::install();
        const FaultKind kind = fault[0] == QLatin1String("write")  ? FaultKind::Write
                               : fault[0] == QLatin1String("sync") ? FaultKind::Sync
                                                                   : FaultKind::FileOp;
        FaultVfs::arm(kind, fault[1].toInt(), FaultAction::Kill);
    }
    const int code = it->second(args);
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace
