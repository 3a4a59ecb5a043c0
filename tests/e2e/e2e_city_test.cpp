// The real game driven by a script: the player stands at the car's door,
// gets in, drives along the street, stops, gets out and walks off, and
// quits; the next start puts the player down where the car was left.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <glm/glm.hpp>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

glm::vec3 saved(const PrefStore& s, const char* x, const char* y, const char* z) {
    return {s.get_float(x), s.get_float(y), s.get_float(z)};
}

// Frame time of every scripted run: the same game time a frame on any machine.
constexpr const char* kDt = "0.016666666666666666";

// A player saved on foot at the driver's door of the car in its first place.
void save_player_at_the_car(const std::filesystem::path& data) {
    Log log;
    log.set_echo(false);
    auto store = SqlitePrefStore::open(data / "prefs.db", log);
    store->set_int("sexual_character", 2);
    store->set_float("player_posX", 993.25f);
    store->set_float("player_posY", 19.2f);  // restored a metre higher, onto the road
    store->set_float("player_posZ", 1132.1f);
    store->set_float("player_rotY", 90.0f);
    store->set_int("player_incar", 0);
    // The low graphics level: these runs are about the game, and on a software
    // renderer the high level's anti-aliasing would make them the slowest in the suite.
    store->set_int("GameQuality", 2);
}

// Every row of a store file, with its stored type and its exact bytes, so two
// stores compare to the last bit.
std::map<std::string, std::string> store_rows(const std::filesystem::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::ostringstream v;
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: v << "int " << sqlite3_column_int64(st, 1); break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(st, 1);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                v << "real " << d << " (" << std::hex << bits << ")";
                break;
            }
            default: v << "text " << reinterpret_cast<const char*>(sqlite3_column_text(st, 1)); break;
        }
        rows[key] = v.str();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(E2ECity, AScriptLeavesTheSameStoreWindowedAndHeadless) {
    if (!testing::have_display()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // In, a few seconds along the street, brake, out, a step away; quit.
    const std::string script = "1.0 key f 0.2\n"
                               "2.0 key_down w\n"
                               "5.5 key_up w\n"
                               "5.5 key_down s\n"
                               "6.5 key_up s\n"
                               "6.5 key space 1.0\n"
                               "8.0 key f 0.2\n"
                               "8.6 key_down d\n"
                               "9.2 key_up d\n"
                               "9.3 screenshot shots/out.png\n"
                               "9.5 quit\n";
    std::map<std::string, std::string> stores[2];
    for (int windowed = 0; windowed < 2; ++windowed) {
        const TempDir dir;
        const auto data = dir / "data";
        save_player_at_the_car(data);
        std::ofstream(dir / "drive.txt") << script;
        std::vector<std::string> args{"--script", "drive.txt", "--scene", "2", "--size", "640x360", "--seed", "11",
                                      "--dt", kDt, "--data-dir", data.string()};
        if (!windowed) args.insert(args.begin(), "--headless");
        testing::RunSettings run{args, dir.path()};
        run.limit = std::chrono::seconds(240);
        const RunResult r = testing::run_talmesa(run);
        ASSERT_FALSE(r.timed_out) << (windowed ? "windowed" : "headless");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Every frame stepped the same 1/60 s, however long it took to draw: the quit at 9.5 s is frame 570.
        EXPECT_NE(read_text(data / "talmesa.log").find("stopped after 570 frames"), std::string::npos)
            << (windowed ? "windowed" : "headless");
        if (windowed) {
            int w = 0, h = 0, n = 0;
            EXPECT_TRUE(stbi_info((dir / "shots/out.png").c_str(), &w, &h, &n)) << r.err;
            EXPECT_EQ(w, 640);
        }
        stores[windowed] = store_rows(data / "prefs.db");
    }
    ASSERT_TRUE(stores[0].count("maincar_posX")) << "the run saved the car";
    EXPECT_EQ(stores[0], stores[1]) << "the same script, seed and frame time play the same with and without a window";
}

TEST(E2ECity, DriveTwoHundredMetresGetOutAndComeBackBesideTheCar) {
    const TempDir dir;
    const auto data = dir / "data";
    save_player_at_the_car(data);
    std::ofstream(dir / "drive.txt") << "# in, along the street, out, away\n"
                                        "1.0 key f 0.2\n"
                                        "3.0 key_down w\n"
                                        "19.0 key_up w\n"
                                        "19.0 key_down s\n"
                                        "22.0 key_up s\n"
                                        "22.0 key space 1.0\n"
                                        "23.5 key f 0.2\n"
                                        "26.5 key_down w\n"
                                        "29.0 key_up w\n"
                                        "35.5 quit\n";
    // Headless: a long drive drawn on a two-core machine takes minutes; the
    // same-store test below shows a window plays the same.
    const std::vector<std::string> args{"--headless", "--script", "drive.txt", "--scene", "2", "--size", "1280x720",
                                        "--seed", "3", "--dt", kDt, "--data-dir", data.string()};
    const RunResult first = testing::run_talmesa({args, dir.path()});
    ASSERT_FALSE(first.timed_out);
    ASSERT_EQ(first.exit_code, 0) << first.err;

    glm::vec3 car, player;
    {
        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(data / "prefs.db", log);
        car = saved(*store, "maincar_posX", "maincar_posY", "maincar_posZ");
        player = saved(*store, "player_posX", "player_posY", "player_posZ");
        EXPECT_EQ(store->get_int("player_incar"), 0);
    }
    EXPECT_GE(glm::distance(glm::vec2(car.x, car.z), glm::vec2(992.9f, 1130.6f)), 150.0f) << "the car was driven";
    // Walked off a few metres (a place within 6 m of the car is never recorded), and saved there.
    EXPECT_LT(glm::distance(glm::vec2(player.x, player.z), glm::vec2(car.x, car.z)), 25.0f)
        << "the player was saved by the car";

    // Start again: the player stands where the car was left, on foot.
    const RunResult second = testing::run_talmesa(
        {{"--headless", "--scene", "2", "--frames", "30", "--seed", "3", "--dt", kDt, "--data-dir", data.string()},
         dir.path()});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    Log log;
    log.set_echo(false);
    auto store = SqlitePrefStore::open(data / "prefs.db", log);
    const glm::vec3 again = saved(*store, "player_posX", "player_posY", "player_posZ");
    const glm::vec3 car_again = saved(*store, "maincar_posX", "maincar_posY", "maincar_posZ");
    EXPECT_LT(glm::distance(glm::vec2(again.x, again.z), glm::vec2(car_again.x, car_again.z)), 25.0f);
    EXPECT_LT(glm::distance(glm::vec2(car_again.x, car_again.z), glm::vec2(car.x, car.z)), 0.5f);
}

}  // namespace
}  // namespace talmesa
