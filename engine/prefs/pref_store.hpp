#pragma once
// The preference store: typed values (32-bit int, 32-bit float, UTF-8 string)
// under string keys. The game uses SqlitePrefStore; tests use MemoryPrefStore.
// A store is used from one thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_values.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace talmesa {

// Why what the game writes is not reaching the disk now.
enum class SaveProblem {
    none,
    disk_full,   // no room: writes are kept and tried again at the next save
    not_saved,   // anything else: the disk refuses, or the file cannot be used
};

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual bool has_key(std::string_view key) const = 0;
    // An absent key, or a key whose last write had another type, reads as 0 / 0.0f / "".
    virtual std::int32_t get_int(std::string_view key) const = 0;
    virtual float get_float(std::string_view key) const = 0;
    virtual std::string get_string(std::string_view key) const = 0;
    // A key takes the type of its last write. Each write is committed before it returns.
    // Returns false when the write could not be stored (and logged); what get_* returns
    // then depends on the store (MemoryPrefStore: the values before; SqlitePrefStore: the
    // value asked for, stored at the next write that can be). A NaN float is never stored.
    virtual bool set_int(std::string_view key, std::int32_t value) = 0;
    virtual bool set_float(std::string_view key, float value) = 0;
    virtual bool set_string(std::string_view key, std::string_view value) = 0;
    virtual bool delete_all() = 0;
    // Why writes are not reaching the disk; none again once one does. The
    // game shows it to the player.
    virtual SaveProblem save_problem() const = 0;
};

// Keeps values for the life of the object. Tests can make its writes fail to
// exercise callers' failure paths.
class MemoryPrefStore final : public PrefStore {
public:
    MemoryPrefStore() = default;
    // Failed writes are logged to `log`, which must outlive the store.
    explicit MemoryPrefStore(Log& log) : log_(&log) {}

    bool has_key(std::string_view key) const override { return values_.has(key); }
    std::int32_t get_int(std::string_view key) const override { return values_.get<std::int32_t>(key); }
    float get_float(std::string_view key) const override { return values_.get<float>(key); }
    std::string get_string(std::string_view key) const override { return values_.get<std::string>(key); }
    bool set_int(std::string_view key, std::int32_t value) override { return write(key, value); }
    bool set_float(std::string_view key, float value) override { return write(key, value); }
    bool set_string(std::string_view key, std::string_view value) override { return write(key, std::string(value)); }
    bool delete_all() override;
    SaveProblem save_problem() const override { return problem_; }

    // While set, every write and delete_all returns false and changes nothing,
    // and save_problem() says `as` until a write succeeds again.
    void set_fail_writes(bool fail, SaveProblem as = SaveProblem::not_saved) {
        fail_writes_ = fail;
        fail_as_ = as;
    }

private:
    bool write(std::string_view key, PrefValue value);
    bool refuse(std::string_view what);

    Log* log_ = nullptr;
    bool fail_writes_ = false;
    SaveProblem fail_as_ = SaveProblem::not_saved;
    SaveProblem problem_ = SaveProblem::none;
    PrefValues values_;
};

