/*
 * Wraps the files of the system's default VFS so that a chosen call can be made to fail or to end
 * the process. SQLite calls the f* functions through kMethods; those that can meet a fault ask
 * hit() before they touch the real file. Under the power-loss actions writes queue in State::held,
 * reads and sizes are answered from disk and queue together, and a sync or close empties the
 * file's share. State is shared by all connections and has no lock, so calls that use it must not
 * overlap between threads. install() has to run before arm(), and before the connections that are
 * to be tested are opened.
 */
#include "support/faultvfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// `base` must stay the first member: SQLite holds a sqlite3_file pointer to it, and the wrappers
// cast that pointer back to FaultFile. `real` points into the same allocation, just behind this
// struct.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// A write held back until its file is synced (power-loss actions).
struct HeldWrite {
    FaultFile* file;
    sqlite3_int64 offset;
    std::string bytes;
};

struct State {
    // Null until install() has run, which is also how install() knows it has nothing left to do.
    sqlite3_vfs* root = nullptr;
    bool armed = false;
    FaultKind kind = FaultKind::Write;
    int n = 0;
    FaultAction action = FaultAction::Fail;
    bool sticky = false;
    bool fired = false;
    // Indexed by the value of FaultKind, so a new kind needs a larger array.
    int counts[4] = {0, 0, 0, 0};
    std::vector<HeldWrite> held;  // in the order written
    bool tellWait = false;
    int holdExclusiveMs = 0;
    std::function<void()> afterOpen;
};

State& state()
{
    static State s;
    return s;
}

bool holding()
{
    // Firing does not clear `armed`, so the answer changes only through arm() or disarm().
    const State& s = state();
    return s.armed && (s.action == FaultAction::LoseUnsynced || s.action == FaultAction::TearLast);
}

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Writes the held writes of `file` (of every file when null) to the disk.
void flushHeld(FaultFile* file)
{
    // The queue is replayed front to back, so where two writes overlap the later one ends up on
    // the disk.
    std::vector<HeldWrite>& held = state().held;
    for (const HeldWrite& w : held)
        if (!file || w.file == file)
            w.file->real->pMethods->xWrite(w.file->real, w.bytes.data(), int(w.bytes.size()), w.offset);
    held.erase(std::remove_if(held.begin(), held.end(), [file](const HeldWrite& w) { return !file || w.file == file; }),
               held.end());
}

// The power goes at the fault; `inFlight` is the write under way, if any.
[[noreturn]] void cutPower(const HeldWrite* inFlight)
{
    State& s = state();
    // A write that meets the fault is not in the queue yet, so it comes in as `inFlight` and
    // counts as the last one. For a sync or another call the last queued write is taken, whichever
    // file it belongs to.
    const HeldWrite* last = inFlight ? inFlight : s.held.empty() ? nullptr : &s.held.back();
    if (s.action == FaultAction::TearLast && last) {
        // Of a 4096-byte write, the first 2048 bytes reach the file.
        const int half = int(last->bytes.size() / 2);
        last->file->real->pMethods->xWrite(last->file->real, last->bytes.data(), half, last->offset);
    }
    std::raise(SIGKILL);
    std::abort();
}

// True when this call is to fail; does not return when it is to kill.
bool hit(FaultKind kind, const HeldWrite* inFlight = nullptr)
{
    State& s = state();
    // Counting goes on while disarmed, which lets a test measure how many calls a step makes
    // before it picks n.
    const int seen = ++s.counts[int(kind)];
    if (!s.armed || kind != s.kind)
        return false;
    // With n = 3 the third call fails and the fourth passes; with sticky the fourth and later ones
    // fail too.
    if (seen == s.n || (s.sticky && seen > s.n)) {
        s.fired = true;
        if (s.action == FaultAction::Kill)
            std::raise(SIGKILL);
        if (holding())
            cutPower(inFlight);
        return true;
    }
    return false;
}

