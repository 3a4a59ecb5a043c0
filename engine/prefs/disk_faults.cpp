/*
 * Slips a counting layer between SQLite and its usual VFS, so that a chosen write can kill the
 * process or fail for lack of room. install() records the default VFS and registers the shim above
 * it; each file opened from then on carries the real handle behind the shim's own, and calls are
 * forwarded to it. Faults act only in the write path, steered by process-wide atomics that a test
 * sets from one thread while SQLite may write from another. One write counter numbers the writes
 * of all shimmed files together, so fault numbers mean nothing until install() has reset it.
 */
#include "engine/prefs/disk_faults.hpp"

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace talmesa::disk_faults {

namespace {

std::atomic<std::int64_t> g_writes{0};
// 0 means no kill, which works because the first write is number 1.
std::atomic<std::int64_t> g_kill_at{0};
std::atomic<bool> g_torn{false};
std::atomic<std::int64_t> g_full_from{0};
std::atomic<bool> g_full{false};
// The default id belongs to no running thread, so nothing is counted until a watch begins.
std::atomic<std::thread::id> g_watched{};
std::atomic<std::int64_t> g_watched_main_writes{0};
std::atomic<std::int64_t> g_watched_syncs{0};

// Null until the first install(), then kept for good: connections opened through the shim still
// need it after uninstall().
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim{};
std::once_flag g_once;

// Our file handle, with the real layer's own right after it.
struct ShimFile {
    // Must stay the first member: SQLite passes a pointer to this base, and real() casts it back
    // to the whole ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
    bool main_db;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
bool watched_thread() { return g_watched.load() == std::this_thread::get_id(); }

int shim_close(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
int shim_read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
// The number is taken by one atomic increment, so even with several threads writing exactly one
// write matches the kill number. A write refused as full has used up its number too.
int shim_write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    sqlite3_file* r = real(f);
    const std::int64_t n = ++g_writes;
    if (watched_thread() && reinterpret_cast<ShimFile*>(f)->main_db) ++g_watched_main_writes;
    // A torn write of 4096 bytes puts the first 2048 in the file; one of a single byte puts none.
    // SIGKILL cannot be caught, so neither SQLite nor any destructor gets to tidy up.
    if (const std::int64_t kill_at = g_kill_at.load(); kill_at != 0 && n == kill_at) {
        if (g_torn.load() && amt > 1) r->pMethods->xWrite(r, buf, amt / 2, off);
        ::raise(SIGKILL);
    }
    const std::int64_t full_from = g_full_from.load();
    if (g_full.load() || (full_from != 0 && n >= full_from)) {
        // Bytes already on the disk can be written over; growing needs room.
        sqlite3_int64 size = 0;
        // In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and pass; the same write
        // at offset 8192 would end at 12288 and gets SQLITE_FULL. A size that cannot be read
        // counts as full.
        if (r->pMethods->xFileSize(r, &size) != SQLITE_OK || off + amt > size) return SQLITE_FULL;
    }
    return r->pMethods->xWrite(r, buf, amt, off);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
// Counted before the call, so a sync that fails is included.
int shim_sync(sqlite3_file* f, int flags) {
    if (watched_thread()) ++g_watched_syncs;
    return real(f)->pMethods->xSync(real(f), flags);
}
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shim_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shim_check_reserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shim_file_control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shim_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shim_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// kMethods announces version 3 whatever the real layer offers, so its version has to be checked
// here before the slot is used.
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    const sqlite3_io_methods* m = real(f)->pMethods;
    return m->iVersion >= 2 && m->xShmMap ? m->xShmMap(real(f), page, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shim_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shim_shm_unmap(sqlite3_file* f, int delete_flag) {
    const sqlite3_io_methods* m = real(f)->pMethods;
    return m->iVersion >= 2 && m->xShmUnmap ? m->xShmUnmap(real(f), delete_flag) : SQLITE_OK;
}
// A null pointer with SQLITE_OK tells SQLite that no mapping is to be had, and it reads the page
// through xRead instead.
int shim_fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
    const sqlite3_io_methods* m = real(f)->pMethods;
    if (m->iVersion < 3 || !m->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(real(f), off, amt, out);
}
int shim_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    const sqlite3_io_methods* m = real(f)->pMethods;
    return m->iVersion >= 3 && m->xUnfetch ? m->xUnfetch(real(f), off, p) : SQLITE_OK;
}

// Filled by position in the order of sqlite3_io_methods. Neighbours such as lock and unlock have
// the same signature, so swapping them would still compile.
const sqlite3_io_methods kMethods = {
    3,           shim_close,      shim_read,        shim_write,      shim_truncate,  shim_sync,
    shim_file_size, shim_lock,    shim_unlock,      shim_check_reserved, shim_file_control, shim_sector_size,
    shim_device, shim_shm_map,    shim_shm_lock,    shim_shm_barrier, shim_shm_unmap, shim_fetch,
    shim_unfetch,
};

// The real handle lives in the bytes directly after ShimFile, which SQLite allocates because
// install() adds them to szOsFile. The open flags tell the main database from its WAL and
// journals, and that is kept for the watch in shim_write.
int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, out_flags);
    // SQLite closes a file that failed to open only when it has methods.
    if (shim->real->pMethods) shim->base.pMethods = &kMethods;
    return rc;
}
// This and the calls below hand over g_real instead of the VFS they were given, since a layer may
// look up its own data through that pointer.
int shim_delete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int shim_access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int shim_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* shim_dl_open(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void shim_dl_error(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*shim_dl_sym(sqlite3_vfs*, void* lib, const char* sym))(void) { return g_real->xDlSym(g_real, lib, sym); }
void shim_dl_close(sqlite3_vfs*, void* lib) { g_real->xDlClose(g_real, lib); }
int shim_randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int shim_sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int shim_current_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int shim_last_error(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
// The fallback turns days into milliseconds: 1.5 days give 129600000.
int shim_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    if (g_real->iVersion >= 2 && g_real->xCurrentTimeInt64) return g_real->xCurrentTimeInt64(g_real, out);
    double days = 0;
    const int rc = g_real->xCurrentTime(g_real, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

// Gives 0, meaning no fault, unless the whole text is a positive number that fits: "12" gives 12,
// while "12x", "-3" and an overflowing value give 0.
std::int64_t env_number(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    std::int64_t n = 0;
    const std::string_view s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && n > 0 ? n : 0;
}

}  // namespace

void install() {
    // The table is built once, and g_real is looked up before the shim is registered; found
    // afterwards, the default would be the shim, forwarding to itself without end. Registration
    // stays outside, so install() works again after uninstall().
    std::call_once(g_once, [] {
        sqlite3_initialize();
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real) return;
        g_shim.iVersion = 2;
        g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
        g_shim.mxPathname = g_real->mxPathname;
        g_shim.zName = "talmesa-disk-faults";
        g_shim.xOpen = shim_open;
        g_shim.xDelete = shim_delete;
        g_shim.xAccess = shim_access;
        g_shim.xFullPathname = shim_full_pathname;
        g_shim.xDlOpen = shim_dl_open;
        g_shim.xDlError = shim_dl_error;
        g_shim.xDlSym = shim_dl_sym;
        g_shim.xDlClose = shim_dl_close;
        g_shim.xRandomness = shim_randomness;
        g_shim.xSleep = shim_sleep;
        g_shim.xCurrentTime = shim_current_time;
        g_shim.xGetLastError = shim_last_error;
        g_shim.xCurrentTimeInt64 = shim_current_time_int64;
    });
    // A repeated call returns before the reset, so the running count survives it.
    if (!g_real || installed()) return;
    g_writes = 0;
    sqlite3_vfs_register(&g_shim, 1);
}

// The shim stays registered under its name and only stops being the default. Turning full off also
// clears the full-from number.
void uninstall() {
    kill_at_write(0);
    set_full(false);
    g_watched = std::thread::id{};
    g_watched_main_writes = 0;
    g_watched_syncs = 0;
    if (installed()) sqlite3_vfs_register(g_real, 1);
    g_writes = 0;
}

void install_from_environment() {
    const std::int64_t kill = env_number("TALMESA_PREFS_KILL_AT_WRITE");
    const std::int64_t torn = env_number("TALMESA_PREFS_TORN_AT_WRITE");
    const std::int64_t full = env_number("TALMESA_PREFS_FULL_FROM_WRITE");
    if (kill == 0 && torn == 0 && full == 0) return;
    install();
    // Torn wins when both kill variables are set, as there is a single kill number. Full combines
    // with either: full from 5 and kill at 7 refuse growth in writes 5 and 6, then end the process
    // at 7.
    if (torn != 0) {
        kill_at_write(torn, true);
    } else if (kill != 0) {
        kill_at_write(kill, false);
    }
    if (full != 0) full_from_write(full);
}

bool installed() { return g_real != nullptr && sqlite3_vfs_find(nullptr) == &g_shim; }

std::int64_t writes() { return g_writes.load(); }

// The torn flag is stored first, so a write on another thread that sees the new number also sees
// its kind. The match is exact: after 5 writes, n = 5 does not fire, while n = 6 hits the next
// one.
void kill_at_write(std::int64_t n, bool torn) {
    g_torn = torn;
    g_kill_at = n;
}

// Unlike the kill number, one already passed takes effect at the next write.
void full_from_write(std::int64_t n) { g_full_from = n; }

void set_full(bool full) {
    g_full = full;
    if (!full) g_full_from = 0;
}

// Only one thread is watched at a time; a later call moves the watch and restarts both counts.
void watch_this_thread() {
    g_watched_main_writes = 0;
    g_watched_syncs = 0;
    g_watched = std::this_thread::get_id();
}

Watched watched() { return {g_watched_main_writes.load(), g_watched_syncs.load()}; }

}  // namespace talmesa::disk_faults
