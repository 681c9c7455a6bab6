// Which programs have a data folder open: each marks its presence in a file
// beside the database, and a maintenance step that replaces tables or the
// file runs only while no other program has marked it.
//
// The file (presenceFile()) holds byte-range locks only, by fcntl F_SETLK
// (as the engine's own locking, which the office's network share carries):
// one gate byte, then one lock byte per slot; each slot's record (computer
// and user) and the gate's record (the step under way) lie past the lock
// bytes, since a network share enforces byte locks on reads and writes.
// The records are UTF-8, each line ended by a line feed.
// A start takes the gate shared for a moment, locks a free slot for its
// whole run and writes its record there; a step takes the gate exclusively
// and tries each other slot's lock: one it cannot take is a program open.
// Closing any descriptor of a file drops the process's locks on it, so the
// process opens the file once (FolderPresence::process()), and a step in a
// process without a mark opens it only for the step's length.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>

namespace platform::system {

// The presence file of a database file: beside it, named after it.
QString presenceFile(const QString& databasePath);

// Where the presence file keeps what (other copies of the program read it).
namespace presence_layout {
constexpr off_t kGate = 0;
constexpr int kSlots = 64;  // lock bytes 1 .. kSlots
constexpr off_t kGateRecord = 1024;
constexpr off_t kRecords = 4096;
constexpr int kRecordBytes = 256;
constexpr off_t slotByte(int slot) { return 1 + slot; }
constexpr off_t recordAt(int slot) { return kRecords + off_t(slot) * kRecordBytes; }
}  // namespace presence_layout

// A program that has the folder open, as its record names it.
struct OpenProgram {
    QString host, user;
};

// Why the presence file could not be used: the call that failed, its
// error, and what the file needs (the database file's owner, group, mode).
struct PresenceFault {
    enum class Call { None, Open, Lock, Write };
    Call call = Call::None;
    int error = 0;
    QString file;
    uint owner = 0, group = 0, mode = 0;
};

// The one mark of this process.
class FolderPresence {
public:
    static FolderPresence& process();
    ~FolderPresence();
    FolderPresence(const FolderPresence&) = delete;
    FolderPresence& operator=(const FolderPresence&) = delete;

    enum class Mark {
        Made,      // the slot is this program's until unmark() or the end of the run
        GateHeld,  // a maintenance step runs: nothing was taken (gateStep() says which)
        NotMade,   // no mark is needed: a read-only folder, or every slot taken
        Failed,    // the file cannot be opened, locked or written (fault()): the program runs unmarked
    };
    // Marks the presence in the folder of `databasePath`, without waiting.
    // A mark on another file is given up only once this one is settled
    // (not while its gate is held); the same file again changes nothing.
    // A file made here has the database's owner, group and mode.
    Mark mark(const QString& databasePath, const QString& host, const QString& user);
    void unmark();
    // Called while a mark holds the gate, its slot taken (the tests hold a
    // start there).
    void setWhileGated(std::function<void()> hook) { whileGated_ = std::move(hook); }
    bool marked() const { return fd_ >= 0 && slot_ >= 0; }
    // Whether the mark is on this presence file, by whatever name.
    bool holds(const QString& presencePath) const;
    // After Mark::GateHeld: the computer and the step of the gate's record.
    QString gateHost() const { return gateHost_; }
    QString gateStep() const { return gateStep_; }
    // After Mark::Failed.
    const PresenceFault& fault() const { return fault_; }

private:
    FolderPresence() = default;
    friend class MaintenanceGate;
    int fd_ = -1;
    int slot_ = -1;
    QString gateHost_, gateStep_;
    PresenceFault fault_;
    std::function<void()> whileGated_;
};

// A maintenance step's hold of the gate, from its construction to its end.
class MaintenanceGate {
public:
    enum class Outcome {
        Alone,       // the gate is held and no other program has the folder open
        OthersOpen,  // others() have it open (or one is starting): the gate is let go
        Unmarked,    // a read-only folder: nobody marked it, and no step can write there
        Unchecked,   // the file cannot be opened or locked (fault()): others may have it open
    };
    // Takes the gate of `databasePath`'s folder exclusively, trying again
    // for about a second, writes the step into the gate's record and tries
    // every other slot.
    MaintenanceGate(const QString& databasePath, const QString& step, const QString& host);
    ~MaintenanceGate();
    MaintenanceGate(const MaintenanceGate&) = delete;
    MaintenanceGate& operator=(const MaintenanceGate&) = delete;

    Outcome outcome() const { return outcome_; }
    bool mayRun() const { return outcome_ == Outcome::Alone || outcome_ == Outcome::Unmarked; }
    const QList<OpenProgram>& others() const { return others_; }
    const PresenceFault& fault() const { return fault_; }
    // Lets the gate go before the end of the step's scope.
    void release();

private:
    void refuse(PresenceFault fault);

    Outcome outcome_ = Outcome::Unmarked;
    QList<OpenProgram> others_;
    PresenceFault fault_;
    int fd_ = -1;
    bool ownFd_ = false;
    bool holding_ = false;
};

}  // namespace platform::system
