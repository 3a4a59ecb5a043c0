// The command line: what good lines set, and that bad ones are refused with a
// message that names the option.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace talmesa {
namespace {

TEST(PlatformOptions, GoodLinesSetWhatTheySay) {
    const ParsedOptions p = parse_options({"--headless", "--frames", "30", "--dt", "0.02", "--seed", "7", "--data-dir",
                                           "/tmp/x", "--scene", "2", "--size", "640x360", "--script", "a b.txt"});
    // An empty error means the line was accepted, so this is checked before any option is read.
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    // The seed is a plain number, so a separate flag tells a given seed from a default one.
    EXPECT_TRUE(o.seed_given);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(o.scene, 2);
    EXPECT_EQ(o.size, glm::ivec2(640, 360));
    // The path arrives as one argument and keeps its space; nothing splits it again.
    EXPECT_EQ(o.script, std::filesystem::path("a b.txt"));
    EXPECT_FALSE(o.screenshot.has_value());
}

TEST(PlatformOptions, DefaultsWithoutArguments) {
    // Options without a default stay empty optionals, so callers can tell "not given" from a
    // value, while dt already holds 1/60.
    const ParsedOptions p = parse_options({});
    ASSERT_EQ(p.error, "");
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.frames.has_value());
    EXPECT_FALSE(p.options.size.has_value());
    EXPECT_FALSE(p.options.script.has_value());
    EXPECT_DOUBLE_EQ(p.options.dt, 1.0 / 60.0);
}

TEST(PlatformOptions, ScreenshotWithFramesAndSize) {
    // The size may be written with a capital X as well. There is no --headless here, because a
    // screenshot needs a window.
    const ParsedOptions p = parse_options({"--screenshot", "out.png", "--frames", "30", "--size", "1920X1080"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.screenshot, std::filesystem::path("out.png"));
    EXPECT_EQ(p.options.size, glm::ivec2(1920, 1080));
    // --frames 0 alone is a valid (empty) run.
    EXPECT_EQ(parse_options({"--headless", "--frames", "0"}).error, "");
}

TEST(PlatformOptions, BadLinesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of the error
    };
    // Three kinds of refusal: a value that is missing, malformed or out of range, options that do
    // not go together, and unknown words. A missing value gives the same "needs" message as a bad
    // one, and 20000x100 is well formed but still refused.
    const std::vector<Case> cases = {
        {{"--size", "0x0"}, "--size needs"},
        {{"--size", "640x"}, "--size needs"},
        {{"--size", "x360"}, "--size needs"},
        {{"--size", "640*360"}, "--size needs"},
        {{"--size", "-640x360"}, "--size needs"},
        {{"--size", "20000x100"}, "--size needs"},
        {{"--size"}, "--size needs"},
        {{"--frames", "-1"}, "--frames needs"},
        {{"--frames", "ten"}, "--frames needs"},
        {{"--frames"}, "--frames needs"},
        {{"--dt", "0"}, "--dt needs"},
        {{"--dt", "nan"}, "--dt needs"},
        {{"--scene", "-2"}, "--scene needs"},
        {{"--script"}, "--script needs"},
        {{"--screenshot"}, "--screenshot needs"},
        {{"--screenshot", "a.png", "--headless"}, "--screenshot needs a window"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames 1 or more"},
        {{"--real-time", "--headless"}, "--real-time needs a window"},
        {{"--real-time", "--dt", "0.02"}, "does not go with --dt"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"headless"}, "unknown option headless"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const ParsedOptions p = parse_options(c.args);
        // Looks for a part of the message, so the rest of the wording may change. A line wrongly
        // accepted fails here too, since its empty error cannot contain the text.
        EXPECT_NE(p.error.find(c.message), std::string::npos) << "line: " << line << " error: " << p.error;
    }
}

// Which runs step a fixed frame time: every headless one; a windowed one when
// asked, or when a script plays, unless it asks for measured frames.
TEST(PlatformOptions, FixedFrameTimeForHeadlessRunsScriptsAndAskedWindows) {
    struct Case {
        std::vector<std::string> args;
        // Empty means the run uses measured frame times.
        std::optional<double> dt;
    };
    // The first case matters most: options.dt holds 1/60 even there, yet the answer must be empty.
    // So the default value alone must not fix the frame time; it takes --headless, --script or a
    // --dt that was really given.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"--frames", "30"}, std::nullopt},
        {{"--headless"}, 1.0 / 60.0},
        {{"--headless", "--dt", "0.05"}, 0.05},
        {{"--dt", "0.02"}, 0.02},
        {{"--script", "a.txt"}, 1.0 / 60.0},
        {{"--script", "a.txt", "--dt", "0.04"}, 0.04},
        {{"--script", "a.txt", "--real-time"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const ParsedOptions p = parse_options(c.args);
        ASSERT_EQ(p.error, "") << line;
        // Compares the doubles exactly, which works because the time is expected back unchanged.
        EXPECT_EQ(fixed_frame_time(p.options), c.dt) << line;
    }
}

TEST(PlatformOptions, UsageNamesEveryOption) {
    const std::string usage = usage_text();
    // This list is kept by hand: a new option is covered only once it is added here.
    for (const char* o : {"--headless", "--frames", "--dt", "--seed", "--data-dir", "--scene", "--size", "--script",
                          "--screenshot", "--real-time", "--version", "--help"})
        EXPECT_NE(usage.find(o), std::string::npos) << o;
}

}  // namespace
}  // namespace talmesa
