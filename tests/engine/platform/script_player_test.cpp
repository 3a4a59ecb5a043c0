// The script player feeding Input by game time: in a harness run through the
// platform hooks (as a headless --script run does), and directly for taps on
// named UI objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/platform_hooks.hpp"
#include "engine/platform/script_player.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_builders.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// What one frame's behaviours saw.
struct Seen {
    // The engine's frame count at the time of the update; at() and frames_where() search by it,
    // not by position in the list.
    std::int64_t frame = 0;
    // w and space are held states that last over frames; the _down and _up flags are edges, true
    // just in the frame of the change.
    bool w = false, w_down = false, w_up = false, space = false, space_down = false;
    std::vector<Pointer> pointers;
    std::string text;
    bool pad = false;
    float left_x = 0.0f;
    bool pad_a = false;
};

// Copies the input state into a list once per update, so a test can step many frames first and
// then ask what a scene behaviour saw in a given one.
class InputRecorder : public Component {
public:
    explicit InputRecorder(std::vector<Seen>& seen) : seen_(seen) {}
    void update() override {
        const Input& in = input();
        // Seen is filled by position, so these values must stay in the order of its fields; two
        // swapped bools would still compile.
        seen_.push_back(Seen{clock().frame_count(), in.key(Key::w), in.key_down(Key::w), in.key_up(Key::w),
                             in.key(Key::space), in.key_down(Key::space), in.pointers(), in.text(),
                             in.gamepad_connected(), in.pad_axis(PadAxis::left_x), in.pad_button(PadButton::a)});
    }

private:
    // Not owned: the list must outlive the scene that holds this component.
    std::vector<Seen>& seen_;
};

// Parses a script that is expected to be good. The move is written out because returning a member
// of a local would otherwise copy it.
Script parsed(const std::string& text) {
    ScriptParse p = parse_script(text, "test.txt");
    EXPECT_TRUE(p.ok()) << p.error;
    return std::move(p.script);
}

// Frames are 1/60 s, so an action at T seconds lands in the first frame n
// with n * 16666667 ns >= T: 0.1 s -> frame 6, 0.5 s -> frame 30.
class PlatformScriptPlayerRun : public ::testing::Test {
protected:
    // Declared before the harness, so it is destroyed after it and the recorder's reference stays
    // valid to the end.
    std::vector<Seen> seen;
    // Line numbers matter here: the log action is the tenth line, and the quit test looks for
    // "test.txt:10". Adding a line above it changes that text.
    ScriptPlayer player{parsed("0.1 key_down w\n"
                               "0.5 key_up w\n"
                               "0.2 key space 0\n"
                               "0.3 tap_at 100 200\n"
                               "0.4 drag 0 0 100 0 0.1\n"
                               "0.6 type héllo\n"
                               "0.7 axis left_x 0.5\n"
                               "0.7 pad_button a down\n"
                               "0.9 screenshot x.png\n"
                               "1.0 log at one second\n"
                               "1.0 quit\n")};
    // Just the player is given; window, event pump and drawer are null, which makes this a
    // headless run. The hooks point at the player, so it is declared first.
    PlatformHooks hooks{PlatformParts{nullptr, nullptr, &player, nullptr}};
    Harness h;

    void SetUp() override {
        // The engine is handed a plain pointer to the hooks, which TearDown takes away again.
        h.engine().set_frame_hooks(&hooks);
        h.load_fixture([&](Scene& s) { s.create_object("recorder").add_component<InputRecorder>(seen); });
    }
    void TearDown() override { h.engine().set_frame_hooks(nullptr); }

    // Throws when the frame was not recorded, since there is no entry to return a reference to;
    // gtest turns the exception into a test failure.
    const Seen& at(std::int64_t frame) const {
        for (const Seen& s : seen)
            if (s.frame == frame) return s;
        throw std::runtime_error("frame " + std::to_string(frame) + " not recorded");
    }
    // Lists the matching frames in recorded order, so comparing with {6} proves both that it
    // happened at frame 6 and that it happened nowhere else.
    std::vector<std::int64_t> frames_where(const std::function<bool(const Seen&)>& pred) const {
        std::vector<std::int64_t> out;
        for (const Seen& s : seen)
            if (pred(s)) out.push_back(s.frame);
        return out;
    }
};

