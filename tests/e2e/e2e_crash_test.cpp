// Scripted headless games killed over and over on the same saves, as a
// player's machine might: at the N-th write to the store's files (whole or
// torn halfway), and at a random moment. After every kill the store must be
// readable, never set aside, and hold every write the game had committed.
// The game tells what it committed through the store's journal.
//
// CI runs a few blocks of runs; scripts/crash_test runs one long block.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"
#include "tests/support/commit_journal.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::RunSettings;
using testing::TempDir;

constexpr int kRunsPerBlock = 10;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int runs_per_block() {
    const char* text = std::getenv("TALMESA_CRASH_RUNS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : kRunsPerBlock;
}

bool kept_aside(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("prefs.db.corrupt", 0) == 0) return true;
    return false;
}

class E2ECrash : public ::testing::TestWithParam<int> {};

TEST_P(E2ECrash, KilledGamesLoseNoCommittedWriteAndLeaveAReadableStore) {
    const int block = GetParam();
    const int runs = runs_per_block();
    std::mt19937 rng(static_cast<std::uint32_t>(1000 + block));
    const TempDir dir;
    const fs::path data = dir / "data";
    // Walking about the city: the world controller saves money and places as it goes.
    std::ofstream(dir / "walk.txt") << "0.3 key_down w\n15 key_up w\n15.5 key_down d\n16 key_up d\n"
                                       "16.2 key_down w\n30 key_up w\n31 key_down space\n31.2 key_up space\n";
    const std::vector<std::string> args = {"--headless", "--scene", "2", "--frames", "400", "--dt", "0.1",
                                           "--script", "walk.txt", "--data-dir", data.string()};
    // A whole run first, on saves of its own, to learn how many writes a run
    // makes and how long it lasts: the kills fall anywhere in that.
    long run_writes = 0;
    std::chrono::milliseconds run_time{0};
    {
        const TempDir calibration;
        RunSettings s;
        s.args = args;
        s.args.back() = (calibration / "data").string();
        s.args.insert(s.args.end(), {"--seed", std::to_string(block * 1000)});
        s.work_dir = dir.path();
        s.env["TALMESA_PREFS_KILL_AT_WRITE"] = "1000000000";  // never: only counts
        const auto started = std::chrono::steady_clock::now();
        const RunResult r = testing::run_talmesa(s);
        run_time = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        ASSERT_EQ(r.exit_code, 0) << r.err.substr(0, 2000);
        const std::string log = read_text(calibration / "data" / "talmesa.log");
        const std::size_t at = log.find("disk faults: ");
        ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
        run_writes = std::atol(log.c_str() + at + 13);
        ASSERT_GT(run_writes, 10);
    }
    testing::StoredMap before;
    int killed = 0, ended = 0;
    long transactions = 0, in_flight_landed = 0;
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE("block " + std::to_string(block) + " run " + std::to_string(i));
        const fs::path journal = dir / ("journal-" + std::to_string(i));
        RunSettings s;
        s.args = args;
        s.args.insert(s.args.end(), {"--seed", std::to_string(block * 1000 + i)});
        s.work_dir = dir.path();
        s.env["TALMESA_PREFS_JOURNAL"] = journal.string();
        s.limit = std::chrono::seconds(180);
        std::uniform_int_distribution<long> write_at(1, run_writes);
        switch (i % 3) {
            case 0: s.env["TALMESA_PREFS_KILL_AT_WRITE"] = std::to_string(write_at(rng)); break;
            case 1: s.env["TALMESA_PREFS_TORN_AT_WRITE"] = std::to_string(write_at(rng)); break;
            default:
                // A moment from outside: where it lands is the machine's; every place must hold.
                s.terminate_after = std::chrono::milliseconds(
                    std::uniform_int_distribution<long>(10, std::max<long>(20, run_time.count()))(rng));
                s.terminate_signal = SIGKILL;
        }
        const RunResult r = testing::run_talmesa(s);
        ASSERT_FALSE(r.timed_out);
        if (r.signal == SIGKILL) {
            ++killed;
        } else {
            ASSERT_EQ(r.exit_code, 0) << r.err.substr(0, 2000);
            ++ended;
        }
        ASSERT_FALSE(kept_aside(data)) << "the store was set aside:\n" << read_text(data / "talmesa.log").substr(0, 4000);
        if (!fs::exists(data / "prefs.db")) {
            ASSERT_TRUE(before.empty()) << "the store is gone";
            continue;  // killed before the store was made
        }
        std::string integrity;
        const testing::StoredMap file = testing::read_store_file(data / "prefs.db", integrity);
        ASSERT_EQ(integrity, "ok");
        const testing::JournalReplay replay = testing::replay_journal(read_text(journal), before);
        ASSERT_EQ(testing::journal_mismatch(replay, file), "");
        transactions += replay.transactions;
        if (replay.in_flight && file != replay.committed) ++in_flight_landed;
        before = file;
    }
    EXPECT_GT(transactions, 0);
    std::printf("crash block %d: %d runs (%ld store writes and %lld ms a whole run), %d killed, %d ended by "
                "themselves; %ld committed transactions checked, 0 lost, 0 stores unreadable or set aside; "
                "%ld cut-short transactions had landed\n",
                block, runs, run_writes, static_cast<long long>(run_time.count()), killed, ended, transactions,
                in_flight_landed);
}

INSTANTIATE_TEST_SUITE_P(Blocks, E2ECrash, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Block" + std::to_string(info.param); });

// A disk that fills while the game runs (simulated under SQLite, so this runs
// anywhere): the log says so once, names the cause, and the next run, with
// room again, finds what the game had committed before the disk filled.
TEST(E2EFullDisk, ADiskThatFillsIsLoggedOnceByItsCauseAndLosesNothingCommitted) {
    const TempDir dir;
    const fs::path data = dir / "data";
    std::ofstream(dir / "walk.txt") << "0.3 key_down w\n30 key_up w\n";
    RunSettings s;
    s.args = {"--headless", "--scene", "2", "--frames", "600", "--dt", "0.1", "--seed", "5",
              "--script", "walk.txt", "--data-dir", data.string()};
    s.work_dir = dir.path();
    s.env["TALMESA_PREFS_JOURNAL"] = (dir / "journal").string();
    s.env["TALMESA_PREFS_FULL_FROM_WRITE"] = "60";
    const RunResult full = testing::run_talmesa(s);
    ASSERT_EQ(full.exit_code, 0) << full.err.substr(0, 2000);
    const std::string log = read_text(data / "talmesa.log");
    std::size_t prefs_lines = 0, pos = 0;
    while ((pos = log.find("prefs:", pos)) != std::string::npos) {
        ++prefs_lines;
        ++pos;
    }
    EXPECT_EQ(prefs_lines, 1u) << "a minute of failed saves is one line:\n" << log.substr(0, 3000);
    EXPECT_NE(log.find("the disk is full"), std::string::npos) << log.substr(0, 3000);
    EXPECT_EQ(log.find("quick_check"), std::string::npos);

    std::string integrity;
    const testing::StoredMap file = testing::read_store_file(data / "prefs.db", integrity);
    EXPECT_EQ(integrity, "ok");
    const testing::JournalReplay replay = testing::replay_journal(read_text(dir / "journal"));
    EXPECT_EQ(testing::journal_mismatch(replay, file), "");
    EXPECT_GT(replay.transactions, 0);
    EXPECT_FALSE(kept_aside(data));
}

}  // namespace
}  // namespace talmesa
