// The SQLite store on real files: what survives a reopen and a kill, what
// happens to files it cannot read, and writes the file system refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;
using namespace prefs_test;

// "prefs.db.corrupt-20261222T223900Z", with "-N" after it when `counter`.
bool is_kept_name(const std::string& name, bool counter) {
    const std::string prefix = "prefs.db.corrupt-";
    const std::string stamp = "ddddddddTddddddZ";
    // The length check makes the indexing below valid: 17 characters of prefix and 16 of stamp, so
    // at least 33.
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + stamp.size()) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char c = name[prefix.size() + i];
        // A 'd' in the pattern stands for any digit; 'T' and 'Z' must match as they are.
        if (stamp[i] == 'd' ? !digit(c) : c != stamp[i]) return false;
    }
    const std::string rest = name.substr(prefix.size() + stamp.size());
    if (rest.empty()) return !counter;
    // "-2" passes when a counter is expected. A bare "-" fails on its length, and "-2a" on the
    // digit check.
    return counter && rest.size() > 1 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit);
}

// A store whose writes reach its file (not kept in memory for want of one).
template <class Store>
bool on_disk(const std::unique_ptr<Store>& store) {
    const auto* sqlite = dynamic_cast<const SqlitePrefStore*>(store.get());
    return sqlite && sqlite->on_disk();
}