TEST_F(PlatformScriptPlayerRun, KeysGoDownAndUpOnTheirFrames) {
    // Runs well past the last action at frame 60, so a repeated edge would show up too.
    h.step(70);
    EXPECT_EQ(frames_where([](const Seen& s) { return s.w_down; }), std::vector<std::int64_t>{6});
    EXPECT_EQ(frames_where([](const Seen& s) { return s.w_up; }), std::vector<std::int64_t>{30});
    EXPECT_EQ(frames_where([](const Seen& s) { return s.w; }).size(), 24u);  // frames 6..29
    // A zero-length hold still shows for one whole frame.
    EXPECT_EQ(frames_where([](const Seen& s) { return s.space; }), std::vector<std::int64_t>{12});
    EXPECT_EQ(frames_where([](const Seen& s) { return s.space_down; }), std::vector<std::int64_t>{12});
}

// The tap at 0.3 s lands in frame 18, and its lift comes in frame 19. Frames 17 and 20 are checked
// to be empty, so the pointer lives for exactly those two.
TEST_F(PlatformScriptPlayerRun, TapIsDownOneFrameAndUpTheNext) {
    h.step(20);
    ASSERT_EQ(at(18).pointers.size(), 1u);
    const Pointer& down = at(18).pointers[0];
    EXPECT_TRUE(down.began);
    EXPECT_FALSE(down.ended);
    EXPECT_EQ(down.position, glm::vec2(100.0f, 200.0f));
    ASSERT_EQ(at(19).pointers.size(), 1u);
    EXPECT_TRUE(at(19).pointers[0].ended);
    // The same id ties the lift to its press; a new id would look like a second finger.
    EXPECT_EQ(at(19).pointers[0].id, down.id);
    EXPECT_TRUE(at(17).pointers.empty());
    EXPECT_TRUE(at(20).pointers.empty());
}

// The drag runs from 0.4 s to 0.5 s: it presses in frame 24, moves through frames 25 to 29 and
// lifts in frame 30.
TEST_F(PlatformScriptPlayerRun, DragMovesSteadilyAndLiftsAtItsEnd) {
    h.step(32);
    ASSERT_EQ(at(24).pointers.size(), 1u);
    EXPECT_TRUE(at(24).pointers[0].began);
    EXPECT_EQ(at(24).pointers[0].position, glm::vec2(0.0f, 0.0f));
    // Matches the x checked for frame 24, so the first delta below is measured from the press.
    float last_x = 0.0f;
    for (std::int64_t f = 25; f < 30; ++f) {
        ASSERT_EQ(at(f).pointers.size(), 1u) << f;
        const Pointer& p = at(f).pointers[0];
        EXPECT_FALSE(p.ended) << f;
        EXPECT_GT(p.position.x, last_x) << f;
        EXPECT_LT(p.position.x, 100.0f) << f;
        // The delta is the move since the previous frame, not since the press.
        EXPECT_FLOAT_EQ(p.delta.x, p.position.x - last_x) << f;
        last_x = p.position.x;
    }
    // Halfway through the drag's time, halfway along it.
    EXPECT_NEAR(at(27).pointers[0].position.x, 50.0f, 0.01f);
    ASSERT_EQ(at(30).pointers.size(), 1u);
    EXPECT_TRUE(at(30).pointers[0].ended);
    // Frame 30 is at 500,000,010 ns, a little past the drag's end, yet the position is exactly the
    // end point and does not overshoot.
    EXPECT_EQ(at(30).pointers[0].position, glm::vec2(100.0f, 0.0f));
    EXPECT_TRUE(at(31).pointers.empty());
}

TEST_F(PlatformScriptPlayerRun, TextAndGamepad) {
    h.step(45);
    // Typed text is visible in one frame, 36 (0.6 s), and gone in the next.
    EXPECT_EQ(frames_where([](const Seen& s) { return !s.text.empty(); }), std::vector<std::int64_t>{36});
    EXPECT_EQ(at(36).text, "héllo");
    // The pad counts as connected from the first pad action at 0.7 s, frame 42, not from the start
    // of the script.
    EXPECT_FALSE(at(41).pad);
    EXPECT_TRUE(at(42).pad);
    EXPECT_FLOAT_EQ(at(42).left_x, 0.5f);
    EXPECT_TRUE(at(42).pad_a);
    EXPECT_FLOAT_EQ(at(44).left_x, 0.5f);  // an axis stays where it was put
}

