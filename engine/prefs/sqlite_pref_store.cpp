#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/stop_signal.hpp"
#include "engine/prefs/disk_faults.hpp"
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
// Every statement is bounded in SQLite's own steps, not in time, so a loaded
// machine behaves like any other: the handler runs every kProgressSteps steps,
// a statement may take kMaxProgressCalls of them (5e7 steps, seconds of work;
// ours need a few hundred), and once a stop signal came, only a few.
constexpr int kProgressSteps = 1000;
constexpr int kMaxProgressCalls = 50'000;
constexpr int kStopProgressCalls = 10;
// WAL pages after which the second connection copies the WAL into the file,
// at the next quiet moment: its fsyncs make the file system hold a write
// begun meanwhile (ext4 waits for its journal), so the copy waits until the
// game has not written for more than a frame or so (it saves in bursts,
// seconds apart). Under writes that never pause it goes ahead once the WAL is
// as long as SQLite's own checkpoints let it get.
constexpr int kCheckpointPages = 256;
constexpr int kCheckpointAnywayPages = 1000;
constexpr auto kQuietBeforeCheckpoint = std::chrono::milliseconds(20);
// Failures of one kind after the first are counted and logged at most this often.
constexpr auto kFailureLogInterval = std::chrono::minutes(1);
// A store with no file tries it again at a write at most this often; one with
// a file looks whether it is still the one at the path at most this often.
constexpr auto kRetryInterval = std::chrono::seconds(3);
constexpr auto kFileCheckInterval = std::chrono::seconds(2);

int on_progress(void* user) {
    int& calls = *static_cast<int*>(user);
    ++calls;
    if (stop_signal() != 0 && calls > kStopProgressCalls) return 1;
    return calls > kMaxProgressCalls ? 1 : 0;
}

// Bounds the statements run while it lives.
class Bounded {
public:
    explicit Bounded(sqlite3* db) : db_(db) { sqlite3_progress_handler(db_, kProgressSteps, on_progress, &calls_); }
    ~Bounded() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    Bounded(const Bounded&) = delete;
    Bounded& operator=(const Bounded&) = delete;

private:
    sqlite3* db_;
    int calls_ = 0;
};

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
    int code = SQLITE_OK;  // SQLite's primary result code, when it gave one
    bool unreadable = false;  // what the file holds is not worth reading either
};

// What a result code means for the player's file, in words: the cause first,
// not the statement that met it.
// SQLite says "disk full" only for some writes; growing its shared-memory
// index or the WAL can fail with an I/O error whose cause is the same.
bool is_disk_full(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL) return true;
    if ((rc & 0xff) != SQLITE_IOERR || !db) return false;
    const int error = sqlite3_system_errno(db);
    return error == ENOSPC || error == EDQUOT;
}

std::string cause_of(sqlite3* db, int rc) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (is_disk_full(db, rc)) return "the disk is full";
    switch (rc & 0xff) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_IOERR: return "the disk refused it (" + message + ", code " + std::to_string(rc) + ")";
        case SQLITE_READONLY: return "the file may not be written (" + message + ")";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program is using the file";
        case SQLITE_CANTOPEN: return "the file cannot be opened (" + message + ")";
        case SQLITE_PERM: return "no permission (" + message + ")";
        case SQLITE_INTERRUPT:
            return stop_signal() != 0 ? "the game is stopping" : "a statement ran past its bound";
        default: return message;
    }
}

// Failures that say nothing about the file itself: wait, and try again.
bool is_transient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
           primary == SQLITE_NOMEM || (primary == SQLITE_INTERRUPT && stop_signal() != 0);
}

Attempt failed(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    // A statement of ours that does not finish is a file that is not ours.
    const bool bad_data = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
                          (primary == SQLITE_INTERRUPT && stop_signal() == 0);
    return {bad_data ? Failure::bad_data : Failure::io, cause_of(db, rc) + " (" + std::string(doing) + ")",
            is_disk_full(db, rc) ? SQLITE_FULL : primary};
}

Attempt exec(sqlite3* db, const char* sql, std::string_view doing) {
    Bounded bounded(db);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, doing);
    return {};
}

Attempt prepare(sqlite3* db, const char* sql, Stmt& out, unsigned flags = 0, std::string_view doing = "setting up") {
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &out.p, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, doing);
    return {};
}