// Raw access to a file, behind the store's back.
void run_sql(const fs::path& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message belongs to SQLite, so it is copied before being freed. The result is asserted
    // last, after the close, because a failed ASSERT returns at once and would leave the
    // connection open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string query_text(const fs::path& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string result = "<no row>";
    // Opened read-only, so a query cannot create a missing database. A failure at any of the three
    // steps leaves "<no row>" as the result, which then shows up in the caller's comparison.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // A null pointer here stands for SQL NULL. The text is copied into `result` now because
        // finalizing the statement invalidates it.
        result = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Everything a pipe gives until the writer closes it.
std::string read_all(int fd) {
    // read() gives 0 once no process holds the write end, so the caller must close its own copy
    // first or this waits forever.
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

class PrefsSqliteStore : public ::testing::Test {
protected:
    PrefsSqliteStore() { log.set_echo(false); }
    fs::path db_path() const { return dir.path() / "prefs.db"; }
    std::unique_ptr<SqlitePrefStore> open() { return open(db_path()); }
    std::unique_ptr<SqlitePrefStore> open(const fs::path& path) {
        return SqlitePrefStore::open(path, log, [this] { return now; });
    }
    std::vector<std::string> kept_copies() const { return names_starting_with(dir.path(), "prefs.db.corrupt"); }

    TempDir dir;
    Log log;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(PrefsSqliteStore, ReopenKeepsEveryValueWithTheTypeOfItsLastWrite) {
    {
        auto store = open();
        ASSERT_TRUE(on_disk(store));
        for (const Stored& s : edge_values()) write(*store, s);
        ASSERT_TRUE(store->set_int("changes type", 1));
        ASSERT_TRUE(store->set_string("changes type", "now text"));
    }
    {
        auto store = open();
        ASSERT_TRUE(on_disk(store));
        for (const Stored& s : edge_values()) expect_holds(*store, s);
        expect_holds(*store, {"changes type", std::string("now text")});
        ASSERT_TRUE(store->delete_all());
    }
    auto store = open();
    for (const Stored& s : edge_values()) EXPECT_FALSE(store->has_key(s.key)) << s.key;
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(kept_copies().empty());
}

TEST_F(PrefsSqliteStore, FileHoldsEachValueInItsOwnSqliteType) {
    {
        auto store = open();
        for (const Stored& s : edge_values()) write(*store, s);
    }
    const std::string type_of = "SELECT typeof(value) FROM prefs WHERE key = ";
    // Column affinity could quietly turn 3.0 into an integer or '007' into a number. typeof shows
    // what the file really holds, which the store's own getters might hide.
    EXPECT_EQ(query_text(db_path(), type_of + "'three float'"), "real");
    EXPECT_EQ(query_text(db_path(), type_of + "'int max'"), "integer");
    EXPECT_EQ(query_text(db_path(), type_of + "'leading zeros'"), "text");
    EXPECT_EQ(query_text(db_path(), "PRAGMA user_version"), "1");
    EXPECT_EQ(query_text(db_path(), "PRAGMA journal_mode"), "wal");
}

TEST_F(PrefsSqliteStore, ValuesCommittedBeforeSigkillSurviveIt) {
    constexpr std::int32_t kTold = 300;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Only _exit from here: the test framework's state belongs to the parent.
        ::close(fds[0]);
        Log child_log;
        child_log.set_echo(false);
        auto store = SqlitePrefStore::open(db_path(), child_log);
        write_baseline(*store);
        // Keeps writing after telling, so the kill lands in the middle of writes.
        for (std::int32_t i = 1; i <= 1'000'000; ++i) {
            if (!store->set_int("counter", i) || !store->set_string("counter text", std::to_string(i))) _exit(2);
            if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
        _exit(4);
    }
    ::close(fds[1]);
    std::int32_t last_told = 0;
    std::int32_t value = 0;
    while (last_told < kTold && ::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last_told = value;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself, status " << status;
    ASSERT_EQ(last_told, kTold);

    auto store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(baseline_problems(*store), "");
    const std::int32_t counter = store->get_int("counter");
    EXPECT_GE(counter, last_told);
    // The text follows the int, so the kill may have fallen between the two.
    const std::string text = store->get_string("counter text");
    EXPECT_TRUE(text == std::to_string(counter) || text == std::to_string(counter - 1)) << text << " vs " << counter;
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(kept_copies().empty());
}

// A file we cannot read, made by `make` at the path; `companions` when it comes
// with -wal and -shm files of its own.
struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    // When true, the test also expects -wal and -shm to be kept next to the copy.
    bool companions = false;
};

// Named in test output, not dumped as bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

void write_real_database(const fs::path& db_path) {
    Log quiet;
    quiet.set_echo(false);
    auto store = SqlitePrefStore::open(db_path, quiet);
    ASSERT_TRUE(on_disk(store));
    // Enough rows for the table to span many pages.
    for (int i = 0; i < 400; ++i) store->set_string("key " + std::to_string(i), std::string(100, 'a' + i % 26));
    store.reset();
    ASSERT_FALSE(fs::exists(db_path.string() + "-wal")) << "the closed store left its WAL behind";
}

void patch_byte(const fs::path& p, std::size_t at, unsigned char value) {
    std::string bytes = read_file(p);
    // Guards the index below; a file that is too short fails the test instead of being written
    // past its end.
    ASSERT_GT(bytes.size(), at);
    bytes[at] = static_cast<char>(value);
    write_file(p, bytes);
}

void truncate_real_database(const fs::path& db_path, std::uintmax_t page_offset) {
    write_real_database(db_path);
    // Half the size, rounded down to whole 4096-byte pages. A file of 45056 bytes gives 22528,
    // then 5 pages, then 20480. A page_offset of 0 cuts there, between pages; 1000 cuts at 21480,
    // inside the sixth page.
    const std::uintmax_t half_in_pages = fs::file_size(db_path) / 2 / 4096 * 4096;
    // More than one page must remain, so that these cases differ from the one cut inside the first
    // page.
    ASSERT_GT(half_in_pages, 4096u);
    fs::resize_file(db_path, half_in_pages + page_offset);
}

std::string garbage(std::size_t size) {
    std::string text;
    while (text.size() < size) text += "this is not a preference file. ";
    // The loop overshoots by part of a sentence, and the cut brings the text to exactly `size`
    // bytes. The same size gives the same bytes, so a test can build the expected content again.
    return text.substr(0, size);
}

// Each `make` runs in a fresh directory and must leave a file at the path. The names also become
// test names, so they have to be unique and made of letters, digits or underscores.
const BadFile kBadFiles[] = {
    {"NotADatabase", [](const fs::path& p) { write_file(p, garbage(10000)); }},
    {"NotADatabaseWithWalAndShm",
     [](const fs::path& p) {
         write_file(p, garbage(10000));
         write_file(p.string() + "-wal", "wal " + garbage(5000));
         write_file(p.string() + "-shm", "shm " + garbage(300));
     },
     true},
    {"ShorterThanTheHeader", [](const fs::path& p) { write_file(p, "SQLite format 3"); }},
    {"TruncatedToHalf", [](const fs::path& p) { truncate_real_database(p, 0); }},
    {"TruncatedMidPage", [](const fs::path& p) { truncate_real_database(p, 1000); }},
    {"TruncatedInsideTheFirstPage", [](const fs::path& p) {
         write_real_database(p);
         // The 100-byte SQLite header survives this cut, but the page that holds it does not.
         fs::resize_file(p, 1000);
     }},
    {"NewerSchemaVersion", [](const fs::path& p) {
         write_real_database(p);
         // The store marks its own files with version 1, so 9 stands for a layout it does not
         // know.
         run_sql(p, "PRAGMA user_version = 9");
     }},
    {"SomeoneElsesTables", [](const fs::path& p) { run_sql(p, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"OurTableWithOtherColumns",
     [](const fs::path& p) {
         // The version is set to the store's own, so that the extra column is what gives this file
         // away.
         run_sql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, extra) WITHOUT ROWID; PRAGMA user_version = 1");
     }},
    // One flipped header bit: SQLite refuses the file, or opens it read-only.
    {"UnsupportedSchemaFormat", [](const fs::path& p) { write_real_database(p); patch_byte(p, 47, 9); }},
    {"NewerWriteVersion", [](const fs::path& p) { write_real_database(p); patch_byte(p, 18, 3); }},
    // Our table's columns, but more than our layout: every one would break writes or lose data.
    {"TriggerThatDeletesRows",
     [](const fs::path& p) {
         write_real_database(p);
         // With this trigger an insert would succeed and then empty the table, so writes would
         // look fine while losing data.
         run_sql(p, "CREATE TRIGGER eat AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
     }},
    {"CheckConstraint",
     [](const fs::path& p) {
         // The version and column names match here too. The constraint would refuse a value such
         // as 'Ana', which is three characters long.
         run_sql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value CHECK(length(value) < 3)) WITHOUT ROWID;"
                    "PRAGMA user_version = 1");
     }},
    {"StrictIntColumn",
     [](const fs::path& p) {
         // A strict INT column would refuse text, and also a float such as 0.25 that has no exact
         // integer form.
         run_sql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INT) WITHOUT ROWID, STRICT; PRAGMA user_version = 1");
     }},
    {"IntegerKey",
     [](const fs::path& p) { run_sql(p, "CREATE TABLE prefs(key INTEGER PRIMARY KEY, value); PRAGMA user_version = 1"); }},
    {"AnExtraIndex",
     [](const fs::path& p) {
         write_real_database(p);
         run_sql(p, "CREATE INDEX by_value ON prefs(value)");
     }},
};

// Joins the directory, log and open() of the plain fixture to a BadFile parameter, so the test
// below runs once for each entry in kBadFiles.
class PrefsSqliteBadFile : public PrefsSqliteStore, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefsSqliteBadFile, IsKeptAsideAndAnEmptyStoreTakesItsPlace) {
    const BadFile& bad = GetParam();
    bad.make(db_path());
    ASSERT_FALSE(HasFatalFailure());
    const std::string original = read_file(db_path());
    const std::string original_wal = bad.companions ? read_file(db_path().string() + "-wal") : "";

    auto store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_FALSE(store->has_key("key 0"));
    EXPECT_FALSE(store->has_key("key 399"));

    // One kept copy, with whichever of its -wal and -shm were there (SQLite makes
    // them when it opens a WAL-mode file, so a real database has them too).
    const std::vector<std::string> copies = kept_copies();
    ASSERT_FALSE(copies.empty());
    const std::string& kept = copies.front();  // sorts before its -shm and -wal
    EXPECT_TRUE(is_kept_name(kept, false)) << kept;
    for (const std::string& name : copies) {
        EXPECT_TRUE(name == kept || name == kept + "-wal" || name == kept + "-shm") << name;
    }
    if (bad.companions) {
        EXPECT_EQ(copies.size(), 3u) << ::testing::PrintToString(copies);
    }
    EXPECT_EQ(read_file(dir.path() / kept), original) << "the kept copy is not the file as it was";
    if (bad.companions) {
        EXPECT_EQ(read_file(dir.path() / (kept + "-wal")), original_wal);
    }
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("could not be read")) << log.lines()[0];
    EXPECT_TRUE(log.contains(kept)) << log.lines()[0];

    // The replacement is a working store on the same path.
    write_baseline(*store);
    store.reset();
    store = open();
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(kept_copies().size(), copies.size());
}

