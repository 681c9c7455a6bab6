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

// Where a mark is made: the wait box's button ends the start
// (「待たずに終了」) or gives up the change of data folder (「中止」).
enum class MarkAt { Start, DataPathChange };

// Marks this program's presence in the data folder of DatabasePath(),
// giving up a mark on another folder once this one is made, before the
// database is first used. While a maintenance step holds the folder,
// shows 「<computer> で「<step>」を実行中です。終わるまでお待ちください。」,
// touching no database file (the mark on another folder kept), and looks
// again every 0.5 s; false when the user chose not to wait. A folder this
// computer cannot mark itself in goes on unmarked: *cannotMark gets what
// to tell the user once (CannotMarkText); a read-only folder goes on as
// without a mark, nothing told.
bool MarkPresence(MarkAt at = MarkAt::Start, QString* cannotMark = nullptr);

// The texts of the refusal, of the wait, and of a presence file that cannot
// be used: at a start (said once), and as a step's refusal.
QString OthersOpenText(const QList<platform::system::OpenProgram>& others);
QString StepRunningText(const QString& computer, const QString& step);
QString CannotMarkText(const platform::system::PresenceFault& fault);
QString UncheckedText(const platform::system::PresenceFault& fault);

// A maintenance step's hold of the data folder, from its construction to
// its end or release(). When another program has the folder open, or one
// is starting, or this computer cannot tell, nothing is held: refused() is
// true and refusalText() says which or why.
class FolderAlone {
public:
    explicit FolderAlone(const QString& step, const QString& databasePath = QString());
    bool refused() const { return !gate_->mayRun(); }
    QString refusalText() const;
    // Shows refusalText() in the error box when refused; true when the step may run.
    bool askOrTell() const;
    // Lets the folder go once the step's work has ended, before the boxes
    // that report it: a start elsewhere need not wait for their OK.
    void release() { gate_->release(); }

private:
    std::unique_ptr<platform::system::MaintenanceGate> gate_;
};

}  // namespace shell
