#include <sqlite3.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/prefs/pref_store.hpp"

namespace talmesa {

namespace {

namespace fs = std::filesystem;

// PRAGMA user_version of the layout below; 0 with no tables is a new file.
constexpr int kSchemaVersion = 1;
// The value column has no declared type, so each value keeps its own: a NUMERIC
// column would turn "007" into 7 and 3.0 into the integer 3.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// Another copy of the game holding a write lock is the only expected wait.
constexpr int kBusyTimeoutMs = 1000;

// Owning handles, so every early return closes what was opened.
struct Db {
    sqlite3* p = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() { reset(); }
    void reset() {
        sqlite3_close_v2(p);
        p = nullptr;
    }
};

struct Stmt {
    sqlite3_stmt* p = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(p); }
    sqlite3_stmt* release() { return std::exchange(p, nullptr); }
};

// Why opening failed: the file's content is unusable (move it aside), or the
// file system refused (never touch the file: the data in it may be fine).
enum class Failure { none, bad_data, io };

struct Attempt {
    Failure failure = Failure::none;
    std::string why;
};

Attempt failed(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    const bool bad_data = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {bad_data ? Failure::bad_data : Failure::io, std::string(doing) + ": " + message};
}

Attempt exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, sql);
    return {};
}

Attempt prepare(sqlite3* db, const char* sql, Stmt& out, unsigned flags = 0) {
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &out.p, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, sql);
    return {};
}

// Runs a statement expected to give one row and reads its first column as text.
Attempt query_text(sqlite3* db, const char* sql, std::string& out) {
    Stmt stmt;
    if (Attempt a = prepare(db, sql, stmt); a.failure != Failure::none) return a;
    const int rc = sqlite3_step(stmt.p);
    if (rc != SQLITE_ROW) return failed(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc, sql);
    const unsigned char* text = sqlite3_column_text(stmt.p, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
    return {};
}

Attempt check_integrity(sqlite3* db) {
    // quick_check reads every page, so a truncated file is caught here and not
    // halfway through the game; the store is small, so this costs little.
    std::string result;
    if (Attempt a = query_text(db, "PRAGMA quick_check", result); a.failure != Failure::none) return a;
    if (result != "ok") return {Failure::bad_data, "integrity check: " + result};
    return {};
}

// What SQLite does with a header it doesn't know is no help here: a newer
// schema format refuses to open ("unsupported file format") and a newer
// write version opens read-only, and both look like the file system's fault.
// A file of ours never has either, so such a header is bad data.
Attempt check_header(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};  // a new file, or one SQLite will explain
    unsigned char header[100];
    const std::size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (n < sizeof header) return {};  // empty is new; shorter SQLite calls not a database
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return {};
    const int write_version = header[18], read_version = header[19];
    if (write_version < 1 || write_version > 2 || read_version < 1 || read_version > 2)
        return {Failure::bad_data, "file format versions " + std::to_string(write_version) + "/" +
                                       std::to_string(read_version) + " are not SQLite 3's"};
    const std::uint32_t schema_format = (std::uint32_t{header[44]} << 24) | (std::uint32_t{header[45]} << 16) |
                                        (std::uint32_t{header[46]} << 8) | std::uint32_t{header[47]};
    if (schema_format > 4) return {Failure::bad_data, "unsupported schema format " + std::to_string(schema_format)};
    return {};
}

// Sets `fresh` for a file with nothing in it yet; anything but our own layout is bad data.
Attempt check_schema(sqlite3* db, bool& fresh) {
    std::string version_text;
    std::string objects_text;
    if (Attempt a = query_text(db, "PRAGMA user_version", version_text); a.failure != Failure::none) return a;
    if (Attempt a = query_text(db, "SELECT count(*) FROM sqlite_schema", objects_text); a.failure != Failure::none) return a;
    const long version = std::strtol(version_text.c_str(), nullptr, 10);
    const long objects = std::strtol(objects_text.c_str(), nullptr, 10);
    fresh = version == 0 && objects == 0;
    if (fresh) return {};
    if (version != kSchemaVersion) return {Failure::bad_data, "unknown schema version " + version_text};

    // Exactly our one table, as we create it: a trigger, view, index, constraint
    // or column type of anyone else's would make our writes fail, lose rows or hang.
    Stmt schema;
    if (Attempt a = prepare(db, "SELECT type, name, sql FROM sqlite_schema", schema); a.failure != Failure::none)
        return a;
    int ours = 0, rc;
    std::string other;
    while ((rc = sqlite3_step(schema.p)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(schema.p, col);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        if (text(0) == "table" && text(1) == "prefs" && text(2) == kCreateTable) {
            ++ours;
        } else if (other.empty()) {
            other = text(0) + " " + text(1);
        }
    }
    if (rc != SQLITE_DONE) return failed(db, rc, "reading the table layout");
    if (!other.empty()) return {Failure::bad_data, "unknown layout: " + other};
    if (ours != 1) return {Failure::bad_data, "unknown layout: no table of ours"};
    return {};
}

Attempt load_values(sqlite3* db, PrefValues& values, Log& log, const fs::path& path) {
    Stmt select;
    if (Attempt a = prepare(db, kSelectAll, select); a.failure != Failure::none) return a;
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(select.p)) == SQLITE_ROW) {
        const char* key_text = reinterpret_cast<const char*>(sqlite3_column_text(select.p, 0));
        const std::string key(key_text ? key_text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.p, 0)));
        switch (sqlite3_column_type(select.p, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(select.p, 1);
                if (v < INT32_MIN || v > INT32_MAX) {
                    ++skipped;
                } else {
                    values.set(key, static_cast<std::int32_t>(v));
                }
                break;
            }
            case SQLITE_FLOAT:
                // Written from a float, so narrowing back is exact.
                values.set(key, static_cast<float>(sqlite3_column_double(select.p, 1)));
                break;
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select.p, 1));
                values.set(key, std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.p, 1))));
                break;
            }
            default:  // NULL or BLOB: nothing this store writes
                ++skipped;
                break;
        }
    }
    if (rc != SQLITE_DONE) return failed(db, rc, "reading the values");
    if (skipped > 0) {
        log.line("prefs: " + path.string() + ": " + std::to_string(skipped) +
                 " stored values of a type we don't write were ignored");
    }
    return {};
}