// Runs a statement expected to give one row and reads its first column as text.
Attempt query_text(sqlite3* db, const char* sql, std::string& out, std::string_view doing) {
    Stmt stmt;
    if (Attempt a = prepare(db, sql, stmt, 0, doing); a.failure != Failure::none) return a;
    Bounded bounded(db);
    const int rc = sqlite3_step(stmt.p);
    if (rc != SQLITE_ROW) return failed(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc, doing);
    const unsigned char* text = sqlite3_column_text(stmt.p, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
    return {};
}

Attempt check_integrity(sqlite3* db) {
    // quick_check reads every page, so a truncated file is caught here and not
    // halfway through the game; the store is small, so this costs little.
    std::string result;
    if (Attempt a = query_text(db, "PRAGMA quick_check", result, "checking the file"); a.failure != Failure::none)
        return a;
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
    if (Attempt a = query_text(db, "PRAGMA user_version", version_text, "reading the layout version");
        a.failure != Failure::none)
        return a;
    if (Attempt a = query_text(db, "SELECT count(*) FROM sqlite_schema", objects_text, "reading the layout");
        a.failure != Failure::none)
        return a;
    const long version = std::strtol(version_text.c_str(), nullptr, 10);
    const long objects = std::strtol(objects_text.c_str(), nullptr, 10);
    fresh = version == 0 && objects == 0;
    if (fresh) return {};
    if (version != kSchemaVersion) return {Failure::bad_data, "unknown schema version " + version_text};

    // Exactly our one table, as we create it: a trigger, view, index, constraint
    // or column type of anyone else's would make our writes fail, lose rows or hang.
    Stmt schema;
    if (Attempt a = prepare(db, "SELECT type, name, sql FROM sqlite_schema", schema, 0, "reading the layout");
        a.failure != Failure::none)
        return a;
    int ours = 0, rc;
    std::string other;
    Bounded bounded(db);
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
    if (Attempt a = prepare(db, kSelectAll, select, 0, "reading the values"); a.failure != Failure::none) return a;
    int skipped = 0;
    int rc;
    Bounded bounded(db);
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

}  // namespace

struct SqlitePrefStore::Connection {
    Db db;
    Stmt upsert;
    Stmt delete_all;
    Stmt begin;
    Stmt commit;
    Stmt rollback;
    bool wal = false;
};

namespace {

using Connection = SqlitePrefStore::Connection;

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

// `was_fresh` tells a file with nothing of ours in it yet.
Attempt open_read_write(const fs::path& path, Connection& out, PrefValues& values, Log& log, bool* was_fresh = nullptr) {
    set_aside_odd_companions(path, log);
    if (Attempt a = check_header(path); a.failure != Failure::none) return a;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (const int rc = sqlite3_open_v2(path.c_str(), &out.db.p, flags, nullptr); rc != SQLITE_OK) {
        return failed(out.db.p, rc, "opening the file");
    }
    sqlite3* db = out.db.p;
    // SQLite quietly opens a file it may not write read-only; that is no store.
    if (sqlite3_db_readonly(db, "main") == 1) return {Failure::io, "the file may not be written", SQLITE_READONLY};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing normally checkpoints and deletes the WAL; a bad file must be moved
    // aside with its companions as they were, so that waits until it proved good.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Only reads until the file is known to be ours, so a bad file is moved aside untouched.
    if (Attempt a = check_integrity(db); a.failure != Failure::none) return a;
    bool fresh = false;
    if (Attempt a = check_schema(db, fresh); a.failure != Failure::none) return a;
    if (was_fresh) *was_fresh = fresh;

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    if (Attempt a = query_text(db, "PRAGMA journal_mode=WAL", mode, "switching to WAL"); a.failure != Failure::none)
        return a;
    // Without WAL (a file system with no shared memory) each commit still reaches the
    // file before returning; it is only slower.
    out.wal = mode == "wal";
    if (!out.wal) log.line("prefs: " + path.string() + ": journal mode is '" + mode + "', not WAL");
    // In WAL a commit is in the file when it returns; NORMAL only skips the fsync, which
    // matters for power loss, not for a killed game.
    if (Attempt a = exec(db, "PRAGMA synchronous=NORMAL", "setting up"); a.failure != Failure::none) return a;

    if (fresh) {
        const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable + "; PRAGMA user_version=" +
                                   std::to_string(kSchemaVersion) + "; COMMIT;";
        if (Attempt a = exec(db, create.c_str(), "making the table"); a.failure != Failure::none) {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A new file that cannot take its table is the file system's fault.
            a.failure = Failure::io;
            return a;
        }
    }
    if (Attempt a = load_values(db, values, log, path); a.failure != Failure::none) return a;
    const unsigned keep = SQLITE_PREPARE_PERSISTENT;
    if (Attempt a = prepare(db, kUpsert, out.upsert, keep); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, kDeleteAll, out.delete_all, keep); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, "BEGIN IMMEDIATE", out.begin, keep); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, "COMMIT", out.commit, keep); a.failure != Failure::none) return a;
    if (Attempt a = prepare(db, "ROLLBACK", out.rollback, keep); a.failure != Failure::none) return a;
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

