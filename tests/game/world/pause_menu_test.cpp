// Pausing the city: Esc, Start and the window losing the player stop game
// time, the world and the sound and show the pause panel; Continue, Esc or
// the player's coming back resume; a run that may not pause (headless) never does.
#include <gtest/gtest.h>

#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/ui/button.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/save_keys.hpp"
#include "game/world/Game_controller.hpp"
#include "game/world/pause_menu.hpp"
#include "tests/support/focus_walk.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::press;

// The real city scene, loaded for each test through the normal scene path. pause and player are
// plain pointers into that scene, so they are good only while the city is loaded, and both stay
// null when the scene lacks the component they come from. Tests check them with ASSERT_NE where a
// null would crash.
struct City {
    Harness h;
    PauseMenu* pause = nullptr;
    GameObject* player = nullptr;

    explicit City(bool windowed = true) {
        // Pausing permission and the continue flag are set before the scene loads, so that its
        // objects find both already in place when they start.
        h.engine().set_pausing_allowed(windowed);
        set_flag(h.prefs(), keys::continue_save);
        h.load_scene(scene_numbers::city);
        h.step(3);
        pause = h.scene().find_component<PauseMenu>();
        // Read after loading, because the controller settles which character main_game_player
        // points to while it starts.
        if (Game_controller* w = h.scene().find_component<Game_controller>()) player = w->main_game_player.get();
    }
    Nanos now() { return h.engine().clock().time_ns(); }
    bool held() { return h.engine().service<AudioSystem>()->held(); }
    bool panel() { return pause->is_open(); }
};

TEST(PauseMenu, EscapeStopsGameTimeAndTheWorldUntilContinue) {
    City c;
    ASSERT_NE(c.pause, nullptr);
    ASSERT_NE(c.player, nullptr);
    ASSERT_FALSE(c.panel());
    press(c.h, Key::escape);
    ASSERT_TRUE(c.h.engine().paused());
    EXPECT_TRUE(c.panel());
    EXPECT_TRUE(c.held()) << "sound stops with the game";
    // Focus has to land on the continue button as the panel opens: the pad's A further down
    // presses whatever is lit.
    EXPECT_EQ(c.h.scene().system<UiSystem>().nav_focus(), c.pause->continue_button.get());
    const Nanos stopped = c.now();
    const glm::vec3 at = c.player->transform().position();
    // W is held for 60 frames, about a second, long enough for a running world to show a step. The
    // position is then compared exactly, since no part of the world may move.
    c.h.engine().input().set_key(Key::w, true);
    c.h.step(60);
    c.h.engine().input().set_key(Key::w, false);
    EXPECT_EQ(c.now(), stopped) << "game time stands still";
    EXPECT_EQ(c.player->transform().position(), at) << "nobody walks in a paused game";
    // Esc again is the panel's back button: continue.
    press(c.h, Key::escape);
    EXPECT_FALSE(c.h.engine().paused());
    EXPECT_FALSE(c.panel());
    c.h.step(10);
    EXPECT_FALSE(c.held());
    // Exactly the ten frames stepped after resuming. The frames that press itself runs to close
    // the panel add nothing, and the time spent paused is not caught up.
    EXPECT_EQ(c.now() - stopped, 10 * to_nanos(Harness::kFrame)) << "time goes on from where it stood";
    // Start on a pad, and the panel's own continue button.
    press(c.h, PadButton::start);
    EXPECT_TRUE(c.h.engine().paused());
    press(c.h, PadButton::a);
    EXPECT_FALSE(c.h.engine().paused()) << "A on the lit continue";
}

// Two reasons to pause are told apart here. A pause caused by the window ends when the window
// comes back; one asked for with Esc outlasts the same loss and return.
TEST(PauseMenu, LosingTheWindowPausesAndComingBackResumes) {
    City c;
    c.h.engine().set_app_focused(false);
    c.h.step();
    EXPECT_TRUE(c.h.engine().paused());
    EXPECT_TRUE(c.panel());
    const Nanos stopped = c.now();
    c.h.step(30);
    EXPECT_EQ(c.now(), stopped);
    c.h.engine().set_app_focused(true);
    c.h.step();
    EXPECT_FALSE(c.h.engine().paused()) << "the window paused it, so its return resumes it";
    // A pause the player asked for waits for them, window or not.
    press(c.h, Key::escape);
    c.h.engine().set_app_focused(false);
    c.h.step();
    c.h.engine().set_app_focused(true);
    c.h.step();
    EXPECT_TRUE(c.h.engine().paused());
}

