/*
 * Replays a line-based journal of preference transactions into a map, reads the same kind of map
 * out of a SQLite file, and describes where the two disagree. replay_journal keeps one transaction
 * open at a time, folds it into the committed map when its commit line arrives, and hands back a
 * transaction still open at the end. journal_mismatch then takes that result and the map from
 * read_store_file, and accepts the file with or without the open transaction. The two readers
 * share no state, so either may run first.
 */
#include "tests/support/commit_journal.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <sstream>

namespace talmesa::testing {

namespace {

// Takes lower-case digits only, so "4a" gives 4 * 16 + 10 = 74, the byte 'J', while "4A" or an odd
// length fails. Empty input succeeds with an empty result; after a bad digit `out` holds the bytes
// decoded so far.
bool unhex(const std::string& text, std::string& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The clear comes first so that values set in the same transaction survive it. A key set twice
// keeps its later value.
void apply_transaction(StoredMap& map, const JournalTransaction& t) {
    if (t.delete_all) map.clear();
    for (const auto& [key, value] : t.sets) map[key] = value;
}

std::string show(const PrefValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return "int " + std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    return "text '" + std::get<std::string>(v).substr(0, 40) + "'";
}

// Types must match, so int 1 and float 1 differ. Floats are compared by their bits: a NaN equals
// an identical NaN, and 0.0 differs from -0.0, neither of which == would give.
bool same(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<float>(&a)) {
        std::uint32_t x, y;
        const float fb = std::get<float>(b);
        std::memcpy(&x, fa, 4);
        std::memcpy(&y, &fb, 4);
        return x == y;
    }
    return a == b;
}

// An empty result means the maps are equal, which journal_mismatch relies on. Both loops share
// `shown`, and the ninth difference ends the list with "...".
std::string differences(const StoredMap& expected, const StoredMap& file) {
    std::string out;
    int shown = 0;
    for (const auto& [key, value] : expected) {
        const auto it = file.find(key);
        if (it == file.end()) {
            out += "'" + key + "' missing (committed " + show(value) + "); ";
        } else if (!same(it->second, value)) {
            out += "'" + key + "' is " + show(it->second) + ", committed " + show(value) + "; ";
        } else {
            continue;
        }
        if (++shown > 8) return out + "...";
    }
    // Keys in both maps were compared above, so this pass looks only for extra ones.
    for (const auto& [key, value] : file) {
        if (expected.count(key) == 0) {
            out += "'" + key + "' never committed but there (" + show(value) + "); ";
            if (++shown > 8) return out + "...";
        }
    }
    return out;
}

}  // namespace

JournalReplay replay_journal(const std::string& text, StoredMap before) {
    JournalReplay r;
    r.committed = std::move(before);
    std::optional<JournalTransaction> open;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // If the torn line is the commit itself, the transaction stays open and is returned as in
        // flight.
        if (end == std::string::npos) break;  // torn by the kill
        std::istringstream line(text.substr(start, end - start));
        start = end + 1;
        std::string tag;
        line >> tag;
        if (tag == "B") {
            // One run writes one transaction at a time.
            if (open) {
                r.error = "a transaction began before the one before it ended";
                return r;
            }
            open.emplace();
        } else if (tag == "X" && open) {
            open->delete_all = true;
        } else if (tag == "S" && open) {
            std::string key_hex, type, value_text, key;
            line >> key_hex >> type;
            // An empty text leaves nothing after the type; value_text then stays empty and decodes
            // to an empty string.
            std::getline(line >> std::ws, value_text);
            if (!unhex(key_hex, key)) {
                r.error = "bad key " + key_hex;
                return r;
            }
            if (type == "i") {
                open->sets.emplace_back(key, static_cast<std::int32_t>(std::stol(value_text)));
            } else if (type == "f") {
                // Floats are journalled as the hex of their bits, so 3f800000 becomes exactly 1.0
                // and no decimal rounding can upset the comparison in same().
                const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(value_text, nullptr, 16));
                float f;
                std::memcpy(&f, &bits, 4);
                open->sets.emplace_back(key, f);
            } else {
                std::string s;
                if (!unhex(value_text, s)) {
                    r.error = "bad text " + value_text;
                    return r;
                }
                open->sets.emplace_back(key, s);
            }
        } else if ((tag == "C" || tag == "R") && open) {
            // A rollback only drops the open transaction; neither the map nor the counts change.
            if (tag == "C") {
                apply_transaction(r.committed, *open);
                ++r.transactions;
                r.writes += static_cast<long>(open->sets.size());
            }
            open.reset();
        } else {
            r.error = "unexpected line '" + tag + "'";
            return r;
        }
    }
    r.in_flight = std::move(open);
    return r;
}

StoredMap read_store_file(const std::filesystem::path& db_path, std::string& integrity) {
    StoredMap out;
    integrity = "<not opened>";
    // Read-only, so closing copies nothing in: the next run finds the WAL as
    // the killed one left it. Without the WAL's index a read-only connection
    // cannot read it, and SQLite is let to make one.
    sqlite3* db = nullptr;
    // The query forces a real read, since opening alone can succeed on a database that cannot be
    // read. A failed open may still leave a handle, hence the close on both failure paths.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return out;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first row is kept: "ok" for a sound file, otherwise the first problem found.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        integrity = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
            switch (sqlite3_column_type(stmt, 1)) {
                case SQLITE_INTEGER: out[key] = static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1)); break;
                case SQLITE_FLOAT: out[key] = static_cast<float>(sqlite3_column_double(stmt, 1)); break;
                default: {
                    // SQLite returns a null pointer for a zero-length blob, which must become an
                    // empty string.
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, 1));
                    out[key] = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
                }
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

std::string journal_mismatch(const JournalReplay& journal, const StoredMap& file) {
    if (!journal.error.empty()) return "journal: " + journal.error;
    const std::string as_committed = differences(journal.committed, file);
    if (as_committed.empty()) return "";
    // The kill may fall between the store's commit and the journal's line for it, so both outcomes
    // pass, but not a half-applied one. With a=1 committed and a=2, b=3 in flight, a file holding
    // a=1 or a=2, b=3 passes; one holding just a=2 is reported against the committed a=1.
    if (journal.in_flight) {
        StoredMap with = journal.committed;
        apply_transaction(with, *journal.in_flight);
        if (differences(with, file).empty()) return "";
    }
    return as_committed;
}

}  // namespace talmesa::testing