TEST_F(PlatformScriptPlayerRun, QuitAsksTheRunToStopAfterThatFrame) {
    // Stops one frame short: frame 60 is the first at or past 1.0 s, so neither the log nor the
    // quit may have happened yet.
    h.step(59);
    EXPECT_FALSE(h.engine().quit_requested());
    EXPECT_FALSE(h.log().contains("at one second"));
    h.step();
    EXPECT_TRUE(h.engine().quit_requested());
    EXPECT_TRUE(h.log().contains("test.txt:10: at one second"));
    // Headless, a screenshot is told, not silently dropped.
    EXPECT_TRUE(h.log().contains("screenshot x.png skipped"));
    EXPECT_TRUE(player.finished());
}

TEST(PlatformScriptPlayer, TapOnANamedObjectUsesItsCentreNow) {
    // Both taps are due at time 0, so a single feed covers the found and the missing name.
    ScriptPlayer player(parsed("0 tap Start\n0 tap Missing\n"));
    Input input;
    Log log;
    log.set_echo(false);
    std::vector<std::string> asked;
    // The lookup runs when the tap plays, not when the script is parsed, so an object is tapped
    // where it is at that moment.
    player.feed(0, input, log, [&](std::string_view name) -> std::optional<glm::vec2> {
        asked.emplace_back(name);
        if (name == "Start") return glm::vec2(320.0f, 180.0f);
        return std::nullopt;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Start", "Missing"}));
    // The missing name puts down no finger; it leaves a log line with the script's file and line
    // instead.
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_EQ(input.pointers()[0].position, glm::vec2(320.0f, 180.0f));
    EXPECT_TRUE(input.pointers()[0].began);
    EXPECT_TRUE(log.contains("test.txt:2: tap Missing: no shown UI object"));
    // Ends the frame by hand, as no engine does it here; the next feed can then lift the finger.
    input.next_frame();
    // The lift needs no lookup, so an empty function will do.
    player.feed(16'666'667, input, log, {});
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_TRUE(input.pointers()[0].ended);
    EXPECT_TRUE(player.finished());
}

TEST(PlatformScriptPlayer, LateFrameStillPlaysEveryActionInOrder) {
    // One long frame past several actions: all of them start in it, in order,
    // and a hold that has also run out lifts only in the next frame.
    ScriptPlayer player(parsed("0.1 key_down a\n0.2 key_up a\n0.3 key b 0.1\n"));
    Input input;
    Log log;
    log.set_echo(false);
    // The first feed is already at 1.0 s, later than all three actions and than the end of b's
    // hold at 0.4 s.
    player.feed(to_nanos(1.0), input, log);
    EXPECT_TRUE(input.key_down(Key::a));
    EXPECT_TRUE(input.key_up(Key::a));
    // Both edges of a show in the same frame, yet the key is not held, since the release played
    // after the press.
    EXPECT_FALSE(input.key(Key::a));
    // The hold ended long ago by the clock, but lifting it now would hide the press from code that
    // reads held keys.
    EXPECT_TRUE(input.key(Key::b));
    input.next_frame();
    player.feed(to_nanos(1.1), input, log);
    EXPECT_FALSE(input.key(Key::b));
    EXPECT_TRUE(input.key_up(Key::b));
}

TEST(PlatformScriptPlayer, TapOnAUiButtonClicksItThroughTheUi) {
    // The counters come before the harness because the button callbacks refer to them and live in
    // its scene.
    int start_clicks = 0;
    int hidden_clicks = 0;
    ScriptPlayer player(parsed("0.1 tap Start\n0.2 tap Hidden\n"));
    PlatformHooks hooks(PlatformParts{nullptr, nullptr, &player, nullptr});
    Harness h;
    h.engine().set_frame_hooks(&hooks);
    // No window is there to report a size, so the test gives the UI its screen by hand.
    h.engine().input().set_screen_size({1280, 720});
    h.load_fixture([&](Scene& s) {
        GameObject& canvas = make_canvas(s, "Canvas");
        make_button(s, "Start", canvas, "Start").on_click.add([&] { ++start_clicks; });
        Button& hidden = make_button(s, "Hidden", canvas, "Hidden");
        hidden.on_click.add([&] { ++hidden_clicks; });
        // The object exists under the right name but is inactive, so the lookup treats it as not
        // shown.
        hidden.game_object().set_active(false);
    });
    // Covers both taps with their lifts: frames 6 and 7 for Start, 12 and 13 for Hidden.
    h.step(20);
    // A press and its lift together make one click, not two.
    EXPECT_EQ(start_clicks, 1);
    EXPECT_EQ(hidden_clicks, 0);
    EXPECT_TRUE(h.log().contains("tap Hidden: no shown UI object"));
    h.engine().set_frame_hooks(nullptr);
}

}  // namespace
}  // namespace talmesa
