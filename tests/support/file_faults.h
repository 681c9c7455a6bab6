// The system's file calls failing where the tests ask: the next sync (fsync,
// fdatasync) or rename of a file in a given folder returns an errno (EIO, as
// a failing disk gives; ENOSPC), or the process is killed with SIGKILL just
// after that sync has reached the disk. This file defines those calls for
// the whole test program, so the program's own code, Qt's (QSaveFile) and
// SQLite's meet them; while nothing is armed every call goes straight to
// the kernel.
#pragma once

#include <QString>

namespace testing_support {

enum class FileCall { Sync, Rename };

class FileFaults {
public:
    // The next call of the kind on a file in `folder` fails with `error`.
    static void failNext(FileCall call, const QString& folder, int error);
    // The next sync of a file in `folder` is done, then the process killed.
    static void killAfterNextSync(const QString& folder);
    static void disarm();
    // Whether the armed fault has happened.
    static bool fired();
};

}  // namespace testing_support
