// Reading input scripts: every action's arguments, and errors that point at
// the file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/script_player.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using K = ScriptAction::Kind;

// Parses a one-line script and hands back its single action. The checks here are EXPECT because a
// gtest ASSERT cannot return from a function that yields a value, so a bad line is reported and
// the caller still runs on.
ScriptAction parse_one(const std::string& line) {
    const ScriptParse p = parse_script(line, "t.txt");
    EXPECT_TRUE(p.ok()) << line << ": " << p.error;
    EXPECT_EQ(p.script.actions.size(), 1u) << line;
    // On a failed parse the list can be empty; a default action then lets the caller's comparisons
    // fail instead of indexing past the end.
    return p.script.actions.empty() ? ScriptAction{} : p.script.actions[0];
}

TEST(PlatformScriptParse, EachActionReadsItsArguments) {
    ScriptAction a = parse_one("0.5 key_down w");
    EXPECT_EQ(a.kind, K::key_down);
    // Times are held as whole nanoseconds: 0.5 s becomes 500,000,000.
    EXPECT_EQ(a.at, 500'000'000);
    EXPECT_EQ(a.key, Key::w);

    a = parse_one("1 key_up left_shift");
    EXPECT_EQ(a.kind, K::key_up);
    EXPECT_EQ(a.key, Key::left_shift);

    a = parse_one("2 key space 0.25");
    // The script word is "key", but the kind is key_hold: one line covers both press and release,
    // 0.25 s apart.
    EXPECT_EQ(a.kind, K::key_hold);
    EXPECT_EQ(a.key, Key::space);
    EXPECT_EQ(a.duration, 250'000'000);

    a = parse_one("3 tap Play button");
    EXPECT_EQ(a.kind, K::tap);
    // The name runs to the end of the line, so its inner space survives.
    EXPECT_EQ(a.text, "Play button");

    a = parse_one("3.5 tap_at 640 360.5");
    EXPECT_EQ(a.kind, K::tap_at);
    EXPECT_EQ(a.from, glm::vec2(640.0f, 360.5f));

    a = parse_one("4 drag 100 500 400 -20 0.5");
    EXPECT_EQ(a.kind, K::drag);
    EXPECT_EQ(a.from, glm::vec2(100.0f, 500.0f));
    // A drag may end outside the screen: a negative coordinate is accepted.
    EXPECT_EQ(a.to, glm::vec2(400.0f, -20.0f));
    EXPECT_EQ(a.duration, 500'000'000);

    a = parse_one("5 axis left_x -0.5");
    EXPECT_EQ(a.kind, K::axis);
    EXPECT_EQ(a.axis, PadAxis::left_x);
    EXPECT_FLOAT_EQ(a.value, -0.5f);

    a = parse_one("5 axis right_trigger 1");
    EXPECT_EQ(a.axis, PadAxis::right_trigger);

    a = parse_one("5 pad_button dpad_up down");
    EXPECT_EQ(a.kind, K::pad_button);
    EXPECT_EQ(a.button, PadButton::dpad_up);
    EXPECT_TRUE(a.down);
    // Here "a" is the pad button's name, and the last word picks between press and release.
    EXPECT_FALSE(parse_one("5 pad_button a up").down);

    a = parse_one("6 type Привет, мир # not a comment");
    EXPECT_EQ(a.kind, K::type);
    // For typed text a '#' is part of what is typed, unlike after quit below, where it starts a
    // comment.
    EXPECT_EQ(a.text, "Привет, мир # not a comment");

    a = parse_one("7 screenshot shots/city 1.png");
    EXPECT_EQ(a.kind, K::screenshot);
    EXPECT_EQ(a.text, "shots/city 1.png");

    a = parse_one("7 log reached the garage");
    EXPECT_EQ(a.kind, K::log);
    EXPECT_EQ(a.text, "reached the garage");

    EXPECT_EQ(parse_one("8 quit").kind, K::quit);
    EXPECT_EQ(parse_one("8 quit # done").kind, K::quit);
}

