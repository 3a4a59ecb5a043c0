#pragma once
// Reading back what a game run committed to its preference store, from the
// journal the store keeps when TALMESA_PREFS_JOURNAL names a file, and
// comparing it with what the store file holds after the run was killed.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/pref_values.hpp"

namespace talmesa::testing {

using StoredMap = std::map<std::string, PrefValue>;

struct JournalTransaction {
    bool delete_all = false;
    std::vector<std::pair<std::string, PrefValue>> sets;
};

struct JournalReplay {
    StoredMap committed;                          // what every committed transaction leaves
    std::optional<JournalTransaction> in_flight;  // begun and neither committed nor rolled back
    long transactions = 0;                        // committed ones
    long writes = 0;                              // values in committed transactions
    std::string error;                            // a line that makes no sense
};

// Replays the journal of one run over `before`, what the file held when the
// run started; a torn last line is ignored.
JournalReplay replay_journal(const std::string& text, StoredMap before = {});

// Every key and value in a store file, read with SQLite directly (which
// replays its WAL); `integrity` gets PRAGMA integrity_check's answer.
StoredMap read_store_file(const std::filesystem::path& db, std::string& integrity);

// "" when `file` is what the journal committed, or that plus the one
// transaction in flight; otherwise what differs.
std::string journal_mismatch(const JournalReplay& journal, const StoredMap& file);

}  // namespace talmesa::testing
