// A second copy of the program's data layer, run by the tests as a separate
// process: it holds a lock on a data file the way another computer's save
// does, or saves or compacts with a fault armed that kills it with SIGKILL
// at one write, sync or file operation, or cuts the power there.
//
//   test_db_child hold <db> write|exclusive|read [<ms>]   lock, print "ready", wait for a line on stdin
//                                  (or <ms> milliseconds), end
//   test_db_child hold <db> write <ms> <sql>   the same, the write lock held over the statements
//                                  (another computer's save under way), committed at the end
//   test_db_child hold <db> wal|wal-written <ms> <sql>   another program's writer in WAL mode: the
//                                  file switched to WAL and the statements committed (wal-written:
//                                  the log then written back into the file, and kept), then as
//                                  hold; killed, it leaves its log beside the file
//   test_db_child save <db> [<kind> <n> [<end>]]   the test save (see support/faultsave.h)
//   test_db_child save <db> tell   the same, printing "written" once its rows are in and
//                                  "waiting" when its commit is refused the lock
//   test_db_child compact <folder> <file> [<kind> <n> [<end>]]
//   test_db_child compact <folder> <file> hold <ms>   the compaction, printing "ready" once it holds
//                                  the file alone and keeping it <ms> milliseconds longer
//   test_db_child exec <db> <sql>                 another copy's save: the statements in one transaction
//   test_db_child try <db> <sql>    the same without waiting for a lock at all: exit 0 when it
//                                  went in, 1 when it met another's lock
//   test_db_child upgrade <db> <indexes sql> [<kind> <n>]   another copy's index step at its start:
//                                  prints "ready" once it holds the file, waits for a line on stdin,
//                                  then prints "upgraded", "up to date" or "left as it was"
//   test_db_child leftovers <folder>   another user's copy on this computer clearing the work
//                                  files killed writers left (run as root, it first becomes
//                                  nobody): prints how many it removed
// <kind> is write, sync or fileop; <end> is kill (the default), lose (the
// power goes: unsynced writes are lost) or tear (the power goes: the last
// unsynced write reached the disk in part). Exit 0 when the work succeeded.
#include "platform/db/db.h"
#include "platform/text/workfile.h"
#include "support/faultsave.h"
#include "support/faultvfs.h"

#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

int hold(const char* path, const char* how, int ms, const char* statements)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path, &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    const bool write = std::strcmp(how, "write") == 0;
    const bool wal = std::strncmp(how, "wal", 3) == 0;
    // A read: another computer's report, reading inside one transaction.
    const std::string begin
        = wal ? std::string("PRAGMA journal_mode = WAL; BEGIN IMMEDIATE;") + (statements ? statements : "")
                    + ";COMMIT;" + (std::strcmp(how, "wal-written") == 0 ? "PRAGMA wal_checkpoint(FULL);" : "")
        : write ? std::string("BEGIN IMMEDIATE;")
                      + (statements ? statements : "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (99, 'other')") + ";"
        : std::strcmp(how, "read") == 0 ? "BEGIN; SELECT count(*) FROM sqlite_schema;"
                                        : "BEGIN EXCLUSIVE;";
    char* err = nullptr;
    if (sqlite3_exec(h, begin.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "?");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        std::string line;
        std::getline(std::cin, line);
    }
    sqlite3_exec(h, write ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return 0;
}

int exec(const char* path, const char* sql, int waitMs)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path, &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(h, waitMs);
    const std::string all = std::string("BEGIN IMMEDIATE;") + sql + ";COMMIT;";
    char* err = nullptr;
    const int rc = sqlite3_exec(h, all.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s\n", err ? err : "?");
    sqlite3_close(h);
    return rc == SQLITE_OK ? 0 : 1;
}

int upgrade(const char* path, const char* sql)
{
    const db::IndexUpgrade r = db::upgradeIndexes(QString::fromLocal8Bit(path), QString::fromUtf8(sql), [] {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    });
    std::printf("%s\n", r.outcome == db::IndexUpgrade::Upgraded   ? "upgraded"
                        : r.outcome == db::IndexUpgrade::UpToDate ? "up to date"
                                                                  : "left as it was");
    std::fflush(stdout);
    return 0;
}

void armFrom(int argc, char** argv, int at)
{
    if (argc <= at + 1)
        return;
    const std::string kind = argv[at];
    const std::string end = argc > at + 2 ? argv[at + 2] : "kill";
    FaultVfs::install();
    FaultVfs::arm(kind == "write"  ? FaultKind::Write
                  : kind == "sync" ? FaultKind::Sync
                                   : FaultKind::FileOp,
                  std::atoi(argv[at + 1]),
                  end == "lose"   ? FaultAction::LoseUnsynced
                  : end == "tear" ? FaultAction::TearLast
                                  : FaultAction::Kill);
}

int leftovers(const char* folder)
{
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
            std::fprintf(stderr, "cannot become nobody\n");
            return 3;
        }
    }
    std::printf("%d\n", workfile::removeLeftovers(QString::fromLocal8Bit(folder)));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string what = argv[1];
    if (what == "hold" && argc >= 4)
        return hold(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : -1, argc >= 6 ? argv[5] : nullptr);
    if (what == "exec" && argc >= 4)
        return exec(argv[2], argv[3], 5000);
    if (what == "try" && argc >= 4)
        return exec(argv[2], argv[3], 0);
    if (what == "leftovers")
        return leftovers(argv[2]);
    if (what == "upgrade" && argc >= 4) {
        armFrom(argc, argv, 4);
        return upgrade(argv[2], argv[3]);
    }
    if (what == "save") {
        const bool tell = argc == 4 && std::strcmp(argv[3], "tell") == 0;
        std::function<void()> written;
        if (tell) {
            FaultVfs::install();
            FaultVfs::tellWhenCommitWaits();
            written = [] {
                std::printf("written\n");
                std::fflush(stdout);
            };
        } else {
            armFrom(argc, argv, 3);
        }
        try {
            testing_support::faultSave(QString::fromLocal8Bit(argv[2]), written);
        } catch (const db::Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (what == "compact" && argc >= 4) {
        if (argc == 6 && std::strcmp(argv[4], "hold") == 0) {
            FaultVfs::install();
            FaultVfs::holdWhenLockedAlone(std::atoi(argv[5]));
        } else {
            armFrom(argc, argv, 4);
        }
        const db::CompactResult r = db::CompactDatabase(QString::fromLocal8Bit(argv[2]),
                                                        QString::fromLocal8Bit(argv[3]));
        if (!r.ok)
            std::fprintf(stderr, "%s\n", r.error.toLocal8Bit().constData());
        return r.ok ? 0 : 1;
    }
    return 2;
}