// The last argument names each case after its BadFile instead of a running index.
INSTANTIATE_TEST_SUITE_P(PrefsFiles, PrefsSqliteBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

std::string utc_stamp(std::time_t t) {
    std::tm parts{};
    // UTC, to agree with the 'Z' at the end. A time of 0 gives "19700101T000000Z".
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The index SQLite keeps beside a WAL file is its own; a folder in its place
// goes aside and every stored value stays.
TEST_F(PrefsSqliteStore, AFolderWhereTheWalIndexGoesIsSetAsideAndTheValuesKept) {
    {
        auto store = open();
        write_baseline(*store);
    }
    fs::create_directory(db_path().string() + "-shm");
    auto store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_TRUE(store->set_int("after", 1)) << "writes work again";
    EXPECT_TRUE(log.contains("-shm is not a file")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(kept_copies().empty()) << "the store itself was not set aside";
}

TEST_F(PrefsSqliteStore, KeptCopyNeverReplacesAnEarlierOne) {
    // Take the names this second and the next two would get.
    std::vector<std::string> earlier;
    const std::time_t now = std::time(nullptr);
    // Three names leave room for the clock to move on before open() runs. Starting at second 10,
    // the names for 10, 11 and 12 are taken, so an open() during second 11 still finds its first
    // choice in use.
    for (int s = 0; s < 3; ++s) {
        earlier.push_back("prefs.db.corrupt-" + utc_stamp(now + s));
        write_file(dir.path() / earlier.back(), "earlier copy " + earlier.back());
    }
    write_file(db_path(), garbage(5000));

    auto store = open();
    const std::vector<std::string> copies = kept_copies();
    // Three earlier copies and one new one. With the earlier ones checked next, the name left over
    // is the new copy.
    ASSERT_EQ(copies.size(), 4u) << ::testing::PrintToString(copies);
    for (const std::string& name : earlier) EXPECT_EQ(read_file(dir.path() / name), "earlier copy " + name);
    std::string added;
    for (const std::string& name : copies) {
        if (std::find(earlier.begin(), earlier.end(), name) == earlier.end()) added = name;
    }
    // Its plain name was taken, so the new copy must carry a "-N" counter.
    EXPECT_TRUE(is_kept_name(added, true)) << added;
    EXPECT_EQ(read_file(dir.path() / added), garbage(5000));
}

TEST_F(PrefsSqliteStore, ValuesOfTypesItNeverWritesAreIgnoredNotFatal) {
    {
        auto store = open();
        write_baseline(*store);
    }
    run_sql(db_path(), "INSERT INTO prefs VALUES ('blob', x'00ff'), ('null', NULL), ('too big', 4294967296)");
    auto store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(baseline_problems(*store), "");
    for (const char* key : {"blob", "null", "too big"}) EXPECT_FALSE(store->has_key(key)) << key;
    EXPECT_TRUE(log.contains("ignored"));
    EXPECT_TRUE(kept_copies().empty());
    // The key is usable again, and its new value replaces the bad one in the file.
    ASSERT_TRUE(store->set_int("too big", 5));
    store.reset();
    store = open();
    EXPECT_EQ(store->get_int("too big"), 5);
}

TEST_F(PrefsSqliteStore, FolderThatCannotBeMadeKeepsTheValuesUntilItCan) {
    write_file(dir.path() / "a file", "in the way");
    const fs::path path = dir.path() / "a file" / "prefs.db";
    auto store = open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(on_disk(store));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("kept in memory")) << log.lines()[0];
    EXPECT_EQ(store->save_problem(), SaveProblem::not_saved);
    EXPECT_FALSE(store->set_int("volume", 3));
    EXPECT_EQ(store->get_int("volume"), 3);
    // Still in the way a few seconds on: the try fails and the run goes on.
    now += std::chrono::seconds(3);
    EXPECT_FALSE(store->set_int("volume", 4));
    store->settle();
    EXPECT_FALSE(on_disk(store));
    EXPECT_EQ(store->get_int("volume"), 4);
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());

    // Out of the way by the quit: the quit's try saves it.
    fs::remove(dir.path() / "a file");
    store.reset();
    EXPECT_TRUE(log.contains("saving to")) << ::testing::PrintToString(log.lines());
    store = open(path);
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(store->get_int("volume"), 4);
}

TEST_F(PrefsSqliteStore, FileLockedByAnotherProgramIsReadButNeverSetAside) {
    {
        auto store = open();
        write_baseline(*store);
    }
    // Another connection that keeps the whole file to itself, as a second copy
    // of the game or a database tool in exclusive mode would.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    auto store = open();
    EXPECT_FALSE(on_disk(store));
    EXPECT_TRUE(log.contains("kept in memory")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_TRUE(kept_copies().empty()) << "a locked file is no reason to set it aside";

    // The run sets some keys; the other program writes one the run never sees.
    store->set_int("volume", 9);
    store->set_int("moneys_save", 5);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO prefs VALUES('theirs', 'kept')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Once the lock is gone, the next try writes what the run set and no more.
    now += std::chrono::seconds(3);
    store->set_string("playername_save", "Bo");
    store->settle();
    ASSERT_TRUE(on_disk(store)) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->get_string("theirs"), "kept") << "reads give what the file holds";
    EXPECT_TRUE(store->set_int("goldparts_save", 2));
    store.reset();

    store = open();
    EXPECT_TRUE(on_disk(store));
    EXPECT_EQ(store->get_int("volume"), 9);
    EXPECT_EQ(store->get_float("sensitivity"), 0.25f);
    EXPECT_EQ(store->get_string("name"), "Ana");
    EXPECT_EQ(store->get_int("moneys_save"), 5);
    EXPECT_EQ(store->get_string("playername_save"), "Bo");
    EXPECT_EQ(store->get_int("goldparts_save"), 2);
    EXPECT_EQ(store->get_string("theirs"), "kept");
    EXPECT_TRUE(kept_copies().empty());
}

// Runs in a forked child, since the limit is per process: the store's WAL may
// not grow, so every write meets EFBIG from the kernel. Returns what went wrong.
std::string refusals_under_a_file_size_limit(const fs::path& db_path) {
    Log log;
    log.set_echo(false);
    auto store = SqlitePrefStore::open(db_path, log);
    if (!on_disk(store)) return "no sqlite store: " + ::testing::PrintToString(log.lines());
    write_baseline(*store);
    std::error_code ec;
    const std::uintmax_t wal_size = fs::file_size(db_path.string() + "-wal", ec);
    if (ec) return "no WAL file: " + ec.message();

    ::signal(SIGXFSZ, SIG_IGN);  // so the kernel answers EFBIG instead of killing us
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit tight = old_limit;
    tight.rlim_cur = wal_size;
    if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return std::string("setrlimit: ") + std::strerror(errno);
    const std::size_t lines_before = log.lines().size();
    std::string problems = refused_write_problems(*store, log, RefusalLines::first_only, RefusedReads::asked);
    if (log.lines().size() > lines_before && log.lines()[lines_before].find("could not store") == std::string::npos) {
        problems += "unexpected log line: " + log.lines()[lines_before];
    }
    ::setrlimit(RLIMIT_FSIZE, &old_limit);

    // The first write with room again takes along what waited: the last thing
    // asked for was to delete everything.
    if (!store->set_int("after", 1)) problems += "a write once the limit was lifted failed; ";
    if (store->has_key("volume") || store->has_key("new int")) problems += "the deletion that waited was not done; ";
    if (store->save_problem() != SaveProblem::none) problems += "a save problem is still told; ";
    if (!log.contains("again")) problems += "no line says writes work again; ";
    return problems;
}

TEST_F(PrefsSqliteStore, WritesTheFileSystemRefusesAreKeptAndStoredWhenItTakesThemAgain) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = refusals_under_a_file_size_limit(db_path());
        } catch (const std::exception& e) {
            report = std::string("threw: ") + e.what();
        }
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    const std::string report = read_all(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(report, "");

    auto store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(store->get_int("after"), 1);
    EXPECT_FALSE(store->has_key("volume"));
    EXPECT_FALSE(store->has_key("new int"));
    EXPECT_FALSE(store->has_key("new string"));
    EXPECT_TRUE(kept_copies().empty());
}

