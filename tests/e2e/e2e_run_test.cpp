// The real binary, run as a player or CI would: headless runs, bad command
// lines and scripts, signals, no display, and a windowed screenshot.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/city/city_layout.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::RunSettings;
using testing::TempDir;

// A file that is missing or cannot be opened reads as an empty string. A check that some text is
// absent from the log therefore also holds when the run ended before writing one.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fixed frame time for every run that plays frames: the same game on any machine.
constexpr const char* kDt = "0.016666666666666666";

// Puts the run's data folder inside the test's own temporary directory, which is where the tests
// then look for data/talmesa.log. The list is taken by value, so a braced list can be passed in
// and extended here.
std::vector<std::string> with_data_dir(const TempDir& dir, std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    return args;
}

TEST(E2EHeadless, RunsItsFramesAndKeepsALog) {
    const TempDir dir;
    // With no script and no signal, the frame limit is what ends this run, and the count in the
    // log shows that it was reached.
    const RunResult r = testing::run_talmesa({with_data_dir(dir, {"--headless", "--frames", "30", "--seed", "3", "--dt", kDt}), dir.path()});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto log = dir / "data/talmesa.log";
    // Checked before reading, because read_file would give the same empty text for a missing log
    // as for an empty one.
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_NE(read_file(log).find("stopped after 30 frames"), std::string::npos) << read_file(log);
}