// Covers the hold that works without a pause panel: clock and sound stop while paused() stays
// false. The headless case runs the same steps and must notice no difference.
TEST(PauseMenu, LosingTheWindowOnTheMenuStopsItsTimeAndSound) {
    // The menu has no pause panel, but its music must not play on behind another window.
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "headless");
        Harness h;
        h.engine().set_pausing_allowed(windowed);
        h.load_scene(scene_numbers::menu);
        h.step(3);
        AudioSystem* audio = h.engine().service<AudioSystem>();
        ASSERT_NE(audio, nullptr);
        EXPECT_FALSE(audio->held());
        const Nanos before = h.engine().clock().time_ns();
        h.engine().set_app_focused(false);
        h.step(30);
        EXPECT_EQ(audio->held(), windowed);
        // Windowed, the 30 unfocused frames add no time; headless, all 30 count.
        EXPECT_EQ(h.engine().clock().time_ns() - before, windowed ? 0 : 30 * to_nanos(Harness::kFrame));
        EXPECT_FALSE(h.engine().paused()) << "nothing the player must undo";
        h.engine().set_app_focused(true);
        h.step(10);
        EXPECT_FALSE(audio->held()) << "back with the player";
        // Measured from the same starting point as above: 0 + 10 frames windowed, 30 + 10
        // headless.
        EXPECT_EQ(h.engine().clock().time_ns() - before, (windowed ? 10 : 40) * to_nanos(Harness::kFrame));
    }
}

TEST(PauseMenu, AHeadlessRunNeverPauses) {
    City c(false);
    const Nanos before = c.now();
    press(c.h, Key::escape);
    press(c.h, PadButton::start);
    c.h.engine().set_app_focused(false);
    c.h.step();
    EXPECT_FALSE(c.h.engine().paused());
    EXPECT_FALSE(c.panel());
    // Two frames for each of the two presses and one for the step make five. All of them count, so
    // not even a single frame was held.
    EXPECT_EQ(c.now() - before, 5 * to_nanos(Harness::kFrame));
}

TEST(PauseMenu, TheGarageAndTheMenuFromThePanel) {
    City c;
    press(c.h, Key::escape);
    // The panel opens with continue lit, so one step down reaches the garage button and two reach
    // the menu button used below.
    press(c.h, Key::down);
    press(c.h, Key::enter);
    EXPECT_FALSE(c.h.engine().paused());
    GameObject* garage = nullptr;
    for (const auto& o : c.h.scene().objects())
        if (o->name() == "UI_garage") garage = o.get();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(garage->active()) << "the panel's garage button opens the garage";

    press(c.h, PadButton::start);
    ASSERT_TRUE(c.h.engine().paused());
    // Moved while game time stands still, so the periodic position save cannot pick up the new
    // place. Finding this x in the store later shows that leaving for the menu saved it.
    c.player->transform().set_position(c.player->transform().position() + glm::vec3(3.0f, 0.0f, 0.0f));
    // Copied now because the player goes away with the city scene once the menu loads.
    const float x = c.player->transform().position().x;
    press(c.h, PadButton::dpad_down);
    press(c.h, PadButton::dpad_down);
    press(c.h, PadButton::a);
    EXPECT_EQ(c.h.scene().number(), scene_numbers::menu);
    EXPECT_FALSE(c.h.engine().paused());
    EXPECT_FLOAT_EQ(read(c.h.prefs(), keys::player_posX), x) << "where the player stood is saved";
}

// Up on the garage's screens, the keys that walk, jump and crouch are the
// menu's: the player behind it stays where they stood.
TEST(PauseMenu, NobodyWalksBehindTheGarage) {
    City c;
    ASSERT_NE(c.player, nullptr);
    Input& in = c.h.engine().input();
    // Returns the net distance between the place before the key went down and the place 40 frames
    // after its release, so any sliding on after the release counts too.
    auto moved_holding = [&](Key k) {
        const glm::vec3 at = c.player->transform().position();
        in.set_key(k, true);
        c.h.step(40);
        in.set_key(k, false);
        c.h.step(40);
        return glm::length(c.player->transform().position() - at);
    };
    c.h.step(60);  // settled on the ground
    // The control measurement: without it, the small limits in the loop below would also pass for
    // a player who cannot walk at all.
    ASSERT_GT(moved_holding(Key::w), 1.0f) << "W walks in the open city";
    press(c.h, Key::g);
    GameObject* garage = nullptr;
    for (const auto& o : c.h.scene().objects())
        if (o->name() == "UI_garage") garage = o.get();
    ASSERT_TRUE(garage && garage->active());
    c.h.step(30);
    for (const Key k : {Key::w, Key::a, Key::s, Key::d, Key::space, Key::up}) {
        SCOPED_TRACE(static_cast<int>(k));
        // The limit leaves room for a little settling but not for a step; the same 40 frames of W
        // moved the player more than 1.0 in the open city.
        EXPECT_LT(moved_holding(k), 0.05f);
    }
}

}  // namespace
}  // namespace talmesa