// A small file system of our own, for the cases that need a full or read-only
// disk. Mounting needs privileges CI has here; elsewhere these tests skip and
// the file-size-limit test above still covers refused writes.
class PrefsSqliteOwnDisk : public PrefsSqliteStore {
protected:
    ~PrefsSqliteOwnDisk() override {
        // Runs before the base class removes the directory, so the mounts are gone by then. The
        // newest goes first, in case one lies inside another, and MNT_DETACH works even when a
        // failed test has left files open.
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    }
    // Returns an empty string on success, otherwise why not.
    std::string mount_tmpfs(const fs::path& at, const std::string& options) {
        if (::mount("talmesa-prefs-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            return std::string("mounting a tmpfs failed: ") + std::strerror(errno);
        }
        // Recorded only once mounted, so the destructor has nothing to undo after a failure.
        mounts_.push_back(at);
        return "";
    }
    std::string bind_read_only(const fs::path& from, const fs::path& at) {
        if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::string("bind mount failed: ") + std::strerror(errno);
        }
        // Recorded before the remount, so that the bind is still undone if the next step fails.
        mounts_.push_back(at);
        // Linux ignores MS_RDONLY when a bind mount is first made, so making it read-only takes
        // this second call.
        if (::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return std::string("read-only remount failed: ") + std::strerror(errno);
        }
        return "";
    }
    void unmount(const fs::path& at) {
        // Without MNT_DETACH this fails while any file on the mount is open, so stores there must
        // be closed first. On failure the entry stays in the list for the destructor.
        ASSERT_EQ(::umount2(at.c_str(), 0), 0) << std::strerror(errno);
        mounts_.erase(std::find(mounts_.begin(), mounts_.end(), at));
    }

private:
    std::vector<fs::path> mounts_;
};

