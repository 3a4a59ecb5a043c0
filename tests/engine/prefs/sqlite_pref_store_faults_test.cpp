// The SQLite store when the disk fails under it while the game runs: a full
// disk (simulated by a shim under SQLite, so this runs on any machine), a file
// changed behind the game's back, a statement that would not end, the copy of
// the WAL into the file, and the journal tests read to learn what was committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/stop_signal.hpp"
#include "engine/prefs/disk_faults.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/commit_journal.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;
using namespace prefs_test;

void run_sql(const fs::path& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::size_t lines_with(const Log& log, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class PrefsSqliteFaults : public ::testing::Test {
protected:
    PrefsSqliteFaults() { log.set_echo(false); }
    ~PrefsSqliteFaults() override { clear_stop_signal(); }
    fs::path db_path() const { return dir.path() / "prefs.db"; }
    std::unique_ptr<SqlitePrefStore> open() {
        return SqlitePrefStore::open(db_path(), log, [this] { return now; });
    }
    // A store that tells what it commits in `journal` (only this one: a reopen
    // after it keeps none).
    std::unique_ptr<SqlitePrefStore> open_journaled(const fs::path& journal) {
        const ScopedEnv journal_on("TALMESA_PREFS_JOURNAL", journal.string());
        return open();
    }
    std::vector<std::string> kept_copies() const { return names_starting_with(dir.path(), "prefs.db.corrupt"); }
    // Kept stores, not counting the -wal and -shm kept with them.
    std::size_t kept_stores() const {
        std::size_t n = 0;
        for (const std::string& name : kept_copies()) n += name.ends_with("-wal") || name.ends_with("-shm") ? 0 : 1;
        return n;
    }

    DiskFaultsInstalled faults;
    TempDir dir;
    Log log;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(PrefsSqliteFaults, FullDiskIsToldLoggedByTheMinuteAndEverythingIsStoredOnceThereIsRoom) {
    auto store = open();
    ASSERT_NE(dynamic_cast<SqlitePrefStore*>(store.get()), nullptr);
    write_baseline(*store);
    ASSERT_TRUE(store->set_int("moneys_save", 10));
    log.clear();

    disk_faults::set_full(true);
    // The periodic save of a counter, and a flag written once (a house bought).
    EXPECT_FALSE(store->set_int("moneys_save", 11));
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);
    for (int i = 0; i < 99; ++i) EXPECT_FALSE(store->set_int("moneys_save", 12 + i));
    EXPECT_FALSE(store->set_int("purchased_house1_save", 1));
    // The run plays on with what it asked for.
    EXPECT_EQ(store->get_int("moneys_save"), 110);
    EXPECT_TRUE(store->has_key("purchased_house1_save"));
    EXPECT_EQ(dynamic_cast<SqlitePrefStore*>(store.get())->unsaved_writes(), 2u);
    ASSERT_EQ(log.lines().size(), 1u) << "one line for the first failure: " << ::testing::PrintToString(log.lines());
    EXPECT_EQ(lines_with(log, "the disk is full"), 1u) << log.lines()[0];
    EXPECT_EQ(lines_with(log, "'moneys_save'"), 1u) << log.lines()[0];
    EXPECT_EQ(lines_with(log, "PRAGMA"), 0u);

    // A minute on, the next failure brings one line with the count.
    now += std::chrono::seconds(59);
    EXPECT_FALSE(store->set_int("moneys_save", 200));
    EXPECT_EQ(log.lines().size(), 1u);
    now += std::chrono::seconds(2);
    EXPECT_FALSE(store->set_int("moneys_save", 201));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(lines_with(log, "102 more writes"), 1u) << log.lines()[1];
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);

    // Room again: the next save takes everything that waited.
    disk_faults::set_full(false);
    ASSERT_TRUE(store->set_int("moneys_save", 202));
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_EQ(dynamic_cast<SqlitePrefStore*>(store.get())->unsaved_writes(), 0u);
    EXPECT_EQ(lines_with(log, "writes reach"), 1u) << ::testing::PrintToString(log.lines());
    store.reset();
    store = open();
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_EQ(store->get_int("moneys_save"), 202);
    EXPECT_EQ(store->get_int("purchased_house1_save"), 1);
    EXPECT_TRUE(kept_copies().empty());
}

TEST_F(PrefsSqliteFaults, FullDiskWhenTheStoreIsMadeIsNamedAndTold) {
    disk_faults::set_full(true);
    auto store = open();
    EXPECT_FALSE(store->on_disk());
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(lines_with(log, "the disk is full"), 1u) << log.lines()[0];
    EXPECT_EQ(lines_with(log, "PRAGMA"), 0u) << log.lines()[0];
    // The run goes on with its values in memory; the write says it is not on disk.
    EXPECT_FALSE(store->set_int("volume", 3));
    EXPECT_EQ(store->get_int("volume"), 3);
    // Still full at quit: the last try fails without a word more.
    store.reset();
    EXPECT_EQ(lines_with(log, "prefs:"), 1u) << ::testing::PrintToString(log.lines());
}

TEST_F(PrefsSqliteFaults, FullDiskAtTheStartKeepsWritesInMemoryAndSavesThemAllOnceThereIsRoom) {
    const fs::path journal = dir.path() / "journal";
    disk_faults::set_full(true);
    auto store = open_journaled(journal);
    ASSERT_FALSE(store->on_disk());
    log.clear();
    disk_faults::watch_this_thread();

    EXPECT_FALSE(store->set_string("playername_save", "Ana"));
    EXPECT_FALSE(store->set_float("player_posX", 986.5f));
    // A counter saved every frame tries the file at most every few seconds.
    const std::int64_t disk_writes = disk_faults::writes();
    for (int i = 0; i <= 100; ++i) store->set_int("moneys_save", i);
    store->settle();
    EXPECT_EQ(disk_faults::writes(), disk_writes) << "the file was tried before its time";
    EXPECT_EQ(store->get_int("moneys_save"), 100);

    // A try while the disk is still full fails, and says no more than the start did.
    now += std::chrono::seconds(3);
    EXPECT_FALSE(store->set_int("goldparts_save", 3));
    store->settle();
    EXPECT_GT(disk_faults::writes(), disk_writes) << "no try was made";
    EXPECT_FALSE(store->on_disk());
    EXPECT_EQ(store->save_problem(), SaveProblem::disk_full);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());

    // Room again: the next try writes everything in one transaction, and the
    // notice goes as soon as the worker has the file, before a later write
    // takes it in (in the garage that can be a long while).
    disk_faults::set_full(false);
    now += std::chrono::seconds(3);
    store->set_int("goldparts_save", 4);
    for (int i = 0; i < 20000 && store->save_problem() != SaveProblem::none; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(store->save_problem(), SaveProblem::none) << "the notice stays up until the next write";
    store->settle();
    ASSERT_TRUE(store->on_disk()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_EQ(store->unsaved_writes(), 0u);
    EXPECT_EQ(lines_with(log, "saving to"), 1u) << ::testing::PrintToString(log.lines());
    const testing::JournalReplay replay = testing::replay_journal(read_file(journal));
    EXPECT_EQ(replay.transactions, 1);
    EXPECT_EQ(replay.writes, 4);
    // And from then on it is a store like any other, whose disk work is not the game's thread's.
    EXPECT_TRUE(store->set_int("moneys_save", 200));
    EXPECT_EQ(disk_faults::watched().syncs, 0);
    EXPECT_EQ(disk_faults::watched().main_file_writes, 0);

    // The next run finds it all.
    store.reset();
    store = open();
    ASSERT_TRUE(store->on_disk());
    EXPECT_EQ(store->get_int("moneys_save"), 200);
    EXPECT_EQ(store->get_int("goldparts_save"), 4);
    EXPECT_EQ(store->get_string("playername_save"), "Ana");
    EXPECT_EQ(store->get_float("player_posX"), 986.5f);
}

TEST_F(PrefsSqliteFaults, FullDiskAtTheStartIsSavedAtQuitWhenThereIsRoomByThen) {
    disk_faults::set_full(true);
    auto store = open();
    ASSERT_FALSE(store->on_disk());
    store->set_int("moneys_save", 55);
    store->set_int("purchased_house1_save", 1);
    disk_faults::set_full(false);
    // No try was due yet: the quit makes one.
    store.reset();
    EXPECT_EQ(lines_with(log, "saving to"), 1u) << ::testing::PrintToString(log.lines());
    store = open();
    ASSERT_TRUE(store->on_disk());
    EXPECT_EQ(store->get_int("moneys_save"), 55);
    EXPECT_TRUE(store->has_key("purchased_house1_save"));
}

// What another program (or a failing disk) does to the file while the game runs.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

const Damage kDamages[] = {
    {"TableDropped", [](const fs::path& p) { run_sql(p, "DROP TABLE prefs"); }},
    // Without a bound on every statement this write would never return.
    {"TriggerThatNeverEnds",
     [](const fs::path& p) {
         const std::string forever =
             "BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
             "SELECT x FROM c); END";
         run_sql(p, "CREATE TRIGGER spin_insert AFTER INSERT ON prefs " + forever + ";" +
                        "CREATE TRIGGER spin_update AFTER UPDATE ON prefs " + forever);
     }},
};

class PrefsSqliteDamagedWhileOpen : public PrefsSqliteFaults, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsSqliteDamagedWhileOpen, FileGoesAsideOnceAndANewOneGetsTheValuesInMemory) {
    auto store = open();
    write_baseline(*store);
    GetParam().apply(db_path());
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(store->set_int("moneys_save", 77)) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_EQ(lines_with(log, "went into a new file"), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(kept_stores(), 1u) << ::testing::PrintToString(kept_copies());
    EXPECT_TRUE(store->set_float("later", 0.5f));

    // Once a run: the same again is a failure to tell, not a second move.
    run_sql(db_path(), "DROP TABLE prefs");
    EXPECT_FALSE(store->set_int("moneys_save", 78));
    EXPECT_EQ(store->save_problem(), SaveProblem::not_saved);
    EXPECT_EQ(kept_stores(), 1u);
}

INSTANTIATE_TEST_SUITE_P(PrefsFaults, PrefsSqliteDamagedWhileOpen, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(PrefsSqliteFaults, ANewFileAfterDamageHoldsEveryValueInMemory) {
    auto store = open();
    write_baseline(*store);
    ASSERT_TRUE(store->set_int("moneys_save", 5));
    run_sql(db_path(), "DROP TABLE prefs");
    ASSERT_TRUE(store->set_int("goldparts_save", 6));
    store.reset();
    store = open();
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_EQ(store->get_int("moneys_save"), 5);
    EXPECT_EQ(store->get_int("goldparts_save"), 6);
}

TEST_F(PrefsSqliteFaults, AStopSignalCutsALongStatementShortButNotTheLastSaves) {
    auto store = open();
    write_baseline(*store);
    note_stop_signal(SIGTERM);
    // The saves on the way out are short statements: they land.
    EXPECT_TRUE(store->set_int("moneys_save", 9));
    const std::string forever =
        "BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
        "SELECT x FROM c); END";
    run_sql(db_path(), "CREATE TRIGGER spin AFTER UPDATE ON prefs " + forever);
    // One that would never end gives up at once, and a stopping game is no
    // reason to set the file aside.
    EXPECT_FALSE(store->set_int("moneys_save", 10));
    EXPECT_TRUE(kept_copies().empty());
    EXPECT_EQ(lines_with(log, "the game is stopping"), 1u) << ::testing::PrintToString(log.lines());
}

TEST_F(PrefsSqliteFaults, TheGamesThreadNeverCopiesTheWalIntoTheFileNorWaitsForTheDisk) {
    auto store = open();
    for (int i = 0; i < 300; ++i) store->set_int("setting " + std::to_string(i), i);
    disk_faults::watch_this_thread();
    // Several times what makes SQLite copy the WAL in by itself.
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(store->set_int("moneys_save", i));
    const disk_faults::Watched seen = disk_faults::watched();
    EXPECT_EQ(seen.main_file_writes, 0);
    EXPECT_EQ(seen.syncs, 0);
    store.reset();
    store = open();
    EXPECT_EQ(store->get_int("moneys_save"), 4999);
    EXPECT_EQ(store->get_int("setting 299"), 299);
}

// What happens to the save file behind the game's back while it runs: the
// store notices within a few seconds and writes all it holds into what is at
// the path then.
struct Vanishing {
    const char* name;
    std::function<void(const fs::path& db)> apply;
    // Keys the file at the path had of its own, kept under the game's values.
    std::vector<std::string> theirs;
    bool set_aside = false;  // what was put there is no store: it goes aside
    bool moved_copy = false;  // "<db>.moved" is the old file, which should be whole
};
void PrintTo(const Vanishing& v, std::ostream* out) { *out << v.name; }

void make_other_store(const fs::path& at) {
    Log quiet;
    quiet.set_echo(false);
    auto other = SqlitePrefStore::open(at, quiet);
    ASSERT_TRUE(other->on_disk());
    other->set_int("volume", 1);
    other->set_string("theirs", "kept");
}

const Vanishing kVanishings[] = {
    {"Deleted", [](const fs::path& db) { fs::remove(db); }},
    {"DeletedWithItsWalAndIndex",
     [](const fs::path& db) {
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
     }},
    {"MovedAside", [](const fs::path& db) { fs::rename(db, db.string() + ".moved"); }, {}, false, true},
    {"ReplacedByAnotherStore",
     [](const fs::path& db) {
         const fs::path other = db.parent_path() / "other.db";
         make_other_store(other);
         fs::rename(other, db);
     },
     {"theirs"}},
    {"ReplacedByAFileThatIsNoStore",
     [](const fs::path& db) {
         const fs::path junk = db.parent_path() / "junk";
         write_file(junk, std::string(5000, 'j'));
         fs::rename(junk, db);
     },
     {}, true},
};

class PrefsSqliteFileGone : public PrefsSqliteFaults, public ::testing::WithParamInterface<Vanishing> {};

TEST_P(PrefsSqliteFileGone, IsNoticedOnceAndEveryValueGoesIntoTheFileAtThePath) {
    const Vanishing& v = GetParam();
    auto store = open();
    write_baseline(*store);
    ASSERT_TRUE(store->set_int("moneys_save", 5));
    v.apply(db_path());
    ASSERT_FALSE(HasFatalFailure());
    log.clear();

    // Looked at every few seconds, not at every write.
    EXPECT_TRUE(store->set_int("moneys_save", 6));
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    now += std::chrono::seconds(2);
    store->set_int("moneys_save", 7);
    store->set_int("goldparts_save", 1);
    store->settle();
    ASSERT_TRUE(store->on_disk()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(store->save_problem(), SaveProblem::none);
    EXPECT_EQ(lines_with(log, v.theirs.empty() && !v.set_aside ? "is gone" : "was replaced"), 1u)
        << ::testing::PrintToString(log.lines());
    EXPECT_EQ(lines_with(log, "saving to"), 1u) << ::testing::PrintToString(log.lines());
    for (const std::string& key : v.theirs) EXPECT_TRUE(store->has_key(key)) << key;
    EXPECT_EQ(store->get_int("volume"), 7) << "the game's value wins over the other file's";

    // Once: later writes and checks find the new file in place.
    for (int i = 0; i < 10; ++i) {
        now += std::chrono::seconds(2);
        EXPECT_TRUE(store->set_int("moneys_save", 8 + i));
    }
    EXPECT_EQ(lines_with(log, "while the game runs"), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(kept_stores(), v.set_aside ? 1u : 0u) << ::testing::PrintToString(kept_copies());
    store.reset();

    std::string integrity;
    const testing::StoredMap file = testing::read_store_file(db_path(), integrity);
    EXPECT_EQ(integrity, "ok");
    EXPECT_EQ(file.size(), 5u + v.theirs.size()) << "the baseline, both counters and the other file's own";
    store = open();
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_EQ(store->get_int("moneys_save"), 17);
    EXPECT_EQ(store->get_int("goldparts_save"), 1);
    for (const std::string& key : v.theirs) EXPECT_TRUE(store->has_key(key)) << key;
    if (v.moved_copy) {
        // The old file, moved away, holds all it had by then without its WAL.
        const fs::path moved = db_path().string() + ".moved";
        EXPECT_FALSE(fs::exists(moved.string() + "-wal"));
        const testing::StoredMap old = testing::read_store_file(moved, integrity);
        EXPECT_EQ(integrity, "ok");
        ASSERT_EQ(old.count("moneys_save"), 1u);
        EXPECT_EQ(std::get<std::int32_t>(old.at("moneys_save")), 6);
    }
}

INSTANTIATE_TEST_SUITE_P(PrefsFaults, PrefsSqliteFileGone, ::testing::ValuesIn(kVanishings),
                         [](const ::testing::TestParamInfo<Vanishing>& info) { return std::string(info.param.name); });

TEST_F(PrefsSqliteFaults, ASaveFileDeletedJustBeforeTheQuitIsWrittenAgainAtTheQuit) {
    auto store = open();
    write_baseline(*store);
    ASSERT_TRUE(store->set_int("moneys_save", 5));
    fs::remove(db_path());
    store.reset();
    EXPECT_EQ(lines_with(log, "is gone"), 1u) << ::testing::PrintToString(log.lines());
    store = open();
    EXPECT_EQ(baseline_problems(*store), "");
    EXPECT_EQ(store->get_int("moneys_save"), 5);
}

TEST_F(PrefsSqliteFaults, TheGamesThreadLeavesTheNewFileToTheWorker) {
    auto store = open();
    for (int i = 0; i < 300; ++i) store->set_int("setting " + std::to_string(i), i);
    disk_faults::watch_this_thread();
    fs::remove(db_path());
    now += std::chrono::seconds(2);
    store->set_int("moneys_save", 1);
    store->settle();
    ASSERT_TRUE(store->on_disk());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(store->set_int("moneys_save", i));
    EXPECT_EQ(disk_faults::watched().syncs, 0);
    EXPECT_EQ(disk_faults::watched().main_file_writes, 0);
}

TEST_F(PrefsSqliteFaults, WritesAllocateNothingWhileTheFileIsLookedAt) {
    auto store = open();
    for (int i = 0; i < 64; ++i) store->set_int("setting " + std::to_string(i), i);
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i) keys.push_back("setting " + std::to_string(i));
    std::size_t allocations = 0;
    {
        testing::AllocationCounter counter;
        // Several minutes of play at a write a frame: many looks at the file.
        for (int i = 0; i < 20000; ++i) {
            now += std::chrono::milliseconds(16);
            store->set_int(keys[static_cast<std::size_t>(i) % keys.size()], i);
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(store->on_disk());
}

// A test that armed faults leaves the next one (in the same process) a plain
// disk: no fault, no count carried over, no shim line in its log.
TEST(PrefsDiskFaults, TakenOutTheShimLeavesNoFaultCountOrLineBehind) {
    TempDir dir;
    Log log;
    log.set_echo(false);
    const DiskFaultsInstalled faults;
    disk_faults::set_full(true);
    disk_faults::kill_at_write(1'000'000'000);
    {
        auto store = SqlitePrefStore::open(dir.path() / "armed.db", log);
        EXPECT_FALSE(store->on_disk());
    }
    ASSERT_GT(disk_faults::writes(), 0);
    EXPECT_TRUE(log.contains("disk faults:")) << ::testing::PrintToString(log.lines());

    disk_faults::uninstall();
    EXPECT_FALSE(disk_faults::installed());
    EXPECT_EQ(disk_faults::writes(), 0);
    log.clear();
    {
        auto store = SqlitePrefStore::open(dir.path() / "plain.db", log);
        EXPECT_TRUE(store->on_disk());
        EXPECT_TRUE(store->set_string("big", std::string(100 * 1024, 'x')));
    }
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(disk_faults::writes(), 0) << "the shim still sees the stores' writes";

    // Put back, it counts from nothing and with no fault armed.
    disk_faults::install();
    EXPECT_TRUE(disk_faults::installed());
    EXPECT_EQ(disk_faults::writes(), 0);
    auto store = SqlitePrefStore::open(dir.path() / "again.db", log);
    EXPECT_TRUE(store->on_disk());
    EXPECT_TRUE(store->set_string("big", std::string(100 * 1024, 'x')));
}

// The journal says what committed, including what waited for a full disk.
TEST_F(PrefsSqliteFaults, JournalTellsWhatWasCommitted) {
    const fs::path journal = dir.path() / "journal";
    auto store = open_journaled(journal);
    write_baseline(*store);
    ASSERT_TRUE(store->set_string("name", "Bo"));
    disk_faults::set_full(true);
    EXPECT_FALSE(store->set_int("moneys_save", 1));
    EXPECT_FALSE(store->delete_all());
    EXPECT_FALSE(store->set_int("continue_save", 1));
    disk_faults::set_full(false);
    ASSERT_TRUE(store->set_float("language", 1.0f));
    store.reset();

    const testing::JournalReplay replay = testing::replay_journal(read_file(journal));
    EXPECT_EQ(replay.error, "");
    EXPECT_FALSE(replay.in_flight.has_value());
    EXPECT_EQ(replay.transactions, 5);
    std::string integrity;
    const testing::StoredMap file = testing::read_store_file(db_path(), integrity);
    EXPECT_EQ(integrity, "ok");
    EXPECT_EQ(file.size(), 2u);
    EXPECT_EQ(testing::journal_mismatch(replay, file), "");
    // And a file that lost a committed write does not pass.
    testing::StoredMap lost = file;
    lost.erase("continue_save");
    EXPECT_NE(testing::journal_mismatch(replay, lost), "");
}

}  // namespace
}  // namespace talmesa
