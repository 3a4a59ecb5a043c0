#pragma once
// Shared by the preference store tests: a unique temp dir, file helpers, and
// the checks every failing-write case runs (written to return their findings
// as text, so a forked child can run them and send them to the parent).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa::prefs_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The disk-fault shim under SQLite for as long as it lives, with no fault
// armed; at its end SQLite's own file layer is the default again and every
// fault, count and watch is off, so whatever runs next in the process opens
// its stores on the plain disk.
class DiskFaultsInstalled {
public:
    DiskFaultsInstalled();
    ~DiskFaultsInstalled();
    DiskFaultsInstalled(const DiskFaultsInstalled&) = delete;
    DiskFaultsInstalled& operator=(const DiskFaultsInstalled&) = delete;
};

// An environment variable set for as long as it lives, then as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Names (not paths) of the entries in `dir` that start with `prefix`, sorted.
std::vector<std::string> names_starting_with(const std::filesystem::path& dir, const std::string& prefix);

std::uint32_t bits(float f);

struct Stored {
    std::string key;
    PrefValue value;
};
// Values at the edges of each type, and keys that would break formatted SQL.
const std::vector<Stored>& edge_values();
// Writes through the setter of the value's type; a refused write fails the test.
void write(PrefStore& store, const Stored& s);
// Reads through every getter: the one of the stored type gives the value
// exactly (floats bit for bit), the others give their defaults.
void expect_holds(const PrefStore& store, const Stored& s);

// The values every failure case starts from, and what is wrong with a store
// that should still hold exactly them ("" when nothing is).
void write_baseline(PrefStore& store);
std::string baseline_problems(const PrefStore& store);

// How many log lines refused writes give: one each, or (a store that logs a
// kind of failure once) one for the first and none after.
enum class RefusalLines { each, first_only };

// What reads give after a refused write: what was stored before, or (a store
// that keeps refused writes to store them later) what was asked for.
enum class RefusedReads { stored, asked };

// Every kind of write and delete_all, each expected to be refused: returns
// false, tells a save problem, logs as `lines` says, and reads as `reads` says
// (stored: the baseline and no new key).
std::string refused_write_problems(PrefStore& store, const Log& log, RefusalLines lines = RefusalLines::each,
                                   RefusedReads reads = RefusedReads::stored);

}  // namespace talmesa::prefs_test