// Opens the store at `path` as the start does: its folder is made, and a file
// that is not a store of ours goes aside for a fresh one. `out` is null on failure.
Attempt open_store_file(const fs::path& path, std::unique_ptr<Connection>& out, PrefValues& values, Log& log,
                        bool* was_fresh = nullptr) {
    out.reset();
    values.clear();
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        const bool full = ec == std::errc::no_space_on_device;
        return {Failure::io, "its folder cannot be created: " + ec.message(), full ? SQLITE_FULL : SQLITE_CANTOPEN, true};
    }
    auto connection = std::make_unique<Connection>();
    Attempt attempt = open_read_write(path, *connection, values, log, was_fresh);
    if (attempt.failure == Failure::bad_data) {
        connection = std::make_unique<Connection>();  // closes the file before it is moved
        values.clear();
        std::string error;
        const fs::path kept = move_aside(path, error);
        if (kept.empty()) {
            return {Failure::io, "it cannot be read (" + attempt.why + ") nor moved aside (" + error + ")",
                    SQLITE_CANTOPEN, true};
        }
        log.line("prefs: " + path.string() + " could not be read (" + attempt.why + "); kept as " + kept.string() +
                 ", starting with empty preferences");
        attempt = open_read_write(path, *connection, values, log, was_fresh);
    }
    if (attempt.failure != Failure::none) {
        values.clear();
        return attempt;
    }
    out = std::move(connection);
    return attempt;
}

SqlitePrefStore::FileId file_id(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

bool same_file(const SqlitePrefStore::FileId& a, const SqlitePrefStore::FileId& b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// Taken right after the file is opened: the WAL and its index exist by then.
SqlitePrefStore::FileIds file_ids(const fs::path& path) {
    return {file_id(path), file_id(path.string() + "-wal"), file_id(path.string() + "-shm")};
}

int step_upsert(sqlite3_stmt* upsert, std::string_view key, const PrefValue& value) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text64(upsert, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert, 2, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text64(upsert, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc;
}

int step_once(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

int on_wal_commit(void* checkpointer, sqlite3*, const char*, int pages);

}  // namespace

// Copies the WAL into the file on a thread of its own, through a connection of
// its own, when the game's writes have put enough pages in the WAL. A passive
// checkpoint takes no lock a writer waits for, so the game's thread never
// waits for the copy nor for its fsyncs.
class SqlitePrefStore::Checkpointer {
public:
    static std::unique_ptr<Checkpointer> start(const fs::path& path) {
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return nullptr;
        }
        return std::unique_ptr<Checkpointer>(new Checkpointer(db));
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        sqlite3_interrupt(db_);
        thread_.join();
        sqlite3_close_v2(db_);
    }

    // From the game's thread after every commit: two atomic stores, and a
    // wake-up once the WAL is long enough. Never waits for the copy.
    void committed(int pages) {
        last_commit_ns_.store(now_ns(), std::memory_order_relaxed);
        wal_pages_.store(pages, std::memory_order_relaxed);
        if (pages < kCheckpointPages || requested_.exchange(true)) return;
        {
            std::lock_guard lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }

private:
    explicit Checkpointer(sqlite3* db) : db_(db), thread_([this] { run(); }) {}

    static std::int64_t now_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return wanted_ || stopping_; });
            // A quiet moment: no commit for a while, or a WAL too long to wait on.
            for (;;) {
                if (stopping_) return;
                const auto since = std::chrono::nanoseconds(now_ns() - last_commit_ns_.load(std::memory_order_relaxed));
                if (since >= kQuietBeforeCheckpoint || wal_pages_.load(std::memory_order_relaxed) >= kCheckpointAnywayPages)
                    break;
                wake_.wait_for(lock, kQuietBeforeCheckpoint - since);
            }
            wanted_ = false;
            requested_.store(false);
            lock.unlock();
            checkpoint();
            lock.lock();
        }
    }

    void checkpoint() {
        Bounded bounded(db_);
        int in_wal = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &in_wal, &copied) != SQLITE_OK) return;
        // All of it is in the file: the next transaction starts the WAL over,
        // and the one that does syncs the new WAL header. Done here, with a
        // change that changes nothing, that sync is this thread's and not the
        // game's. A game write just then waits for it (or, begun first, makes
        // this one give way and the game does it after all).
        if (in_wal <= 0 || copied != in_wal) return;
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
        const std::string same = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        const bool done = sqlite3_exec(db_, same.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!done && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::atomic<bool> requested_{false};
    std::atomic<std::int64_t> last_commit_ns_{0};
    std::atomic<int> wal_pages_{0};
    std::thread thread_;  // last: starts once the rest is there
};

