// The README's examples/ scripts, played headless so they keep working as the
// city and the screens change: each plays to its quit, every tap finds its
// button, the walk and the drive get somewhere, and the drive ends out of the car.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/services/app_settings.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

struct Example {
    const char* file;
    const char* key_x;  // a stored place that the script moves, and how far at least
    const char* key_z;
    float start_x, start_z;
    float at_least_m;
};

TEST(E2EExamples, EachPlaysToItsEndAndGetsSomewhere) {
    // content/data is two folders below the checkout, in the build tree.
    const std::filesystem::path examples = content_data_dir().parent_path().parent_path() / "examples";
    ASSERT_TRUE(std::filesystem::is_directory(examples)) << examples;
    const Example cases[] = {
        {"walk.txt", "player_posX", "player_posZ", 986.7f, 1097.4f, 10.0f},
        {"drive.txt", "maincar_posX", "maincar_posZ", 992.9f, 1130.6f, 40.0f},
        {"garage.txt", nullptr, nullptr, 0.0f, 0.0f, 0.0f},
    };
    for (const Example& c : cases) {
        SCOPED_TRACE(c.file);
        const TempDir dir;
        testing::RunSettings s;
        s.args = {"--headless", "--scene", "2", "--script", (examples / c.file).string(), "--size", "1280x720",
                  "--dt", "0.016666666666666666", "--seed", "1", "--data-dir", (dir / "save").string()};
        s.work_dir = dir.path();
        s.limit = std::chrono::seconds(240);
        const RunResult r = testing::run_talmesa(s);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find(": quit"), std::string::npos) << "played to its quit:\n" << r.err;
        EXPECT_EQ(r.err.find("nothing tapped"), std::string::npos) << r.err;
        if (!c.key_x) continue;
        Log log;
        log.set_echo(false);
        const auto store = SqlitePrefStore::open(dir / "save/prefs.db", log);
        const float dx = store->get_float(c.key_x) - c.start_x, dz = store->get_float(c.key_z) - c.start_z;
        EXPECT_GT(std::hypot(dx, dz), c.at_least_m) << c.key_x << " and " << c.key_z;
        if (std::string(c.file) == "drive.txt") {
            // It ends by getting out, so the car must be left where that is
            // allowed (short of the clearway), and the player is on foot.
            EXPECT_EQ(store->get_int("player_incar"), 0) << "the drive ends out of the car";
        }
    }
}

}  // namespace
}  // namespace talmesa
