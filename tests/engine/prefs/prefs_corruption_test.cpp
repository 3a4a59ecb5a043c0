// A fixed, seeded set of damaged stores, the way a failing disk or a careless
// tool leaves them: bytes flipped, pages zeroed or filled with noise, files cut
// short, a WAL torn or from elsewhere, a lost or garbled WAL index. Every one
// must open without a crash or a hang, take writes, and keep them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;
using namespace prefs_test;

constexpr int kCases = 240;
constexpr std::size_t kPage = 4096;

// A store like a player's: the game's keys of every type, mid-session, so
// the WAL holds frames the file does not have yet. Returns the three files' bytes.
struct StoreFiles {
    std::string db, wal, shm;
};

StoreFiles make_played_store(const fs::path& dir) {
    Log quiet;
    quiet.set_echo(false);
    const fs::path path = dir / "prefs.db";
    {
        // What earlier sessions left in the file itself: enough for many pages.
        auto earlier = SqlitePrefStore::open(path, quiet);
        for (int i = 0; i < 300; ++i) earlier->set_string("note " + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    auto store = SqlitePrefStore::open(path, quiet);
    for (int i = 0; i < 120; ++i) {
        store->set_int("moneys_save", 1000 + i);
        store->set_float("player_posX", 986.7f + static_cast<float>(i));
        store->set_string("playername_save", "Ana " + std::to_string(i));
        store->set_int("flag " + std::to_string(i % 40), 1);
    }
    StoreFiles files{read_file(path), read_file(path.string() + "-wal"), read_file(path.string() + "-shm")};
    return files;
}

void damage(std::mt19937& rng, StoreFiles& f, std::string& what) {
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::string* target = pick(3) == 0 && !f.wal.empty() ? &f.wal : &f.db;
    const char* name = target == &f.wal ? "wal" : "db";
    const int kind = static_cast<int>(pick(8));
    std::string& bytes = *target;
    if (bytes.empty()) bytes = "x";
    switch (kind) {
        case 0: {  // a few flipped bits
            const std::size_t n = 1 + pick(8);
            for (std::size_t i = 0; i < n; ++i) bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
            what = std::string(name) + ": " + std::to_string(n) + " bits flipped";
            break;
        }
        case 1: {  // cut short
            const std::size_t at = pick(bytes.size());
            bytes.resize(at);
            what = std::string(name) + ": cut at " + std::to_string(at);
            break;
        }
        case 2: case 3: {  // a page zeroed, or filled with noise
            const std::size_t pages = std::max<std::size_t>(1, bytes.size() / kPage);
            const std::size_t at = pick(pages) * kPage;
            for (std::size_t i = at; i < std::min(bytes.size(), at + kPage); ++i)
                bytes[i] = kind == 2 ? '\0' : static_cast<char>(pick(256));
            what = std::string(name) + (kind == 2 ? ": page zeroed at " : ": page of noise at ") + std::to_string(at);
            break;
        }
        case 4: {  // two pages swapped
            const std::size_t pages = bytes.size() / kPage;
            if (pages >= 2) {
                const std::size_t a = pick(pages) * kPage, b = pick(pages) * kPage;
                for (std::size_t i = 0; i < kPage; ++i) std::swap(bytes[a + i], bytes[b + i]);
            }
            what = std::string(name) + ": pages swapped";
            break;
        }
        case 5: {  // a run of bytes overwritten in the header area
            const std::size_t at = pick(std::min<std::size_t>(bytes.size(), 100));
            for (std::size_t i = at; i < std::min(bytes.size(), at + 1 + pick(16)); ++i) bytes[i] = static_cast<char>(pick(256));
            what = std::string(name) + ": header bytes from " + std::to_string(at);
            break;
        }
        case 6:  // the WAL index lost, or garbled
            if (pick(2) == 0) {
                f.shm.clear();
                what = "shm lost";
            } else {
                for (std::size_t i = 0; i < std::min<std::size_t>(f.shm.size(), 136); ++i) f.shm[i] = static_cast<char>(pick(256));
                what = "shm header garbled";
            }
            break;
        default: {  // a WAL from another store of ours
            std::string other = f.wal;
            if (!other.empty()) other[32 + pick(std::max<std::size_t>(1, std::min<std::size_t>(other.size() - 32, 64)))] ^= 0x40;
            f.wal = other;
            f.db[pick(f.db.size())] ^= 0x01;
            what = "wal and db both touched";
        }
    }
}

TEST(PrefsCorruption, EverySeededDamagedStoreOpensTakesWritesAndKeepsThem) {
    TempDir source;
    const StoreFiles played = make_played_store(source.path());
    ASSERT_FALSE(played.wal.empty()) << "the store should be mid-session, with a WAL";
    std::mt19937 rng(20270103);
    int set_aside = 0, as_it_was = 0, in_memory = 0;
    for (int c = 0; c < kCases; ++c) {
        StoreFiles f = played;
        std::string what;
        damage(rng, f, what);
        SCOPED_TRACE("case " + std::to_string(c) + ": " + what);
        TempDir dir;
        const fs::path path = dir.path() / "prefs.db";
        write_file(path, f.db);
        if (!f.wal.empty()) write_file(path.string() + "-wal", f.wal);
        if (!f.shm.empty()) write_file(path.string() + "-shm", f.shm);

        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(path, log);
        ASSERT_NE(store, nullptr);
        const bool sqlite = dynamic_cast<SqlitePrefStore*>(store.get()) != nullptr;
        const bool moved = !names_starting_with(dir.path(), "prefs.db.corrupt").empty();
        if (!sqlite) {
            ++in_memory;
        } else if (moved) {
            ++set_aside;
            EXPECT_TRUE(log.contains("could not be read")) << ::testing::PrintToString(log.lines());
        } else {
            ++as_it_was;
        }
        ASSERT_TRUE(store->set_int("after damage", c)) << ::testing::PrintToString(log.lines());
        ASSERT_TRUE(store->set_string("playername_save", "Bo"));
        store.reset();
        if (!sqlite) continue;
        store = SqlitePrefStore::open(path, log);
        ASSERT_NE(dynamic_cast<SqlitePrefStore*>(store.get()), nullptr) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(store->get_int("after damage"), c);
        EXPECT_EQ(store->get_string("playername_save"), "Bo");
    }
    std::printf("damaged stores: %d, opened as they were %d, set aside %d, kept in memory %d\n", kCases, as_it_was,
                set_aside, in_memory);
    // The set must exercise both ways out, or it tests less than it says.
    EXPECT_GT(as_it_was, 0);
    EXPECT_GT(set_aside, 0);
    EXPECT_EQ(in_memory, 0) << "damage to a file is never a reason to stop saving";
}

}  // namespace
}  // namespace talmesa