namespace {
int on_wal_commit(void* checkpointer, sqlite3*, const char*, int pages) {
    static_cast<SqlitePrefStore::Checkpointer*>(checkpointer)->committed(pages);
    return SQLITE_OK;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}
}  // namespace

// What every transaction is about to commit, and whether it did, in a file a
// test reads after killing the game. Lines:
//   B <n>            transaction n begins; its changes follow
//   X                every key is deleted
//   S <key> i <int>  / S <key> f <float bits, hex> / S <key> s <text>   (key and text in hex)
//   C <n> / R <n>    transaction n committed / was rolled back
// A transaction with no C or R line was cut short by the kill: its changes may
// or may not be in the file.
class SqlitePrefStore::Journal {
public:
    static std::unique_ptr<Journal> from_environment() {
        const char* path = std::getenv("TALMESA_PREFS_JOURNAL");
        if (!path || !*path) return nullptr;
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return nullptr;
        return std::unique_ptr<Journal>(new Journal(fd));
    }
    ~Journal() { ::close(fd_); }

    void begin(bool delete_all, const PrefValues& changes) {
        text_ = "B " + std::to_string(++serial_) + "\n";
        if (delete_all) text_ += "X\n";
        changes.for_each([&](const std::string& key, const PrefValue& value) { add(key, value); });
        put();
    }
    void begin_one(std::string_view key, const PrefValue& value) {
        text_ = "B " + std::to_string(++serial_) + "\n";
        add(key, value);
        put();
    }
    void end(bool committed) {
        text_ = std::string(committed ? "C " : "R ") + std::to_string(serial_) + "\n";
        put();
    }

private:
    explicit Journal(int fd) : fd_(fd) {}
    void add(std::string_view key, const PrefValue& value) {
        text_ += "S " + hex(key);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            text_ += " i " + std::to_string(*i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, f, sizeof bits);
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08x", bits);
            text_ += std::string(" f ") + digits;
        } else {
            text_ += " s " + hex(std::get<std::string>(value));
        }
        text_ += '\n';
    }
    // One write, so a kill leaves whole lines.
    void put() {
        const char* p = text_.data();
        std::size_t left = text_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n <= 0) return;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    int fd_;
    std::int64_t serial_ = 0;
    std::string text_;
};

namespace {

// The second connection for `db`'s file; without it SQLite's own checkpoints stay on.
std::unique_ptr<SqlitePrefStore::Checkpointer> attach_checkpointer(Connection& connection, const fs::path& path) {
    if (!connection.wal) return nullptr;
    auto checkpointer = SqlitePrefStore::Checkpointer::start(path);
    if (!checkpointer) return nullptr;
    sqlite3* db = connection.db.p;
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_hook(db, on_wal_commit, checkpointer.get());
    return checkpointer;
}

// One transaction: every key deleted first when `delete_all`, then `values` set.
int run_transaction_on(Connection& connection, SqlitePrefStore::Journal* journal, bool delete_all,
                       const PrefValues& values) {
    if (journal) journal->begin(delete_all, values);
    sqlite3* db = connection.db.p;
    Bounded bounded(db);
    int rc = step_once(connection.begin.p);
    if (rc == SQLITE_DONE && delete_all) rc = step_once(connection.delete_all.p);
    if (rc == SQLITE_DONE) {
        values.for_each([&](const std::string& key, const PrefValue& value) {
            if (rc == SQLITE_DONE) rc = step_upsert(connection.upsert.p, key, value);
        });
    }
    if (rc == SQLITE_DONE) rc = step_once(connection.commit.p);
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db)) step_once(connection.rollback.p);
    if (journal) journal->end(rc == SQLITE_DONE);
    return rc;
}