// Fills the file system under `dir` to the last block; returns errno of the refusal.
int fill_disk(const fs::path& filler) {
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    if (!f) return errno;
    // Without buffering, the refusal and its errno appear at the fwrite that caused them and not
    // at some later flush.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(4096, 'f');
    int error = 0;
    while (error == 0) {
        // A short write also counts as a refusal; the single bytes below then use up what is left
        // of the last block.
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) error = errno;
    }
    // Whatever part of a block is left.
    while (std::fwrite("f", 1, 1, f) == 1) {
    }
    std::fclose(f);
    return error;
}

TEST_F(PrefsSqliteOwnDisk, FullDiskIsToldKeepsEveryValueAndSavesOnceThereIsRoom) {
    if (const std::string why = mount_tmpfs(dir.path(), "size=1m,mode=0700"); !why.empty()) GTEST_SKIP() << why;
    auto store = open();
    ASSERT_TRUE(on_disk(store));
    write_baseline(*store);
    const fs::path filler = dir.path() / "filler";
    ASSERT_EQ(fill_disk(filler), ENOSPC);

    EXPECT_EQ(refused_write_problems(*store, log, RefusalLines::first_only, RefusedReads::asked), "");
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);
    EXPECT_TRUE(log.contains("the disk is full")) << ::testing::PrintToString(log.lines());

    // Room again: the next save stores it all, in the order it was asked for.
    fs::remove(filler);
    ASSERT_TRUE(store->set_int("after", 1));
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_FALSE(store->has_key("volume")) << "the deletion that waited was done";
    store.reset();
    store = open();
    EXPECT_EQ(store->get_int("after"), 1);
    EXPECT_FALSE(store->has_key("volume"));
    EXPECT_TRUE(kept_copies().empty()) << "a full disk is no reason to set the file aside";
}

