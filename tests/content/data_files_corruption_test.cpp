// The game's own data files, damaged a fixed, seeded way at a time (bytes
// changed, spans cut or doubled, numbers made huge, values of the wrong kind):
// every one is read without a crash or a hang, and is either good or refused
// with an error that names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "content/city/city_layout.hpp"
#include "content/city/city_zones_data.hpp"
#include "content/economy/coin_spots.hpp"
#include "engine/services/app_settings.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;

// Reads four data files whole, checks that the untouched text is accepted, then hands damaged
// copies to each file's own reader and judges them by the error string alone. An empty string
// means the copy was read; otherwise it must contain the file's name. One random generator runs
// through the files and cases in turn, so the damage in a case depends on the draws before it, and
// adding a file or a case shifts those that follow.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One seeded change of JSON text, named for the failure message.
std::string damaged(std::string text, std::mt19937& rng, std::string& what) {
    // Gives an index from 0 to n - 1, so n must be at least 1: for 0 the unsigned n - 1 would wrap
    // to a huge bound. The test asserts that the text is not empty before it damages it.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t at = pick(text.size());
    // The draw is 0 to 6, and 4, 5 and 6 all land in default, so about three changes in seven
    // replace a number.
    switch (pick(7)) {
        case 0: {
            const char* bytes = "{}[],:\"0123456789.-eE ntfx\\\n";
            // The byte drawn may equal the one already there, which leaves the copy undamaged.
            text[at] = bytes[pick(std::char_traits<char>::length(bytes))];
            what = "a byte changed at " + std::to_string(at);
            break;
        }
        case 1:
            text.erase(at, 1 + pick(40));
            what = "a span cut at " + std::to_string(at);
            break;
        case 2:
            text.insert(at, text.substr(at, 1 + pick(40)));
            what = "a span doubled at " + std::to_string(at);
            break;
        case 3:
            text.resize(at);
            what = "cut short at " + std::to_string(at);
            break;
        default: {
            // A number replaced: huge, tiny, out of every range, or not a number.
            const char* values[] = {"1e39", "-1e30", "1e8", "2e9", "-0", "0", "99999", "null", "\"12\"", "[]", "{}", "true"};
            // Looks forward from the drawn place and wraps to the start if nothing follows. It can
            // land inside a number: with 250 and a start on the 5, "1e8" gives 21e8.
            std::size_t start = text.find_first_of("-0123456789", at);
            if (start == std::string::npos) start = text.find_first_of("-0123456789");
            std::size_t end = start;
            while (end < text.size() && std::string_view("-+.0123456789eE").find(text[end]) != std::string_view::npos) ++end;
            const char* v = values[pick(std::size(values))];
            text.replace(start, end - start, v);
            what = std::string("a number at ") + std::to_string(start) + " made " + v;
        }
    }
    return text;
}

struct DataFile {
    const char* name;
    fs::path path;
    int cases;
    // "" when the text was taken, else the error.
    std::function<std::string(const std::string& text, const fs::path& scratch)> read;
};

TEST(DataFileCorruption, EverySeededDamageIsReadOrRefusedNamingTheFile) {
    const std::vector<DataFile> files = {
        {"city.json", city_layout_path(), 60,
         [](const std::string& text, const fs::path&) { return parse_city_layout(text, "city.json").error; }},
        {"coins.json", coin_spots_path(), 80,
         [](const std::string& text, const fs::path&) { return parse_coin_spots(text, "coins.json").error; }},
        {"settings.json", content_data_dir() / "settings.json", 80,
         [](const std::string& text, const fs::path& scratch) {
             // This reader takes a path, so the text goes through a file, saved under the name the
             // error must contain. The temporary stream closes at the end of its statement, before
             // the file is read back.
             const fs::path p = scratch / "settings.json";
             std::ofstream(p, std::ios::binary) << text;
             return read_app_settings(p).error;
         }},
        {"zones.json", city_zones_path(), 80,
         [](const std::string& text, const fs::path& scratch) {
             const fs::path p = scratch / "zones.json";
             std::ofstream(p, std::ios::binary) << text;
             return load_city_zones(p).error;
         }},
    };
    std::mt19937 rng(31);
    const testing::TempDir scratch;
    for (const DataFile& f : files) {
        const std::string original = read_text(f.path);
        ASSERT_FALSE(original.empty()) << f.path;
        // Without this, a reader that refused everything would pass the checks below.
        ASSERT_EQ(f.read(original, scratch.path()), "") << "the game's own " << f.name << " reads";
        int refused = 0;
        for (int c = 0; c < f.cases; ++c) {
            std::string what;
            const std::string text = damaged(original, rng, what);
            SCOPED_TRACE(std::string(f.name) + " case " + std::to_string(c) + ": " + what);
            const std::string error = f.read(text, scratch.path());
            if (error.empty()) continue;
            ++refused;
            EXPECT_NE(error.find(f.name), std::string::npos) << error.substr(0, 300);
        }
        std::printf("%s: %d damaged copies, %d refused, %d read\n", f.name, f.cases, refused, f.cases - refused);
        // With 80 cases at least 41 must be refused, so a reader that lets everything through
        // fails.
        EXPECT_GT(refused, f.cases / 2) << "most damage should be caught";
    }
}

}  // namespace
}  // namespace talmesa