void remove_if_same(const fs::path& path, const SqlitePrefStore::FileId& ours) {
    if (!same_file(file_id(path), ours)) return;
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// A try at getting the store's file back, done on a worker thread (or at quit
// on the game's): what the game hands over, and what came of it. The game's
// thread touches none of it, nor the journal, until `done`.
struct SqlitePrefStore::Reopen {
    fs::path path;
    Journal* journal = nullptr;
    // The file at the path is not the one open any more.
    bool replaced = false;
    std::unique_ptr<Connection> old_connection;
    std::unique_ptr<Checkpointer> old_checkpointer;
    FileIds old_ids;
    // What goes into the file: every key deleted first when `delete_all`,
    // then `changes`; a file with nothing in it gets `everything` instead, when given.
    bool delete_all = false;
    PrefValues changes;
    std::optional<PrefValues> everything;

    std::unique_ptr<Connection> connection;  // null when it failed
    std::unique_ptr<Checkpointer> checkpointer;
    FileIds ids;
    PrefValues file_values;  // what the file holds now
    std::size_t written = 0;
    std::size_t others = 0;  // keys the file had that the game did not
    bool fresh = false;
    int code = SQLITE_OK;
    std::string why;
    Log log;  // relayed to the store's log by the game's thread

    std::thread thread;
    std::atomic<bool> done{false};

    void run() {
        log.set_echo(false);
        if (old_connection) {
            old_checkpointer.reset();
            sqlite3* old = old_connection->db.p;
            // What the WAL holds goes into the old file, so a copy moved away
            // is whole; then the connection closes without touching the path
            // (a close that checkpoints deletes "<path>-wal" by name).
            sqlite3_wal_checkpoint_v2(old, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            sqlite3_db_config(old, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            old_connection.reset();
            // Its WAL left at the path would be read into the new file as if it were its own.
            remove_if_same(path.string() + "-wal", old_ids.wal);
            remove_if_same(path.string() + "-shm", old_ids.shm);
        }
        std::unique_ptr<Connection> opened;
        PrefValues held;
        const Attempt attempt = open_store_file(path, opened, held, log, &fresh);
        if (attempt.failure != Failure::none) {
            code = attempt.code;
            why = attempt.why;
            return;
        }
        const PrefValues& put = fresh && everything ? *everything : changes;
        const bool wipe = delete_all && !fresh;
        const int rc = run_transaction_on(*opened, journal, wipe, put);
        if (rc != SQLITE_DONE) {
            code = is_disk_full(opened->db.p, rc) ? SQLITE_FULL : rc & 0xff;
            why = cause_of(opened->db.p, rc);
            return;
        }
        if (wipe) held.clear();
        held.for_each([&](const std::string& key, const PrefValue&) { others += put.has(key) ? 0 : 1; });
        put.for_each([&](const std::string& key, const PrefValue& value) { held.set(key, value); });
        written = put.size();
        file_values = std::move(held);
        checkpointer = attach_checkpointer(*opened, path);
        ids = file_ids(path);
        connection = std::move(opened);
    }
};

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& path, Log& log, Clock clock) {
    disk_faults::install_from_environment();
    std::unique_ptr<Connection> connection;
    PrefValues values;
    const Attempt attempt = open_store_file(path, connection, values, log);
    if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
    std::unique_ptr<SqlitePrefStore> store(
        new SqlitePrefStore(std::move(connection), std::move(values), path, log, std::move(clock)));
    if (attempt.failure != Failure::none) store->start_without_file(attempt.why, attempt.code, !attempt.unreadable);
    return store;
}

SqlitePrefStore::SqlitePrefStore(std::unique_ptr<Connection> connection, PrefValues values, fs::path path, Log& log,
                                 Clock clock)
    : connection_(std::move(connection)),
      journal_(Journal::from_environment()),
      values_(std::move(values)),
      path_(std::move(path)),
      log_(log),
      clock_(std::move(clock)) {
    start_checkpoints();
    if (connection_) ids_ = file_ids(path_);
    last_file_check_ = last_try_ = clock_();
}

void SqlitePrefStore::start_without_file(std::string_view why, int code, bool read_file) {
    std::size_t kept_values = 0;
    if (read_file) {
        if (std::optional<PrefValues> values = read_only_values(path_, log_)) {
            kept_values = values->size();
            values_ = std::move(*values);
        }
    }
    problem_ = code == SQLITE_FULL ? SaveProblem::disk_full : SaveProblem::not_saved;
    log_.line("prefs: " + path_.string() + " cannot be written: " + std::string(why) +
              "; preferences are kept in memory, starting from " + std::to_string(kept_values) +
              " stored values, and saved as soon as the file can be written (tried every few seconds)");
    failed_tries_ = {true, 0, clock_()};
}

SqlitePrefStore::~SqlitePrefStore() {
    // At quit: a try under way ends, a file gone from the path gets the
    // values, and what waits for a file gets one more try.
    settle();
    if (connection_ && file_replaced()) {
        replace_file(true);
    } else if (!connection_ && (pending_.size() > 0 || pending_delete_all_)) {
        reopen(false, true);
    }
    if (connection_ && (pending_.size() > 0 || pending_delete_all_)) commit_pending("what waited at quit");
    // The second connection goes first, so the game's is the last one and its
    // close copies the WAL in and removes it.
    if (connection_) sqlite3_wal_hook(connection_->db.p, nullptr, nullptr);
    checkpointer_.reset();
    connection_.reset();
    // For tests that pick which write to fail or kill at.
    if (disk_faults::installed())
        log_.line("disk faults: " + std::to_string(disk_faults::writes()) + " writes to the store's files");
}

std::size_t SqlitePrefStore::unsaved_writes() const {
    std::size_t n = pending_.size() + (pending_delete_all_ ? 1 : 0);
    // What a try under way is writing (the worker only reads it).
    if (reopening_) n += reopening_->changes.size() + (reopening_->delete_all ? 1 : 0);
    return n;
}

void SqlitePrefStore::start_checkpoints() {
    if (connection_) checkpointer_ = attach_checkpointer(*connection_, path_);
}

void SqlitePrefStore::keep_up() {
    if (reopening_ && reopening_->done.load(std::memory_order_acquire)) take_reopened();
    if (!connection_ || reopening_) return;
    const auto now = clock_();
    if (now - last_file_check_ < kFileCheckInterval) return;
    last_file_check_ = now;
    if (file_replaced()) replace_file(false);
}

bool SqlitePrefStore::file_replaced() const {
    if (!ids_.db.known) return false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return static_cast<std::uint64_t>(st.st_dev) != ids_.db.device ||
           static_cast<std::uint64_t>(st.st_ino) != ids_.db.inode;
}

void SqlitePrefStore::replace_file(bool wait) {
    const bool gone = !path_taken(path_);
    log_.line("prefs: " + path_.string() +
              (gone ? " is gone (deleted or moved away)" : " was replaced by another file") +
              " while the game runs; the " + std::to_string(values_.size()) + " values in memory go into " +
              (gone ? "a new file there" : "the file there now"));
    reopen(true, wait);
}

void SqlitePrefStore::retry_if_due() {
    if (connection_ || reopening_) return;
    const auto now = clock_();
    if (now - last_try_ < kRetryInterval) return;
    last_try_ = now;
    reopen(false, false);
}

void SqlitePrefStore::reopen(bool replaced, bool wait) {
    auto job = std::make_unique<Reopen>();
    job->path = path_;
    job->journal = journal_.get();
    job->replaced = replaced;
    job->delete_all = pending_delete_all_;
    if (replaced) {
        // Everything the game holds (what waited included) goes over what is there now.
        job->changes = values_;
        job->old_ids = ids_;
        if (connection_) sqlite3_wal_hook(connection_->db.p, nullptr, nullptr);
        job->old_checkpointer = std::move(checkpointer_);
        job->old_connection = std::move(connection_);
    } else {
        // What this run set; a file with nothing in it gets all the game holds.
        job->changes = std::move(pending_);
        job->everything = values_;
    }
    pending_.clear();
    pending_delete_all_ = false;
    reopening_ = std::move(job);
    Reopen* j = reopening_.get();
    if (!wait) {
        try {
            j->thread = std::thread([j] {
                j->run();
                j->done.store(true, std::memory_order_release);
            });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the try is made here.
        }
    }
    j->run();
    j->done.store(true, std::memory_order_release);
    take_reopened();
}

SaveProblem SqlitePrefStore::save_problem() const {
    if (reopening_ && reopening_->done.load(std::memory_order_acquire) && reopening_->connection)
        return SaveProblem::none;
    return problem_;
}

void SqlitePrefStore::settle() {
    if (reopening_) take_reopened();
}

void SqlitePrefStore::take_reopened() {
    std::unique_ptr<Reopen> job = std::move(reopening_);
    if (job->thread.joinable()) job->thread.join();
    for (const std::string& line : job->log.lines()) log_.line(line);
    if (!job->connection) {
        // What the try was to write waits again, under what was asked for since.
        if (!pending_delete_all_) {
            PrefValues waiting = std::move(job->changes);
            pending_.for_each([&](const std::string& key, const PrefValue& value) { waiting.set(key, value); });
            pending_ = std::move(waiting);
            pending_delete_all_ = job->delete_all;
        }
        last_try_ = clock_();
        note_reopen_failure(job->why, job->code);
        return;
    }
    connection_ = std::move(job->connection);
    checkpointer_ = std::move(job->checkpointer);
    ids_ = job->ids;
    last_file_check_ = clock_();
    // Reads give what the file holds now, with what was asked for since over it.
    PrefValues now = std::move(job->file_values);
    if (pending_delete_all_) now.clear();
    pending_.for_each([&](const std::string& key, const PrefValue& value) { now.set(key, value); });
    values_ = std::move(now);
    std::string line = "prefs: saving to " + path_.string() + " again: the " + std::to_string(job->written) +
                       (job->replaced || job->fresh ? " values in memory" : " values set while it could not be written") +
                       " went into " + (job->fresh ? "a new file" : "the file") + " in one transaction";
    if (job->others > 0) line += "; its " + std::to_string(job->others) + " other keys are kept";
    log_.line(line);
    failures_.clear();
    failed_tries_ = {};
    problem_ = SaveProblem::none;
    if (pending_.size() > 0 || pending_delete_all_) commit_pending("what was asked for meanwhile");
}

void SqlitePrefStore::note_reopen_failure(std::string_view why, int code) {
    problem_ = code == SQLITE_FULL ? SaveProblem::disk_full : SaveProblem::not_saved;
    const auto now = clock_();
    const std::size_t waiting = unsaved_writes();
    if (!failed_tries_.logged) {
        failed_tries_ = {true, 0, now};
        log_.line("prefs: " + path_.string() + " cannot be written: " + std::string(why) + "; " +
                  std::to_string(waiting) + " writes are kept in memory and tried again every few seconds");
        return;
    }
    ++failed_tries_.unlogged;
    if (now - failed_tries_.last_line < kFailureLogInterval) return;
    log_.line("prefs: " + std::to_string(failed_tries_.unlogged) + " more tries at " + path_.string() +
              " failed since the last line: " + std::string(why) + "; " + std::to_string(waiting) +
              " writes wait in memory");
    failed_tries_.unlogged = 0;
    failed_tries_.last_line = now;
}

bool SqlitePrefStore::write(std::string_view key, PrefValue value) {
    if (!pref_value_storable(value)) {
        log_.line("prefs: NaN for " + quoted(key) + " not stored");
        return false;
    }
    keep_up();
    if (pending_.size() > 0 || pending_delete_all_ || !connection_) {
        values_.set(key, value);
        pending_.set(key, std::move(value));
        return commit_pending(quoted(key));
    }
    // The usual case: one statement, its own transaction, nothing allocated.
    if (journal_) journal_->begin_one(key, value);
    int rc;
    {
        Bounded bounded(connection_->db.p);
        rc = step_upsert(connection_->upsert.p, key, value);
    }
    if (journal_) journal_->end(rc == SQLITE_DONE);
    if (rc == SQLITE_DONE) {
        values_.set(key, std::move(value));
        if (!failures_.empty() || problem_ != SaveProblem::none) note_success();
        return true;
    }
    values_.set(key, value);
    pending_.set(key, std::move(value));
    const std::string what = quoted(key);
    if (!is_transient(rc) && !started_over_) return start_over(what + ": " + cause_of(connection_->db.p, rc));
    note_failure(what, rc);
    return false;
}

bool SqlitePrefStore::delete_all() {
    keep_up();
    // Whatever waited is superseded.
    values_.clear();
    pending_.clear();
    pending_delete_all_ = true;
    return commit_pending("the deletion of all preferences");
}

bool SqlitePrefStore::commit_pending(std::string_view what) {
    if (!connection_) {
        // No file now: it is kept, and a try at the file may be due.
        retry_if_due();
        return false;
    }
    const int rc = run_transaction_on(*connection_, journal_.get(), pending_delete_all_, pending_);
    if (rc == SQLITE_DONE) {
        // values_ already holds what was asked for; now the disk does too.
        pending_.clear();
        pending_delete_all_ = false;
        note_success();
        return true;
    }
    if (!is_transient(rc) && !started_over_)
        return start_over(std::string(what) + ": " + cause_of(connection_->db.p, rc));
    note_failure(what, rc);
    return false;
}

// The file stopped serving in a way no wait will mend: it goes aside as it is,
// and a fresh file gets everything the game has (what was stored and what waited).
bool SqlitePrefStore::start_over(std::string_view why) {
    started_over_ = true;
    if (connection_) sqlite3_wal_hook(connection_->db.p, nullptr, nullptr);
    checkpointer_.reset();
    if (connection_) sqlite3_db_config(connection_->db.p, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    connection_.reset();
    std::string where = "a new file";
    if (path_taken(path_)) {
        std::string error;
        const fs::path kept = move_aside(path_, error);
        if (kept.empty()) {
            log_.line("prefs: " + path_.string() + " stopped taking writes (" + std::string(why) +
                      ") and cannot be moved aside (" + error + ")");
        } else {
            where = "a new file; the old one is kept as " + kept.string();
        }
    }
    // The new file holds exactly what the game has.
    values_.for_each([&](const std::string& key, const PrefValue& value) { pending_.set(key, value); });
    pending_delete_all_ = true;
    auto fresh = std::make_unique<Connection>();
    PrefValues ignored;
    // Where the move failed this reopens the file as it is, so later saves still try.
    if (Attempt a = open_read_write(path_, *fresh, ignored, log_); a.failure != Failure::none) {
        log_.line("prefs: " + path_.string() + " cannot be opened again: " + a.why +
                  "; progress stays in memory and the file is tried again every few seconds");
        problem_ = a.code == SQLITE_FULL ? SaveProblem::disk_full : SaveProblem::not_saved;
        failed_tries_ = {true, 0, clock_()};
        last_try_ = clock_();
        return false;
    }
    connection_ = std::move(fresh);
    ids_ = file_ids(path_);
    const std::size_t count = pending_.size();
    start_checkpoints();
    const int rc = run_transaction_on(*connection_, journal_.get(), pending_delete_all_, pending_);
    if (rc != SQLITE_DONE) {
        log_.line("prefs: " + path_.string() + " stopped taking writes (" + std::string(why) + "); " + where +
                  " did not take them either: " + cause_of(connection_->db.p, rc));
        note_failure("the values in memory", rc);
        return false;
    }
    pending_.clear();
    pending_delete_all_ = false;
    log_.line("prefs: " + path_.string() + " stopped taking writes (" + std::string(why) + "); the " +
              std::to_string(count) + " values in memory went into " + where);
    note_success();
    return true;
}

void SqlitePrefStore::note_failure(std::string_view what, int rc) {
    sqlite3* db = connection_ ? connection_->db.p : nullptr;
    const int code = is_disk_full(db, rc) ? SQLITE_FULL : rc & 0xff;
    problem_ = code == SQLITE_FULL ? SaveProblem::disk_full : SaveProblem::not_saved;
    const std::string cause = cause_of(db, rc);
    const auto now = clock_();
    for (FailureKind& kind : failures_) {
        if (kind.code != code) continue;
        ++kind.total;
        ++kind.unlogged;
        if (now - kind.last_line >= kFailureLogInterval) {
            log_.line("prefs: " + std::to_string(kind.unlogged) + " more writes to " + path_.string() +
                      " failed since the last line: " + cause + "; " + std::to_string(unsaved_writes()) +
                      " wait for the next save");
            kind.unlogged = 0;
            kind.last_line = now;
        }
        return;
    }
    failures_.push_back({code, 0, 1, now});
    log_.line("prefs: could not store " + std::string(what) + " in " + path_.string() + ": " + cause +
              "; it is kept and tried again at the next save");
}

void SqlitePrefStore::note_success() {
    if (!failures_.empty()) {
        std::int64_t total = 0;
        for (const FailureKind& kind : failures_) total += kind.total;
        log_.line("prefs: writes reach " + path_.string() + " again; " + std::to_string(total) +
                  " had failed, and what they held is stored now");
        failures_.clear();
    }
    problem_ = SaveProblem::none;
}

}  // namespace talmesa
