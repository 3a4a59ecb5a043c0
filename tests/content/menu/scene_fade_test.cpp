// The fade from black every scene starts under, and the logo handing over
// to the menu by its animation.
#include <gtest/gtest.h>

#include "content/menu/scene_fade.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/menu/Start_game.hpp"
#include "game/world/blackout_display.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

TEST(SceneFade, HoldsBlackThenClearsAndRemovesItself) {
    Harness h;
    Handle<GameObject> fade;
    h.load_fixture([&](Scene& s) { fade = &make_scene_fade(s); });
    UiImage* black = fade->get_component<UiImage>();
    EXPECT_FALSE(black->raycast_target) << "taps go through the fade";
    h.step(5);  // the last frame before a tenth of a second (the sixth ends at 0.1000002 s)
    EXPECT_EQ(black->color.a, 1.0f);
    h.step_seconds(0.91);  // 0.9 s of fading at 0.6 a second
    EXPECT_NEAR(black->color.a, 1.0f - 0.6f * 0.9f, 0.03f);
    EXPECT_EQ(black->color.r, 0.0f);
    h.step_seconds(0.9);
    EXPECT_EQ(black->color.a, 0.0f);
    ASSERT_TRUE(fade);
    h.step_seconds(0.15);
    EXPECT_FALSE(fade) << "gone once two seconds have passed";
}

// The black tenth ends, and the fade goes at two seconds, on the frames in
// which whole-nanosecond game time reaches them, whatever the frame's length.
// Adding float frame times, 1/60 s frames held the black and kept the fade a
// frame too long, and 1/30 s frames removed it a frame early.
TEST(SceneFade, TheTenthAndTheTwoSecondsEndOnTheFramesThatReachThem) {
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}, Nanos{25'000'000}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        Harness h;
        Handle<GameObject> fade;
        h.load_fixture([&](Scene& s) { fade = &make_scene_fade(s); });
        UiImage* black = fade->get_component<UiImage>();
        const Nanos held = (100'000'000 + frame - 1) / frame;
        const Nanos gone = (2'000'000'000 + frame - 1) / frame;
        Nanos clearing_from = 0, gone_after = 0;
        for (Nanos f = 1; f <= gone + 2 && gone_after == 0; ++f) {
            h.engine().step_ns(frame);
            if (!fade) {
                gone_after = f;
                break;
            }
            if (clearing_from == 0 && black->color.a < 1.0f) clearing_from = f;
        }
        EXPECT_EQ(clearing_from, held);
        EXPECT_EQ(gone_after, gone) << "not removed on the frame that reaches two seconds";
    }
}

TEST(SceneFade, EverySceneOfTheGameStartsUnderIt) {
    for (const int number : {scene_numbers::logo, scene_numbers::menu}) {
        SCOPED_TRACE(number);
        // A new harness for each scene, so a fade left from one cannot satisfy the check for the
        // other.
        Harness h;
        h.load_scene(number);
        EXPECT_NE(h.scene().find_component<blackout_display>(), nullptr);
    }
}

TEST(LogoScene, AnimationShowsTheLoadingTextAndHandsOverToTheMenu) {
    Harness h;
    h.load_scene(scene_numbers::logo);
    h.step();
    EXPECT_FALSE(h.get("Logotip").active() && h.find("text_load")) << "the loading text waits for the load";
    // The two waits look at about 2 s and 3 s, either side of the handover.
    h.step_seconds(2.0);
    EXPECT_NE(h.find("Logotip"), nullptr);
    EXPECT_EQ(h.scene().find_component<Start_game>(), nullptr);
    h.step_seconds(1.0);
    EXPECT_NE(h.scene().find_component<Start_game>(), nullptr) << "the menu is loaded";
}

}  // namespace
}  // namespace talmesa