int fClose(sqlite3_file* f)
{
    // A closed file's writes reach the disk in time, as the system's own would.
    flushHeld(reinterpret_cast<FaultFile*>(f));
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

sqlite3_int64 heldSize(sqlite3_file* f)
{
    // The size is the furthest end of disk and queue: 4096 bytes on disk and a held write of 4096
    // at offset 4096 give 8192.
    sqlite3_int64 size = 0;
    real(f)->pMethods->xFileSize(real(f), &size);
    for (const HeldWrite& w : state().held)
        if (w.file == reinterpret_cast<FaultFile*>(f))
            size = std::max(size, w.offset + sqlite3_int64(w.bytes.size()));
    return size;
}

int fRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off)
{
    if (hit(FaultKind::Read))
        return SQLITE_IOERR_CORRUPTFS;
    const int rc = real(f)->pMethods->xRead(real(f), p, n, off);
    // A short read goes on, because the missing tail may be in the queue. Other errors are
    // returned as they are.
    if (state().held.empty() || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ))
        return rc;
    // What the held writes of the file put there, as a read of the cache sees it.
    auto* out = static_cast<char*>(p);
    for (const HeldWrite& w : state().held) {
        if (w.file != reinterpret_cast<FaultFile*>(f))
            continue;
        // Only the overlap is copied. Reading 16 bytes at offset 24 over a held write of 4096 at
        // offset 0 gives from = 24 and to = 40, so bytes 24 to 39 of the write go to the start of
        // the buffer. Later writes overlay earlier ones, as in the queue's order.
        const sqlite3_int64 from = std::max(off, w.offset);
        const sqlite3_int64 to = std::min(off + n, w.offset + sqlite3_int64(w.bytes.size()));
        if (from < to)
            std::memcpy(out + (from - off), w.bytes.data() + (from - w.offset), size_t(to - from));
    }
    // The root's result knows only the disk, so whether the read was short is decided again with
    // the held writes counted.
    return off + n <= heldSize(f) ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int fWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    if (holding()) {
        // The bytes are copied because SQLite's buffer is only good for the length of this call.
        HeldWrite w{reinterpret_cast<FaultFile*>(f), off, std::string(static_cast<const char*>(p), size_t(n))};
        if (hit(FaultKind::Write, &w))
            return SQLITE_IOERR_WRITE;
        state().held.push_back(std::move(w));
        return SQLITE_OK;
    }
    if (hit(FaultKind::Write))
        return state().action == FaultAction::Full ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}

int fTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (hit(FaultKind::FileOp))
        return SQLITE_IOERR_TRUNCATE;
    for (HeldWrite& w : state().held) {
        if (w.file != reinterpret_cast<FaultFile*>(f))
            continue;
        w.bytes.resize(size_t(std::clamp<sqlite3_int64>(size - w.offset, 0, sqlite3_int64(w.bytes.size()))));
    }
    return real(f)->pMethods->xTruncate(real(f), size);
}

int fSync(sqlite3_file* f, int flags)
{
    // The fault is tested before the flush, so a power cut at this sync still finds the file's
    // writes in the queue.
    if (hit(FaultKind::Sync))
        return SQLITE_IOERR_FSYNC;
    flushHeld(reinterpret_cast<FaultFile*>(f));
    return real(f)->pMethods->xSync(real(f), flags);
}

int fFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    if (state().held.empty())
        return real(f)->pMethods->xFileSize(real(f), size);
    *size = heldSize(f);
    return SQLITE_OK;
}
int fLock(sqlite3_file* f, int l)
{
    const int rc = real(f)->pMethods->xLock(real(f), l);
    if (rc == SQLITE_OK && l == SQLITE_LOCK_EXCLUSIVE && state().holdExclusiveMs > 0) {
        // Cleared before the sleep, so the hold happens once. The line is flushed first, or a
        // process reading it through a pipe could see it only after the lock is gone.
        const int ms = std::exchange(state().holdExclusiveMs, 0);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // Looks at the root's own answer, so the message means that the lock was really refused.
    // SQLite may retry many times; clearing the flag keeps it to one line.
    if (rc == SQLITE_BUSY && l == SQLITE_LOCK_EXCLUSIVE && state().tellWait) {
        state().tellWait = false;
        std::fputs("waiting\n", stdout);
        std::fflush(stdout);
    }
    return rc;
}
int fUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int fCheckReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fDevice(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int fShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
}
int fShmLock(sqlite3_file* f, int off, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), off, n, flags); }
void fShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int fFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p)
{
    // A mapping would show the disk without the held writes: reads instead.
    if (holding()) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFetch(real(f), off, n, p);
}
int fUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// Version 3 tells SQLite that the shared-memory and fetch entries exist. They forward without a
// check, so the root's files must provide them as well.
const sqlite3_io_methods kMethods = {
    3,        fClose,      fRead,          fWrite,       fTruncate,   fSync,   fFileSize,
    fLock,    fUnlock,     fCheckReserved, fFileControl, fSectorSize, fDevice, fShmMap,
    fShmLock, fShmBarrier, fShmUnmap,      fFetch,       fUnfetch,
};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<FaultFile*>(file);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until there is
    // a real file to close.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    if (hit(FaultKind::FileOp))
        return SQLITE_CANTOPEN;
    sqlite3_vfs* root = state().root;
    const int rc = root->xOpen(root, name, f->real, flags, outFlags);
    // Follows the root's pMethods and not rc, since a failed open that set them still has to be
    // closed.
    if (f->real->pMethods)
        f->base.pMethods = &kMethods;
    // Journals and temporary files do not trigger the callback. It is taken out of the state
    // before it runs, so a database opened inside it does not call it again.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && state().afterOpen)
        std::exchange(state().afterOpen, {})();
    return rc;
}

int vDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (hit(FaultKind::FileOp))
        return SQLITE_IOERR_DELETE;
    sqlite3_vfs* root = state().root;
    return root->xDelete(root, name, syncDir);
}

std::atomic<int> sleepsAsked{0};

int vSleep(sqlite3_vfs*, int microseconds)
{
    // Relaxed order is enough for a plain tally that guards no other data.
    sleepsAsked.fetch_add(1, std::memory_order_relaxed);
    sqlite3_vfs* root = state().root;
    return root->xSleep(root, microseconds);
}

sqlite3_vfs& vfs()
{
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs v;
    return v;
}

}  // namespace

void FaultVfs::install()
{
    State& s = state();
    // A second run would find this VFS as the default and make it its own root, so that opens
    // would call themselves without end.
    if (s.root)
        return;
    sqlite3_initialize();
    s.root = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = vfs();
    // Starting from a copy keeps the root's functions and its pAppData for the calls not replaced
    // below.
    v = *s.root;
    v.pNext = nullptr;
    v.zName = "faults";
    // SQLite allocates this many bytes for each file, which makes room for the root's file behind
    // FaultFile.
    v.szOsFile = int(sizeof(FaultFile)) + s.root->szOsFile;
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xSleep = vSleep;
    sqlite3_vfs_register(&v, 1);
}

void FaultVfs::arm(FaultKind kind, int n, FaultAction action, bool sticky)
{
    State& s = state();
    // Writes still held from an earlier arm go to the disk first, so they are not lost to the new
    // fault.
    flushHeld(nullptr);
    s.armed = true;
    s.kind = kind;
    s.n = n;
    s.action = action;
    s.sticky = sticky;
    s.fired = false;
    std::memset(s.counts, 0, sizeof s.counts);
}

void FaultVfs::disarm()
{
    // The counts and `fired` are left alone and can still be read afterwards.
    flushHeld(nullptr);
    state().armed = false;
}
int FaultVfs::count(FaultKind kind) { return state().counts[int(kind)]; }
void FaultVfs::tellWhenCommitWaits() { state().tellWait = true; }
void FaultVfs::holdWhenLockedAlone(int ms) { state().holdExclusiveMs = ms; }
void FaultVfs::afterNextOpen(std::function<void()> then) { state().afterOpen = std::move(then); }
bool FaultVfs::fired() { return state().fired; }
int FaultVfs::sleeps() { return sleepsAsked.load(std::memory_order_relaxed); }

const char* faultKindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Write: return "write";
    case FaultKind::Sync: return "sync";
    case FaultKind::FileOp: return "file operation";
    case FaultKind::Read: return "read";
    }
    return "?";
}

}  // namespace testing_support
