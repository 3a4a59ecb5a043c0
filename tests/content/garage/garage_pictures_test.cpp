// The garage's pictures (icons, rims, spoilers, portraits) are drawn when a
// screen first shows them, not when the city is built: a city start, with or
// without a window, pays for none of the garage it does not open.
#include <gtest/gtest.h>

#include "content/scenes/scenes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/garage/Garage_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

TEST(GaragePictures, AreDrawnWhenAScreenFirstShowsThemNotAtTheCityStart) {
    testing::Harness h;
    h.load_scene(scene_numbers::city);
    h.step(3);
    std::vector<Garage_controller*> found = h.scene().find_components<Garage_controller>(true);
    ASSERT_EQ(found.size(), 1u);
    Garage_controller& g = *found[0];
    const Picture* pictures[] = {&g.wheel03sprite, &g.spoiler03sprite, &g.avatar_man, &g.avatar_woman,
                                 &g.maingarage_icon, &g.tuningmenu_icon};
    auto drawn = [&] {
        int n = 0;
        for (const Picture* p : pictures) n += p->drawn();
        return n;
    };
    UiDrawList list;
    h.scene().system<UiSystem>().build_draw_list(list, {1280, 720});
    EXPECT_EQ(drawn(), 0) << "the city's first frame shows none of them";

    g.button_garage_enter();
    h.step_seconds(1.0);
    list = {};
    h.scene().system<UiSystem>().build_draw_list(list, {1280, 720});
    EXPECT_TRUE(g.maingarage_icon.drawn()) << "the open garage shows its title icon";
    EXPECT_FALSE(g.spoiler03sprite.drawn()) << "a part-found picture waits for its part";
    EXPECT_NE(g.maingarage_icon.get(), nullptr);
    EXPECT_GT(g.maingarage_icon.get()->width, 0);
}

}  // namespace
}  // namespace talmesa