struct Opened {
    Db db;
    Stmt upsert;
    Stmt delete_all;
    PrefValues values;
};

std::string utc_stamp();

// A folder (or anything but a file) where SQLite keeps the WAL or its index
// would stop every open; it holds nothing of ours, so it goes aside and the
// store itself opens as it is.
void set_aside_odd_companions(const fs::path& path, Log& log) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = path.string() + suffix;
        const fs::file_status st = fs::symlink_status(companion, ec);
        if (ec || st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular) continue;
        const fs::path aside = companion.string() + ".corrupt-" + utc_stamp();
        fs::rename(companion, aside, ec);
        log.line("prefs: " + companion.string() + " is not a file; " +
                 (ec ? "it could not be moved: " + ec.message() : "moved it to " + aside.string()));
    }
}

Attempt open_read_write(const fs::path& path, Opened& out, Log& log) {
    set_aside_odd_companions(path, log);
    if (Attempt a = check_header(path); a.failure != Failure::none) return a;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (const int rc = sqlite3_open_v2(path.c_str(), &out.db.p, flags, nullptr); rc != SQLITE_OK) {
        return failed(out.db.p, rc, "opening");
    }
    sqlite3* db = out.db.p;
    // SQLite quietly opens a file it may not write read-only; that is no store.
    if (sqlite3_db_readonly(db, "main") == 1) return {Failure::io, "the file is read-only"};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing normally checkpoints and deletes the WAL; a bad file must be moved
    // aside with its companions as they were, so that waits until it proved good.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Only reads until the file is known to be ours, so a bad file is moved aside untouched.
    if (Attempt a = check_integrity(db); a.failure != Failure::none) return a;
    bool fresh = false;
    if (Attempt a = check_schema(db, fresh); a.failure != Failure::none) return a;

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    if (Attempt a = query_text(db, "PRAGMA journal_mode=WAL", mode); a.failure != Failure::none) return a;
    // Without WAL (a file system with no shared memory) each commit still reaches the
    // file before returning; it is only slower.
    if (mode != "wal") log.line("prefs: " + path.string() + ": journal mode is '" + mode + "', not WAL");
    // In WAL a commit is in the file when it returns; NORMAL only skips the fsync, which
    // matters for power loss, not for a killed game.
    if (Attempt a = exec(db, "PRAGMA synchronous=NORMAL"); a.failure != Failure::none) return a;

    if (fresh) {
        const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; PRAGMA user_version=" +
                                   std::to_string(kSchemaVersion) + "; COMMIT;";
        if (Attempt a = exec(db, create.c_str()); a.failure != Failure::none) {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A new file that cannot take its table is the file system's fault.
            a.failure = Failure::io;
            return a;
        }
    }
    if (Attempt a = load_values(db, out.values, log, path); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, kUpsert, out.upsert, SQLITE_PREPARE_PERSISTENT); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, kDeleteAll, out.delete_all, SQLITE_PREPARE_PERSISTENT); a.failure != Failure::none)
        return a;
    return {};
}

