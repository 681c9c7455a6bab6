// An SQLite VFS for tests that passes every call to the system's own VFS and
// makes the Nth write, sync, file operation (open, delete, truncate) or read
// fail with an I/O error or as on a full disk, or kills the process with
// SIGKILL just before it, or cuts the power there. A read fails as the
// system's VFS fails one that meets EIO (SQLITE_IOERR_CORRUPTFS), which the
// engine reports as a damaged file. Installed as the default VFS, so
// every connection opened afterwards goes through it; while it is not armed
// it only counts (and counts the sleeps of the engine's lock waits).
#pragma once

#include <functional>

namespace testing_support {

enum class FaultKind { Write, Sync, FileOp, Read };
enum class FaultAction {
    Fail,  // an I/O error
    Full,  // a write fails as on a full disk (SQLITE_FULL); other calls as Fail
    Kill,  // SIGKILL: what was written stays, as in the system's cache
    // Power loss. While armed, writes stay in this process until their file
    // is synced (or closed), as a disk's cache holds them; at the fault the
    // process is killed and:
    LoseUnsynced,  // every write not yet synced is lost
    TearLast,      // so is every one but the last, which reached the disk in part
};

class FaultVfs {
public:
    static void install();
    // From now on the nth call of the kind (1 = the next one) fails or kills;
    // with sticky every call after it fails too (a full disk).
    static void arm(FaultKind kind, int n, FaultAction action = FaultAction::Fail, bool sticky = false);
    static void disarm();
    // Calls of the kind since the last arm, and whether the fault happened.
    static int count(FaultKind kind);
    static bool fired();
    // From now on prints "waiting" on stdout, once, when an exclusive lock
    // (a commit's) is refused: another connection still reads the file.
    static void tellWhenCommitWaits();
    // From now on, once: when a connection is granted the exclusive lock
    // (a compaction taking the file alone), prints "ready" on stdout and
    // keeps the lock for ms milliseconds before it goes on.
    static void holdWhenLockedAlone(int ms);
    // From now on, once: right after a main database file is opened, runs
    // `then` (another computer replacing the file at that moment).
    static void afterNextOpen(std::function<void()> then);
    // The sleeps asked of the file layer since install, in every thread:
    // each lock wait of the engine's (a busy timeout, sqlite3_sleep) asks
    // at least one, so a step that never waits for a lock adds none.
    static int sleeps();
};

const char* faultKindName(FaultKind kind);

}  // namespace testing_support