TEST(PlatformScriptParse, CommentsBlankLinesAndOrder) {
    const ScriptParse p = parse_script("# a script\r\n\n  2 key_down a   # trailing\r\n1 key_down b\n   \n2 key_up b\n1 log x\n",
                                       "t.txt");
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.script.actions.size(), 4u);
    // In time order; equal times keep the file's order.
    EXPECT_EQ(p.script.actions[0].line, 4);
    EXPECT_EQ(p.script.actions[1].line, 7);
    EXPECT_EQ(p.script.actions[2].line, 3);
    EXPECT_EQ(p.script.actions[3].line, 6);
    EXPECT_EQ(p.script.actions[2].key, Key::a);
}

TEST(PlatformScriptParse, BadLinesNameTheFileTheLineAndTheFault) {
    struct Case {
        // Goes in as the fourth line of a larger script.
        std::string line;
        // A fragment that must occur somewhere in the error, not the whole of it.
        std::string message;
    };
    // The permitted range depends on the axis: left_x takes -1..1 while left_trigger takes 0..1,
    // so -0.5 is wrong for the trigger alone. A screenshot followed by nothing but spaces counts
    // as having no file.
    const std::vector<Case> cases = {
        {"soon key_down w", "the time 'soon' is not a number"},
        {"-1 key_down w", "the time '-1'"},
        {"1", "an action is missing"},
        {"1 jump", "unknown action 'jump'"},
        {"1 key_down", "key_down needs KEY"},
        {"1 key_down w a", "unexpected 'a'"},
        {"1 key_down hyper", "unknown key 'hyper'"},
        {"1 key w", "key needs KEY SECONDS"},
        {"1 key w -1", "the duration '-1'"},
        {"1 tap", "tap needs the name"},
        {"1 tap_at 10", "tap_at needs X Y"},
        {"1 tap_at ten 10", "x 'ten' is not a number"},
        {"1 drag 1 2 3 4", "drag needs X1 Y1 X2 Y2 SECONDS"},
        {"1 drag 1 2 three 4 1", "x2 'three'"},
        {"1 axis left_z 0.5", "unknown gamepad axis 'left_z'"},
        {"1 axis left_x 1.5", "within -1..1"},
        {"1 axis left_trigger -0.5", "within 0..1"},
        {"1 pad_button turbo down", "unknown gamepad button 'turbo'"},
        {"1 pad_button a pressed", "down or up"},
        {"1 type", "type needs the text"},
        {"1 screenshot   ", "screenshot needs a file"},
        {"1 log", "log needs a text"},
        {"1 quit now", "unexpected 'now'"},
    };
    for (const Case& c : cases) {
        // Two good lines and a comment first, so the number must be counted, not assumed.
        const ScriptParse p = parse_script("0 log start\n# comment\n0.5 key_down w\n" + c.line + "\n9 quit\n", "play.txt");
        EXPECT_FALSE(p.ok()) << c.line;
        // rfind with start 0 can match at the very beginning or not at all, so this demands the
        // prefix, not just its presence.
        EXPECT_EQ(p.error.rfind("play.txt:4: ", 0), 0u) << c.line << " -> " << p.error;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << c.line << " -> " << p.error;
        // The good lines around the bad one are dropped too, so a script never plays half way.
        EXPECT_TRUE(p.script.actions.empty()) << "a bad script plays nothing";
    }
}

TEST(PlatformScriptParse, LoadReadsAFileAndNamesAMissingOne) {
    const testing::TempDir dir;
    const auto file = dir / "s.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file) << "0.25 key_down enter\n1 quit\n";
    const ScriptParse p = load_script(file);
    EXPECT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.script.actions.size(), 2u);
    // The script keeps the path it was loaded from, which its later messages can name.
    EXPECT_EQ(p.script.file, file.string());

    // An unreadable file comes back as a failed parse with a message, through the same ok() and
    // error as a syntax fault, not as an exception.
    const ScriptParse missing = load_script(dir / "nope.txt");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("nope.txt"), std::string::npos);
    EXPECT_NE(missing.error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace talmesa
