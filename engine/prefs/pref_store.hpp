#pragma once
// The preference store: typed values (32-bit int, 32-bit float, UTF-8 string)
// under string keys. The game uses SqlitePrefStore; tests use MemoryPrefStore.
// A store is used from one thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_values.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace talmesa {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual bool has_key(std::string_view key) const = 0;
    // An absent key, or a key whose last write had another type, reads as 0 / 0.0f / "".
    virtual std::int32_t get_int(std::string_view key) const = 0;
    virtual float get_float(std::string_view key) const = 0;
    virtual std::string get_string(std::string_view key) const = 0;
    // A key takes the type of its last write. Each write is committed before it returns.
    // Returns false when the write could not be stored (logged once per failure); the
    // values stored before stay as they were (also in what get_* returns). A NaN float
    // is never stored.
    virtual bool set_int(std::string_view key, std::int32_t value) = 0;
    virtual bool set_float(std::string_view key, float value) = 0;
    virtual bool set_string(std::string_view key, std::string_view value) = 0;
    virtual bool delete_all() = 0;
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

    // While set, every write and delete_all returns false and changes nothing.
    void set_fail_writes(bool fail) { fail_writes_ = fail; }

private:
    bool write(std::string_view key, PrefValue value);
    bool refuse(std::string_view what);

    Log* log_ = nullptr;
    bool fail_writes_ = false;
    PrefValues values_;
};

// One SQLite file, one table (key TEXT PRIMARY KEY, value) WITHOUT ROWID, WAL.
// Reads come from an in-memory copy loaded at open; a write reaches that copy
// only after SQLite has committed it.
class SqlitePrefStore final : public PrefStore {
public:
    // Opens (or creates) `path` (creating its folder). Never throws and never fails
    // for bad player data: a file that is truncated, not a database, or of a schema we
    // don't know is moved aside as "<path>.corrupt-<timestamp>" (its -wal/-shm with it),
    // one log line says so, and an empty store is created in its place. Only when even a
    // fresh file can't be created (e.g. read-only folder) does it return an in-memory
    // fallback store whose writes work for this run, with a log line; that store starts
    // with whatever values the existing file still lets us read. `log` must outlive the
    // store.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& path, Log& log);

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

private:
    SqlitePrefStore(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* delete_all, PrefValues values,
                    std::filesystem::path path, Log& log);
    bool write(std::string_view key, PrefValue value);
    void log_failure(std::string_view what, int rc);

    sqlite3* db_;
    sqlite3_stmt* upsert_;
    sqlite3_stmt* delete_all_;
    PrefValues values_;
    std::filesystem::path path_;
    Log& log_;
};

}  // namespace talmesa