// A disk full before the game starts, with or without a save from earlier runs.
struct FullAtStart {
    const char* name;
    bool earlier_save;
};
void PrintTo(const FullAtStart& f, std::ostream* out) { *out << f.name; }

class PrefsSqliteFullAtStart : public PrefsSqliteOwnDisk, public ::testing::WithParamInterface<FullAtStart> {};

TEST_P(PrefsSqliteFullAtStart, IsToldAndNamedAndTheRunIsSavedOnceThereIsRoom) {
    if (const std::string why = mount_tmpfs(dir.path(), "size=1m,mode=0700"); !why.empty()) GTEST_SKIP() << why;
    const bool earlier = GetParam().earlier_save;
    if (earlier) {
        auto store = open();
        write_baseline(*store);
        store->set_int("untouched", 11);
    }
    const fs::path filler = dir.path() / "filler";
    ASSERT_EQ(fill_disk(filler), ENOSPC);
    log.clear();

    // It reads every value there is and tells that saving fails.
    auto store = open();
    ASSERT_FALSE(on_disk(store)) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);
    EXPECT_TRUE(log.contains("the disk is full")) << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(log.contains("quick_check")) << ::testing::PrintToString(log.lines());
    if (earlier) {
        EXPECT_EQ(baseline_problems(*store), "");
    }
    EXPECT_FALSE(store->set_int("volume", 9));
    EXPECT_FALSE(store->set_string("playername_save", "Ana"));

    // Room again: within a few seconds it is saving as usual.
    fs::remove(filler);
    now += std::chrono::seconds(3);
    store->set_int("moneys_save", 40);
    store->settle();
    ASSERT_TRUE(on_disk(store)) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_TRUE(store->set_int("moneys_save", 41));
    store.reset();

    store = open();
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(store->get_int("volume"), 9);
    EXPECT_EQ(store->get_string("playername_save"), "Ana");
    EXPECT_EQ(store->get_int("moneys_save"), 41);
    if (earlier) {
        EXPECT_EQ(store->get_string("name"), "Ana");
        EXPECT_EQ(store->get_int("untouched"), 11) << "a key the run never set keeps its value";
    }
    EXPECT_TRUE(kept_copies().empty()) << "a full disk is no reason to set the file aside";
}

