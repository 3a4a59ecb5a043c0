// The real game driven by a script: the player walks from Union Street into
// the café, the save finds them inside, and the next start, restored in
// there, walks back out onto the pavement.
#include <gtest/gtest.h>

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

constexpr const char* kDt = "0.016666666666666666";

glm::vec3 saved_player(const std::filesystem::path& data, int* in_car = nullptr) {
    Log log;
    log.set_echo(false);
    auto store = SqlitePrefStore::open(data / "prefs.db", log);
    if (in_car) *in_car = store->get_int("player_incar");
    return {store->get_float("player_posX"), store->get_float("player_posY"), store->get_float("player_posZ")};
}

TEST(E2EZones, IntoTheCafeFromTheStreetAndOutAgainAfterARestart) {
    const TempDir dir;
    const auto data = dir / "data";
    {
        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(data / "prefs.db", log);
        // On the pavement of Union Street, three metres from the café's door, facing it.
        store->set_int("sexual_character", 1);
        store->set_float("player_posX", 1027.67f);
        store->set_float("player_posY", 19.2f);  // restored a metre higher, onto the pavement
        store->set_float("player_posZ", 1026.5f);
        store->set_float("player_rotY", 0.0f);
        store->set_int("player_incar", 0);
        store->set_int("GameQuality", 2);
    }
    std::ofstream(dir / "in.txt") << "2.0 key_down w\n3.2 key_up w\n8.0 quit\n";
    const std::vector<std::string> args{"--headless", "--size", "1280x720", "--scene", "2", "--seed", "3", "--dt", kDt,
                                        "--data-dir", data.string(), "--script"};
    std::vector<std::string> in_args = args;
    in_args.push_back("in.txt");
    const RunResult in = testing::run_talmesa({in_args, dir.path()});
    ASSERT_FALSE(in.timed_out);
    ASSERT_EQ(in.exit_code, 0) << in.err;
    const glm::vec3 inside = saved_player(data);
    EXPECT_NEAR(inside.y, -4.0f, 0.1f) << "saved on the café's floor, under the street";
    EXPECT_LT(glm::distance(glm::vec2(inside.x, inside.z), glm::vec2(1027.67f, 1035.0f)), 6.0f);

    // Restored inside: the view dragged round to the door, and out through it.
    std::ofstream(dir / "out.txt") << "2.0 drag 910 300 365 300 0.5\n3.0 key_down w\n4.5 key_up w\n8.0 quit\n";
    std::vector<std::string> out_args = args;
    out_args.push_back("out.txt");
    const RunResult out = testing::run_talmesa({out_args, dir.path()});
    ASSERT_FALSE(out.timed_out);
    ASSERT_EQ(out.exit_code, 0) << out.err;
    int in_car = -1;
    const glm::vec3 outside = saved_player(data, &in_car);
    EXPECT_NEAR(outside.y, 20.2f, 0.2f) << "back on the pavement";
    EXPECT_LT(glm::distance(glm::vec2(outside.x, outside.z), glm::vec2(1027.67f, 1029.5f)), 15.0f);
    EXPECT_EQ(in_car, 0);
}

}  // namespace
}  // namespace talmesa