// One SQLite file, one table (key TEXT PRIMARY KEY, value) WITHOUT ROWID, WAL.
// Reads come from an in-memory copy loaded at open and kept as the game asks.
//
// A write the disk refuses (full, I/O error, a lock held elsewhere) returns
// false and is kept: reads give it from then on, as the game asked, and the
// next write takes it along in one transaction, so a disk that frees up gets
// everything the game asked for, in order (the run plays on as it would
// have). Any other failure means the file cannot serve any more: once a run
// it is moved aside and a fresh file gets the values in memory. Failures are
// logged by kind: the first one, then a count at most once a minute, then
// when writes work again. Every statement is bounded, so no file can hang the
// game, and a stop signal cuts a long one short. The WAL is copied into the
// file by a second connection on a thread of its own, never by a write of the
// game's thread.
//
// A store may have no file for a while: when none could be opened at the
// start (a full disk, a folder it may not write, a file locked by another
// program), or when the file stopped taking writes and no new one could be
// made. Its writes then return false and are kept in memory, and at most
// every few seconds (by `clock`), at a write, and once more at quit, a worker
// thread tries the file again. When it opens, one transaction writes what
// this run set into it (keys the run never set keep what the file holds; a
// deletion of everything the run asked for is done first), one line says
// saving works again, and the store goes on as usual.
//
// At most every few seconds a write also looks whether the file at the path
// is still the one open (device and inode), and so does the quit. A file
// deleted, moved away or replaced by another one is noticed there, logged
// once, and the worker thread writes every value the game holds into whatever
// is at the path now: a fresh file where there is none, and over another
// store of ours put there its own keys stay (a file that is no store goes
// aside, as at the start). The WAL still left of the old file is copied into
// it first, so a copy moved away is whole.
//
// With TALMESA_PREFS_JOURNAL=FILE set, every transaction is appended to FILE
// before it starts and marked when it has committed (or failed), so a test
// can tell what a killed game had committed.
class SqlitePrefStore final : public PrefStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Opens (or creates) `path` (creating its folder). Never throws and never fails
    // for bad player data: a file that is truncated, not a database, or of a schema we
    // don't know is moved aside as "<path>.corrupt-<timestamp>" (its -wal/-shm with it),
    // one log line says so, and an empty store is created in its place. When even a
    // fresh file can't be created (e.g. read-only folder, full disk), the store starts
    // with no file, with a log line naming the cause: it starts with whatever values
    // the existing file still lets us read, its save_problem() says why nothing is
    // saved, and it tries the file again as above. `log` must outlive the store.
    // `clock` paces the failure log, the tries and the checks of the file (tests
    // give their own).
    static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& path, Log& log, Clock clock = {});

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    bool has_key(std::string_view key) const override { return values_.has(key); }
    std::int32_t get_int(std::string_view key) const override { return values_.get<std::int32_t>(key); }
    float get_float(std::string_view key) const override { return values_.get<float>(key); }
    std::string get_string(std::string_view key) const override { return values_.get<std::string>(key); }
    bool set_int(std::string_view key, std::int32_t value) override { return write(key, value); }
    bool set_float(std::string_view key, float value) override { return write(key, value); }
    bool set_string(std::string_view key, std::string_view value) override { return write(key, std::string(value)); }
    bool delete_all() override;
    // A worker's try that got the file back counts from the moment it is
    // done, though it is taken in at the next write: the notice goes at once.
    SaveProblem save_problem() const override;

    // Writes waiting for the disk (0 when everything asked for is stored).
    std::size_t unsaved_writes() const;
    // Whether a file takes the writes now (false while they are kept in memory only).
    bool on_disk() const { return connection_ != nullptr; }
    // Waits for the worker thread's try at the file, if one is under way, and
    // takes what came of it. Writes and the quit do this themselves when it is
    // done; tests call it to know when.
    void settle();

    struct Connection;
    class Checkpointer;
    class Journal;
    struct Reopen;
    // Which file a path leads to, to tell when another one took its place.
    struct FileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool known = false;
    };
    struct FileIds {
        FileId db, wal, shm;
    };

private:
    SqlitePrefStore(std::unique_ptr<Connection> connection, PrefValues values, std::filesystem::path path, Log& log,
                    Clock clock);
    bool write(std::string_view key, PrefValue value);
    // Commits what is pending in one transaction; on success it reaches values_.
    bool commit_pending(std::string_view what);
    void note_failure(std::string_view what, int rc);
    void note_success();
    bool start_over(std::string_view why);
    void start_checkpoints();
    // Before a write: takes a finished try at the file, and now and then sees
    // whether the file at the path is still ours.
    void keep_up();
    bool file_replaced() const;
    // The file has gone from the path: the worker writes everything into what is there now.
    void replace_file(bool wait);
    // No file: a try every few seconds (`wait` tries now, on this thread).
    void retry_if_due();
    void reopen(bool replaced, bool wait);
    void take_reopened();
    void note_reopen_failure(std::string_view why, int code);
    void start_without_file(std::string_view why, int code, bool read_file);

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<Reopen> reopening_;
    PrefValues values_;
    // What the game asked for and the disk has not taken yet.
    PrefValues pending_;
    bool pending_delete_all_ = false;
    std::filesystem::path path_;
    Log& log_;
    Clock clock_;
    SaveProblem problem_ = SaveProblem::none;
    bool started_over_ = false;
    FileIds ids_;
    std::chrono::steady_clock::time_point last_file_check_{};
    std::chrono::steady_clock::time_point last_try_{};
    // The failure log: by SQLite's primary result code.
    struct FailureKind {
        int code = 0;
        std::int64_t unlogged = 0;
        std::int64_t total = 0;
        std::chrono::steady_clock::time_point last_line{};
    };
    std::vector<FailureKind> failures_;
    // Failed tries at getting a file back, logged like the writes.
    struct FailedTries {
        bool logged = false;
        std::int64_t unlogged = 0;
        std::chrono::steady_clock::time_point last_line{};
    };
    FailedTries failed_tries_;
};

}  // namespace talmesa
