// The program's presence in its data folder, and the maintenance steps that
// run only while no other program has the folder open
// (platform/system/presence.h).
#pragma once

#include "platform/system/presence.h"

#include <QString>

#include <memory>

namespace shell {

// This computer and its user, as another computer's message names them.
QString ComputerName();
QString UserName();

// Marks this program's presence in the data folder of DatabasePath(),
// giving up a mark on another folder, before the database is first used.
// While a maintenance step holds the folder, shows
// 「<computer> で「<step>」を実行中です。終わるまでお待ちください。」 with
// 終了, touching no database file, and looks again every 0.5 s; false when
// the user chose 終了. A folder that takes no mark starts as without one.
bool MarkPresence();

// The texts of the refusal and of the wait.
QString OthersOpenText(const QList<platform::system::OpenProgram>& others);
QString StepRunningText(const QString& computer, const QString& step);

// A maintenance step's hold of the data folder, from its construction to
// its end. When another program has the folder open, or one is starting,
// nothing is held: refused() is true and refusalText() names each.
class FolderAlone {
public:
    explicit FolderAlone(const QString& step, const QString& databasePath = QString());
    bool refused() const { return !gate_->mayRun(); }
    QString refusalText() const { return OthersOpenText(gate_->others()); }
    // Shows refusalText() in the error box when refused; true when the step may run.
    bool askOrTell() const;

private:
    std::unique_ptr<platform::system::MaintenanceGate> gate_;
};

}  // namespace shell
