#pragma once
// Faults of the disk under the preference store, for tests that check what a
// killed game or a full disk leaves behind. Nothing here is active unless a
// test asks for it, in the process or through the environment of a run:
//   TALMESA_PREFS_KILL_AT_WRITE=N  the N-th write to a store file (counted from
//                                  1) ends the process by SIGKILL before it is done
//   TALMESA_PREFS_TORN_AT_WRITE=N  likewise, after half of that write reached the file
//   TALMESA_PREFS_FULL_FROM_WRITE=N  from the N-th write on, every write that
//                                  would make a file longer fails as on a full disk
// A shim under SQLite (a VFS that passes everything on to the usual one) does it.
#include <cstdint>

namespace talmesa::disk_faults {

// Installs the shim as SQLite's default file layer; harmless twice. Without
// faults set it only counts, from 0 at each install.
void install();
// SQLite's own file layer the default again, every fault off and every count
// and watch cleared: what a test that installed the shim leaves behind, so
// that stores opened after it meet the disk as a player's game does.
// Connections opened through the shim go on working through it.
void uninstall();
// install() with the faults the environment asks for, when it asks for any.
void install_from_environment();
bool installed();

// Writes to store files seen by the shim since it was installed.
std::int64_t writes();
// 0 turns a fault off.
void kill_at_write(std::int64_t n, bool torn = false);
void full_from_write(std::int64_t n);
// A full disk from now on (true) or room again (false).
void set_full(bool full);

// What the calling thread does to the disk from now on is counted, so a test
// can check that the game's own thread never copies the WAL into the file or
// waits for the disk to sync.
void watch_this_thread();
struct Watched {
    std::int64_t main_file_writes = 0;  // writes to the database file itself (not its WAL)
    std::int64_t syncs = 0;             // fsyncs of any store file
};
Watched watched();

}  // namespace talmesa::disk_faults