TEST(E2EHeadless, BadOptionsExitTwoWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is only the start of the expected reason, matched after the "talmesa: " prefix,
    // so the wording that follows it may change freely. These runs get no --data-dir, since they
    // must end while the options are being read.
    const std::vector<Case> cases = {
        {{"--frames", "-1"}, "--frames needs"},
        {{"--size", "0x0"}, "--size needs"},
        {{"--warp-speed"}, "unknown option --warp-speed"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot needs a window"},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const RunResult r = testing::run_talmesa({c.args, dir.path()});
        // A run that timed out or died by a signal keeps exit_code at -1, so this check catches
        // those cases too.
        EXPECT_EQ(r.exit_code, 2) << c.message;
        EXPECT_NE(r.err.find("talmesa: " + c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << "the usage follows the reason";
    }
}

TEST(E2EHeadless, ABadScriptStopsTheRunBeforeItStarts) {
    const TempDir dir;
    // The first line is valid and the second is not, so the expected "bad.txt:2" shows that script
    // lines are counted from 1 and that the whole script is checked before anything plays.
    std::ofstream(dir / "bad.txt") << "0.5 key_down w\n1 jump high\n";
    const RunResult r = testing::run_talmesa({with_data_dir(dir, {"--headless", "--frames", "10", "--script", "bad.txt"}), dir.path()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("bad.txt:2: unknown action 'jump'"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "data/talmesa.log").find("stopped after"), std::string::npos) << "no frame ran";
}

TEST(E2EHeadless, AScriptPlaysAndItsQuitEndsTheRun) {
    const TempDir dir;
    // The comment line counts as a line of the script: the log action is therefore reported as
    // play.txt:3 and the quit as play.txt:4.
    std::ofstream(dir / "play.txt") << "# a short visit\n0.1 key w 0.2\n0.25 log halfway there\n0.5 quit\n";
    // Far more frames than the script lasts: its quit must end the run.
    const RunResult r =
        testing::run_talmesa({with_data_dir(dir, {"--headless", "--frames", "100000", "--script", "play.txt", "--seed", "3", "--dt", kDt}), dir.path()});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string log = read_file(dir / "data/talmesa.log");
    EXPECT_NE(log.find("play.txt:3: halfway there"), std::string::npos) << log;
    EXPECT_NE(log.find("play.txt:4: quit"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped after 30 frames"), std::string::npos) << log;  // 0.5 s at 1/60
}

TEST(E2EHeadless, SigtermEndsAnOpenEndedRunCleanly) {
    const TempDir dir;
    // Neither --frames nor a script is given, so the signal is the only thing meant to end this
    // run.
    RunSettings s{with_data_dir(dir, {"--headless", "--seed", "3", "--dt", kDt}), dir.path()};
    // This is real time, unrelated to the fixed --dt that the game's own clock advances by.
    s.terminate_after = std::chrono::milliseconds(700);
    const RunResult r = testing::run_talmesa(s);
    ASSERT_FALSE(r.timed_out);
    // Exit code 0 means the process handled the signal and returned by itself; had SIGTERM simply
    // killed it, exit_code would still be -1 and the number would be in r.signal.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string log = read_file(dir / "data/talmesa.log");
    EXPECT_NE(log.find("stopped by signal 15"), std::string::npos) << log;
}

// The game's own data broken: a clear error naming the file and the place and
// a non-zero exit, not an abort deep in the builders, an empty city or
// quietly built-in settings.
TEST(E2EHeadless, BrokenGameDataStopsTheStartNamingFileAndPlace) {
    // One way to break the data: `what` labels the case in failure output, `spoil` edits a private
    // copy of the data folder, and `says` must appear in the child's stderr.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"a lane point far out",
         [](const std::filesystem::path& data) {
             // The file is read and parsed in full before the ofstream below opens it, because
             // opening for writing empties it. The same order matters in each case that rewrites a
             // file.
             nlohmann::json city = nlohmann::json::parse(read_file(data / "city.json"));
             // Indexes count from zero here and in the reported path alike: this is the second
             // number of the third point of lane 791, reported as lanes[791].points[2][1].
             city["lanes"][791]["points"][2][1] = 1e8;
             std::ofstream(data / "city.json") << city.dump();
         },
         "city.json: lanes[791].points[2][1]: out of range"},
        {"coins cut short",
         [](const std::filesystem::path& data) {
             const std::string coins = read_file(data / "coins.json");
             // Half of the text leaves the JSON unclosed. The expected message stops at "at line",
             // so it does not depend on where the cut happens to fall. The temporary stream closes
             // at the end of the statement, so the data is on disk before the child starts.
             std::ofstream(data / "coins.json") << coins.substr(0, coins.size() / 2);
         },
         "coins.json: not valid JSON: parse error at line"},
        {"a setting of the wrong type",
         [](const std::filesystem::path& data) {
             nlohmann::json settings = nlohmann::json::parse(read_file(data / "settings.json"));
             // Still valid JSON, so parsing succeeds and it is the check of the value's type that
             // must object.
             settings["connectivity_url"] = 80;
             std::ofstream(data / "settings.json") << settings.dump();
         },
         "settings.json: connectivity_url: must be text"},
        {"the city missing",
         [](const std::filesystem::path& data) { std::filesystem::remove(data / "city.json"); },
         "city.json: "},
        {"the settings unreadable",
         [](const std::filesystem::path& data) {
             // The file has to go first, since create_directory cannot make a folder where a file
             // has that name. A folder cannot be read as a file by any user, whereas removed read
             // permission would not stop root.
             std::filesystem::remove(data / "settings.json");
             std::filesystem::create_directory(data / "settings.json");
         },
         "settings.json: cannot read: not a file"},
        {"a folder in place of the coins",
         [](const std::filesystem::path& data) {
             std::filesystem::remove(data / "coins.json");
             std::filesystem::create_directory(data / "coins.json");
         },
         "coins.json: "},
        {"a folder in place of the city",
         [](const std::filesystem::path& data) {
             std::filesystem::remove(data / "city.json");
             std::filesystem::create_directory(data / "city.json");
         },
         "city.json: "},
        {"zones cut short",
         [](const std::filesystem::path& data) {
             const std::string zones = read_file(data / "zones.json");
             std::ofstream(data / "zones.json") << zones.substr(0, zones.size() / 2);
         },
         "zones.json: not valid JSON: parse error at line"},
        {"a doorway of a kind there is none of",
         [](const std::filesystem::path& data) {
             nlohmann::json zones = nlohmann::json::parse(read_file(data / "zones.json"));
             // The second doorway gets a kind outside the accepted pair, and the message must give
             // its zero-based index as well as the two kinds allowed.
             zones["interiors"][1]["kind"] = "bank";
             std::ofstream(data / "zones.json") << zones.dump();
         },
         "zones.json: interiors[1]: \"kind\" must be \"shop\" or \"cafe\""},
        {"the zones missing",
         [](const std::filesystem::path& data) { std::filesystem::remove(data / "zones.json"); },
         "zones.json: not found"},
        {"a folder in place of the zones",
         [](const std::filesystem::path& data) {
             std::filesystem::remove(data / "zones.json");
             std::filesystem::create_directory(data / "zones.json");
         },
         "zones.json: cannot read: not a file"},
        {"the texts missing",
         [](const std::filesystem::path& data) { std::filesystem::remove_all(data / "texts"); },
         "texts: no folder of texts"},
    };
    // Each case gets a fresh directory and an intact copy of the data, so just one thing is broken
    // at a time and the source folder is never touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const auto data = dir / "game-data";
        std::filesystem::copy(city_layout_path().parent_path(), data, std::filesystem::copy_options::recursive);
        c.spoil(data);
        RunSettings s{with_data_dir(dir, {"--headless", "--scene", "2", "--frames", "30", "--seed", "3", "--dt", kDt}),
                      dir.path()};
        // Points the child at the spoiled copy; without it the run would not see the damage.
        s.env = {{"TALMESA_DATA", data.string()}};
        const RunResult r = testing::run_talmesa(s);
        // A timeout leaves the whole test, not just this case, so the remaining cases are not run
        // after one hang.
        ASSERT_FALSE(r.timed_out);
        // Broken data exits with 1, while a bad command line or script exits with 2.
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// TALMESA_DATA names the data folder; one that is not there is an error
// naming it, never a quiet fall back to another copy of the data.
TEST(E2EHeadless, ADataFolderThatIsNotThereIsAnErrorNamingIt) {
    const TempDir dir;
    RunSettings s{with_data_dir(dir, {"--headless", "--frames", "5", "--seed", "3", "--dt", kDt}), dir.path()};
    // The folder is named but never created. The error must repeat this exact path, which is
    // unique to the test's temporary directory.
    s.env = {{"TALMESA_DATA", (dir / "nowhere").string()}};
    const RunResult r = testing::run_talmesa(s);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("the game's data files are not found; looked in " + (dir / "nowhere").string()),
              std::string::npos)
        << r.err;
}

TEST(E2EHeadless, VersionPrintsTheNumberAndExitsZero) {
    const TempDir dir;
    const RunResult r = testing::run_talmesa({{"--version"}, dir.path()});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // "talmesa X.Y.Z" and a newline, nothing else (std::regex trips GCC 12's
    // maybe-uninitialized warning in the sanitizer build).
    unsigned major = 0, minor = 0, patch = 0;
    // %n stores how many characters were read so far and does not add to sscanf's result, so three
    // numbers still give 3. For "talmesa 1.2.3" and a newline, used is 13 and the size must be 14.
    int used = 0;
    const bool parsed =
        std::sscanf(r.out.c_str(), "talmesa %u.%u.%u%n", &major, &minor, &patch, &used) == 3;
    // The size is compared before back() is called, so back() is never reached on empty output.
    EXPECT_TRUE(parsed && r.out.size() == static_cast<std::size_t>(used) + 1 && r.out.back() == '\n')
        << r.out;
}

// A display set but not answering (a closed X server, a stale DISPLAY) is
// an error too, not an invisible window that reports success.
TEST(E2ENoDisplay, ADisplayThatDoesNotAnswerIsAnError) {
    const TempDir dir;
    RunSettings s{with_data_dir(dir, {"--frames", "5", "--dt", kDt, "--seed", "3"}), dir.path()};
    // The other two variables are removed from the inherited environment, so neither a Wayland
    // session nor a forced SDL driver can stand in for the dead X display.
    s.env = {{"DISPLAY", ":5999"}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    const RunResult r = testing::run_talmesa(s);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("talmesa: the display :5999 does not answer"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "data/talmesa.log").find("stopped after"), std::string::npos) << "no frame ran";
}

TEST(E2ENoDisplay, AWindowedRunWithoutADisplaySaysWhatToDo) {
    const TempDir dir;
    RunSettings s{with_data_dir(dir, {"--frames", "5"}), dir.path()};
    // All three are removed so that the test gives the same result when the suite itself runs
    // under xvfb-run.
    s.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    const RunResult r = testing::run_talmesa(s);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("no display found (DISPLAY is not set); run with --headless, or under xvfb-run"),
              std::string::npos)
        << r.err;
}

TEST(E2EWindowed, ScreenshotIsFrameNAtTheAskedSize) {
    if (!testing::have_display()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const TempDir dir;
    const RunResult r = testing::run_talmesa(
        {with_data_dir(dir, {"--screenshot", "out.png", "--frames", "30", "--size", "640x360", "--seed", "1", "--dt", kDt}), dir.path()});
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int w = 0, h = 0, n = 0;
    // Loading decodes the whole picture, so a truncated file fails here as well as a missing one.
    // The 4 asks for four channels in memory, while n receives the count stored in the file.
    unsigned char* pixels = stbi_load((dir / "out.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "out.png is missing or not a PNG";
    stbi_image_free(pixels);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    const std::string log = read_file(dir / "data/talmesa.log");
    EXPECT_NE(log.find("first frame after"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped after 30 frames"), std::string::npos) << log;
}

TEST(E2EWindowed, AScriptTakesItsScreenshotAndQuits) {
    if (!testing::have_display()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const TempDir dir;
    // The test does not create the shots folder, so the game has to make it before writing. The
    // relative path resolves in the child's working directory, which is dir.
    std::ofstream(dir / "shot.txt") << "0.1 tap_at 10 10\n0.2 screenshot shots/mid.png\n0.3 quit\n";
    const RunResult r = testing::run_talmesa(
        {with_data_dir(dir, {"--script", "shot.txt", "--size", "320x200", "--seed", "1", "--dt", kDt}), dir.path()});
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int w = 0, h = 0, n = 0;
    // stbi_info reads only the header, which is enough for the size and leaves no pixels to free.
    ASSERT_TRUE(stbi_info((dir / "shots/mid.png").c_str(), &w, &h, &n)) << r.err;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_NE(read_file(dir / "data/talmesa.log").find("shot.txt:3: quit"), std::string::npos);
}

}  // namespace
}  // namespace talmesa
