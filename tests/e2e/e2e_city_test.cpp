// The real game driven by a script: the player stands at the car's door,
// gets in, drives along the street, stops, gets out and walks off, and
// quits; the next start puts the player down where the car was left.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>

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

TEST(E2ECity, DriveTwoHundredMetresGetOutAndComeBackBesideTheCar) {
    const TempDir dir;
    const auto data = dir / "data";
    {
        // A player saved on foot at the driver's door of the car in its first place.
        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(data / "prefs.db", log);
        store->set_int("sexual_character", 2);
        store->set_float("player_posX", 993.25f);
        store->set_float("player_posY", 19.2f);  // restored a metre higher, onto the road
        store->set_float("player_posZ", 1132.1f);
        store->set_float("player_rotY", 90.0f);
        store->set_int("player_incar", 0);
    }
    std::ofstream(dir / "drive.txt") << "# in, along the street, out, away\n"
                                        "1.0 key f 0.2\n"
                                        "3.0 key_down w\n"
                                        "13.0 screenshot shots/driving.png\n"
                                        "19.0 key_up w\n"
                                        "19.0 key_down s\n"
                                        "22.0 key_up s\n"
                                        "22.0 key space 1.0\n"
                                        "23.5 key f 0.2\n"
                                        "26.5 key_down w\n"
                                        "29.0 key_up w\n"
                                        "35.0 screenshot shots/on_foot.png\n"
                                        "35.5 quit\n";
    const bool windowed = testing::have_display();
    std::vector<std::string> args{"--script", "drive.txt", "--scene", "2", "--size", "1280x720", "--seed", "3",
                                  "--data-dir", data.string()};
    if (!windowed) args.insert(args.begin(), "--headless");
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
    if (windowed) {
        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(stbi_info((dir / "shots/driving.png").c_str(), &w, &h, &n)) << first.err;
        EXPECT_EQ(w, 1280);
    }

    // Start again: the player stands where the car was left, on foot.
    const RunResult second = testing::run_talmesa(
        {{"--headless", "--scene", "2", "--frames", "30", "--data-dir", data.string()}, dir.path()});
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
