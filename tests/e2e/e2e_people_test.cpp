// The real binary with people in the city: a 20 s headless run ends with the
// live counts, and a missing or damaged navigation bake is a log line naming
// the file while the city runs on without passers-by.
#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <sstream>

#include "content/city/city_layout.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

// A file that cannot be opened reads as empty text, so a missing log shows up in the checks on its
// content. Binary mode keeps the bytes exact, which the copy of the bake below depends on.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty data path leaves TALMESA_DATA out of the run's settings. The save folder is apart from
// dir / "data", where the bake test puts its copy of the game data.
RunResult run_city(const TempDir& dir, const std::filesystem::path& data, int frames) {
    testing::RunSettings s;
    s.args = {"--headless", "--scene", "2", "--frames", std::to_string(frames), "--dt", "0.016666666666666666",
              "--seed", "3", "--bench", "--data-dir", (dir / "save").string()};
    s.work_dir = dir.path();
    if (!data.empty()) s.env["TALMESA_DATA"] = data.string();
    s.limit = std::chrono::seconds(240);
    return testing::run_talmesa(s);
}

TEST(E2EPeople, CityRunEndsWithTheLiveCounts) {
    const TempDir dir;
    const RunResult r = run_city(dir, {}, 1200);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The last line: "live: people N, cars M".
    const std::size_t at = r.out.rfind("live: people ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int people = -1, cars = -1;
    char end = 0;
    // The third conversion proves that something follows the car count: %c skips no white space,
    // so for "cars 12\n" it takes the newline itself.
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "live: people %d, cars %d%c", &people, &cars, &end), 3) << r.out;
    EXPECT_EQ(end, '\n');
    EXPECT_EQ(r.out.find('\n', at), r.out.size() - 1) << "the counts end the output";
    EXPECT_GE(people, 40);
    EXPECT_GT(cars, 0);
}

TEST(E2EPeople, MissingOrDamagedBakeIsNamedAndTheCityGoesOnWithoutPeople) {
    struct Case {
        const char* what;
        bool write;
        const char* says;
    };
    for (const Case c : {Case{"missing", false, "cannot be opened"}, Case{"damaged", true, "checksum"}}) {
        const TempDir dir;
        const std::filesystem::path data = dir / "data";
        std::filesystem::copy(city_data_dir(), data, std::filesystem::copy_options::recursive);
        const std::filesystem::path bake = data / "city_navmesh.bin";
        // Both cases start from a copy without the bake; the damaged one then writes its own file
        // in the same place.
        std::filesystem::remove(bake);
        if (c.write) {
            std::string bytes = read_file(city_data_dir() / "city_navmesh.bin");
            // One flipped bit, such as 0x41 becoming 0x61, leaves the length as it was, so the
            // damage has to be found in the content.
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
            std::ofstream(bake, std::ios::binary) << bytes;
        }
        const RunResult r = run_city(dir, data, 120);
        ASSERT_FALSE(r.timed_out) << c.what;
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find("live: people 0,"), std::string::npos) << c.what << ": " << r.out;
        const std::string log = read_file(dir / "save/talmesa.log");
        // The path in the log is the one under the folder given in TALMESA_DATA, so this also
        // shows that the run read the copy.
        EXPECT_NE(log.find("navigation: " + bake.string() + ": " + c.says), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("without passers-by"), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace talmesa
