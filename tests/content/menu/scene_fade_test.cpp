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

// The steps add up along one time line. At 0.09 s the black is still full. At 1.0 s, after a hold
// of 0.1 s, alpha is 1 - 0.54 = 0.46. At 1.9 s the fade would have passed zero (1.8 * 0.6 = 1.08)
// and must rest at exactly 0.
TEST(SceneFade, HoldsBlackThenClearsAndRemovesItself) {
    Harness h;
    Handle<GameObject> fade;
    h.load_fixture([&](Scene& s) { fade = &make_scene_fade(s); });
    // A plain pointer into the fade object, so it must not be read after the last step, when the
    // object is gone. The handle can still be tested then.
    UiImage* black = fade->get_component<UiImage>();
    EXPECT_FALSE(black->raycast_target) << "taps go through the fade";
    h.step_seconds(0.09);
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