// A file URI for `path`: everything but unreserved characters and '/' is escaped,
// so no character of the path can turn into a URI parameter.
std::string file_uri(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const std::string raw = (ec ? path : absolute).string();
    std::string uri = "file:";
    for (const unsigned char c : raw) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// What a file we may not write still holds, for the in-memory fallback. A WAL
// file needs its -shm to be read normally; immutable reads the main file alone.
std::optional<PrefValues> read_only_values(const fs::path& path, Log& log) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    for (const char* parameters : {"?mode=ro", "?immutable=1"}) {
        Db db;
        const std::string uri = file_uri(path) + parameters;
        if (sqlite3_open_v2(uri.c_str(), &db.p, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            continue;
        bool fresh = false;
        if (check_schema(db.p, fresh).failure != Failure::none) continue;
        PrefValues values;
        if (!fresh && load_values(db.p, values, log, path).failure != Failure::none) continue;
        return values;
    }
    return std::nullopt;
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

bool path_taken(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Moves the file and its WAL companions to "<path>.corrupt-<stamp>[-N]" (the
// companions keep their suffix, so the copy still opens as it was). Returns the
// new name, or an empty path with `error` set.
fs::path move_aside(const fs::path& path, std::string& error) {
    const std::string base = path.string() + ".corrupt-" + utc_stamp();
    fs::path kept;
    for (int n = 1; kept.empty() && n < 10000; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (!path_taken(candidate) && !path_taken(candidate + "-wal") && !path_taken(candidate + "-shm")) kept = candidate;
    }
    if (kept.empty()) {
        error = "no free name next to it";
        return {};
    }
    std::error_code ec;
    fs::rename(path, kept, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = path.string() + suffix;
        if (!path_taken(companion)) continue;
        // A WAL left behind would be replayed into the new, empty file.
        fs::rename(companion, kept.string() + suffix, ec);
        if (ec) {
            error = std::string(suffix) + " file: " + ec.message();
            return {};
        }
    }
    return kept;
}

std::unique_ptr<PrefStore> fallback(const fs::path& path, Log& log, const std::string& why, bool read_existing) {
    auto store = std::make_unique<MemoryPrefStore>(log);
    std::size_t kept_values = 0;
    if (read_existing) {
        if (const std::optional<PrefValues> values = read_only_values(path, log)) {
            kept_values = values->size();
            values->for_each([&](const std::string& key, const PrefValue& value) {
                if (const auto* i = std::get_if<std::int32_t>(&value)) {
                    store->set_int(key, *i);
                } else if (const auto* f = std::get_if<float>(&value)) {
                    store->set_float(key, *f);
                } else {
                    store->set_string(key, std::get<std::string>(value));
                }
            });
        }
    }
    log.line("prefs: " + path.string() + " cannot be written (" + why +
             "); preferences are kept in memory for this run only, starting from " + std::to_string(kept_values) +
             " stored values");
    return store;
}

}  // namespace

std::unique_ptr<PrefStore> SqlitePrefStore::open(const fs::path& path, Log& log) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) return fallback(path, log, "its folder cannot be created: " + ec.message(), false);

    auto opened = std::make_unique<Opened>();
    Attempt attempt = open_read_write(path, *opened, log);
    if (attempt.failure == Failure::bad_data) {
        opened = std::make_unique<Opened>();  // closes the file before it is moved
        std::string error;
        const fs::path kept = move_aside(path, error);
        if (kept.empty()) {
            return fallback(path, log, "it cannot be read (" + attempt.why + ") nor moved aside (" + error + ")", false);
        }
        log.line("prefs: " + path.string() + " could not be read (" + attempt.why + "); kept as " + kept.string() +
                 ", starting with empty preferences");
        attempt = open_read_write(path, *opened, log);
    }
    if (attempt.failure != Failure::none) {
        opened.reset();
        return fallback(path, log, attempt.why, true);
    }
    sqlite3* db = std::exchange(opened->db.p, nullptr);
    return std::unique_ptr<PrefStore>(new SqlitePrefStore(db, opened->upsert.release(), opened->delete_all.release(),
                                                          std::move(opened->values), path, log));
}

SqlitePrefStore::SqlitePrefStore(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* delete_all, PrefValues values,
                                 fs::path path, Log& log)
    : db_(db), upsert_(upsert), delete_all_(delete_all), values_(std::move(values)), path_(std::move(path)), log_(log) {}

SqlitePrefStore::~SqlitePrefStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_all_);
    sqlite3_close_v2(db_);
}

bool SqlitePrefStore::write(std::string_view key, PrefValue value) {
    if (!pref_value_storable(value)) {
        log_.line("prefs: NaN for " + quoted(key) + " not stored");
        return false;
    }
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text64(upsert_, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert_, 2, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text64(upsert_, 2, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) log_failure(quoted(key), rc);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) return false;
    values_.set(key, std::move(value));
    return true;
}

bool SqlitePrefStore::delete_all() {
    // One statement is one transaction: either every key goes or none does.
    const int rc = sqlite3_step(delete_all_);
    if (rc != SQLITE_DONE) log_failure("the deletion of all preferences", rc);
    sqlite3_reset(delete_all_);
    if (rc != SQLITE_DONE) return false;
    values_.clear();
    return true;
}

void SqlitePrefStore::log_failure(std::string_view what, int rc) {
    log_.line("prefs: could not store " + std::string(what) + " in " + path_.string() + ": " + sqlite3_errmsg(db_) +
              " (code " + std::to_string(rc) + ")");
    // A statement outside a transaction rolls itself back; make sure nothing stays open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace talmesa