INSTANTIATE_TEST_SUITE_P(PrefsFiles, PrefsSqliteFullAtStart,
                         ::testing::Values(FullAtStart{"AFileFromEarlierRuns", true}, FullAtStart{"NoFileYet", false}),
                         [](const ::testing::TestParamInfo<FullAtStart>& info) { return std::string(info.param.name); });

TEST_F(PrefsSqliteOwnDisk, ReadOnlyDiskGivesTheStoredValuesForThisRunAndLeavesTheFile) {
    const fs::path writable = dir.path() / "writable";
    const fs::path read_only = dir.path() / "read-only";
    fs::create_directories(writable);
    fs::create_directories(read_only);
    {
        auto store = SqlitePrefStore::open(writable / "prefs.db", log);
        write_baseline(*store);
    }
    if (const std::string why = bind_read_only(writable, read_only); !why.empty()) GTEST_SKIP() << why;

    auto store = SqlitePrefStore::open(read_only / "prefs.db", log);
    EXPECT_FALSE(on_disk(store));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("kept in memory")) << log.lines()[0];
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_FALSE(store->set_int("volume", 9));
    EXPECT_EQ(store->get_int("volume"), 9);
    // Read-only at quit too: the last try finds it so, and says no more.
    store.reset();
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    unmount(read_only);

    EXPECT_TRUE(names_starting_with(writable, "prefs.db.corrupt").empty());
    store = SqlitePrefStore::open(writable / "prefs.db", log);
    ASSERT_TRUE(on_disk(store));
    EXPECT_EQ(baseline_problems(*store), "");
}

}  // namespace
}  // namespace talmesa
