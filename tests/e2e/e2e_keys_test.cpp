// The real game with keys alone: a windowed, scripted run plays the menu
// (new game, the woman, her suggested name), opens the garage with G, walks
// into the upgrades and back with the arrows, Enter and Esc, and pauses and
// resumes with Esc; a headless run pressing the same keys never pauses.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

constexpr const char* kDt = "0.016666666666666666";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr const char* kKeysOnly = R"(# the menu
0.5 key down 0.05
0.8 key enter 0.05
1.6 key right 0.05
1.8 key enter 0.05
3.1 key enter 0.05
# the city, then the garage
6.0 key g 0.05
6.6 key down 0.05
6.8 screenshot shots/garage.png
6.9 key enter 0.05
7.5 screenshot shots/upgrades.png
7.6 key escape 0.05
8.0 key escape 0.05
8.6 key escape 0.05
9.0 screenshot shots/pause.png
9.2 key escape 0.05
9.7 quit
)";

TEST(E2EKeys, TheMenuAndTheGarageWithTheKeyboardAlone) {
    if (!testing::have_display()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const TempDir dir;
    std::ofstream(dir / "keys.txt") << kKeysOnly;
    const RunResult r = testing::run_talmesa({{"--scene", "1", "--script", "keys.txt", "--size", "640x360", "--seed",
                                               "3", "--dt", kDt, "--data-dir", (dir / "data").string()},
                                              dir.path()});
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = read_file(dir / "data/talmesa.log");
    // Esc in the city (no screen up) pauses and the panel's Esc resumes: the city was reached by keys.
    const auto paused = log.find("game paused");
    ASSERT_NE(paused, std::string::npos) << log;
    EXPECT_NE(log.find("game resumed", paused), std::string::npos) << log;
    EXPECT_EQ(log.find("game paused", paused + 1), std::string::npos) << "Esc in the garage steps back, never pauses";
    for (const char* shot : {"shots/garage.png", "shots/upgrades.png", "shots/pause.png"}) {
        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(stbi_info((dir / shot).c_str(), &w, &h, &n)) << shot;
    }
}

TEST(E2EKeys, AHeadlessRunNeverPauses) {
    const TempDir dir;
    std::ofstream(dir / "pause.txt") << "0.5 key escape 0.05\n1.0 pad_button start down\n1.1 pad_button start up\n1.5 quit\n";
    const RunResult r = testing::run_talmesa({{"--headless", "--scene", "2", "--script", "pause.txt", "--seed", "3",
                                               "--dt", kDt, "--data-dir", (dir / "data").string()},
                                              dir.path()});
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = read_file(dir / "data/talmesa.log");
    EXPECT_NE(log.find("pause.txt:4: quit"), std::string::npos) << log;
    EXPECT_EQ(log.find("game paused"), std::string::npos) << log;
}

}  // namespace
}  // namespace talmesa
