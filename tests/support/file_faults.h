// The system's file calls failing where the tests ask: the nth write, sync
// (fsync, fdatasync) or close of a file in a given folder, sync of the
// folder itself, rename of a file into it, link to a name in it or fchmod of
// a file in it returns an errno (EIO, as a failing disk gives; ENOSPC), or
// the process is killed with SIGKILL just before or just after that call.
// And one file's opens
// and byte-range locks failing, as a file of another user's or a share
// without working locks gives them (FileLocks). This file defines those
// calls for the whole test program, so the program's own code, Qt's
// (QSaveFile) and SQLite's meet them; while nothing is armed every call
// goes straight to the kernel.
#pragma once

#include <QString>

#include <functional>

namespace testing_support {

enum class FileCall {
    Sync,        // of a file in the folder
    Rename,      // of a file to a name in the folder
    FolderSync,  // of the folder itself (its entries)
    Write,       // write() to a file in the folder
    Link,        // of a file to a name in the folder
    Mode,        // fchmod of a file in the folder
    Close,       // close() of a file in the folder: it is let go all the same, as the kernel does
};

class FileFaults {
public:
    // The nth call of the kind on a file in `folder` (1: the next) fails with `error`.
    static void failNext(FileCall call, const QString& folder, int error, int nth = 1);
    // The nth write to a file in `folder` whose name begins with
    // `namePrefix` fails with `error` (writes to other files not counted).
    static void failNthWrite(const QString& folder, const QString& namePrefix, int error, int nth);
    // The same of the nth write or close (FileCall::Write, FileCall::Close).
    static void failNthOf(FileCall call, const QString& folder, const QString& namePrefix, int error, int nth);
    // The next sync of a file in `folder` is done, then the process killed.
    static void killAfterNextSync(const QString& folder);
    // The process is killed at the nth call of the kind in `folder`: before
    // the call is made, or once it is done.
    static void killAt(FileCall call, const QString& folder, int nth, bool afterIt);
    static void disarm();
    // Whether the armed fault has happened.
    static bool fired();
    // Calls of the kind in the armed folder since it was armed.
    static int count();
};

// The opens of one file and the lock requests on it (fcntl F_SETLK of a
// byte, unlocks not counted), watched from arm() until disarm().
class FileLocks {
public:
    static void arm(const QString& file);
    static void disarm();
    // Every open of the file, or of a work file beside it named after it,
    // fails with `error` (EACCES, EROFS).
    static void failOpens(int error);
    // Every lock request on the file fails with `error` (ENOLCK): of every
    // byte, or of `byte` only.
    static void failLocks(int error, long byte = -1);
    // Runs after each request refused as held (EAGAIN, EACCES), with its byte.
    static void onHeld(std::function<void(long byte)> then);
    // The requests of the byte since arm().
    static int requests(long byte);
};

}  // namespace testing_support
