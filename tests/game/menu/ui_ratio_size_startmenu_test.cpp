// The main menu's right-hand panels scaled by the screen's shape.
#include <gtest/gtest.h>

#include <vector>

#include "content/scenes/scenes.hpp"
#include "game/menu/UI_ratio_size_startmenu.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

struct ShapeCase {
    const char* name;
    glm::ivec2 screen;
    // 1 is for wide screens, 2 for the middle shapes, 3 for narrow ones, and 0 means no class
    // matched.
    int ratio_type;
    float scale;  // of both panels
};

TEST(UiRatioSizeStartmenu, PanelsScaleByTheScreensShape) {
    // Width over height picks the class: 2340 by 1080 is 2.17 and 2160 by 1080 is 2.0, both wide
    // at 0.9; 1920 by 1200 is 1.6, which still counts with 16:9; 1440 by 1080 is 1.33, narrow at
    // 1.1.
    const std::vector<ShapeCase> cases = {
        {"16:9", {1920, 1080}, 2, 1.0f},   {"19.5:9", {2340, 1080}, 1, 0.9f}, {"2:1", {2160, 1080}, 1, 0.9f},
        {"4:3", {1440, 1080}, 3, 1.1f},    {"16:10", {1920, 1200}, 2, 1.0f},
        {"3:2, in the gap", {1620, 1080}, 0, 0.5f},  // 1.5 + 0.01 is 1.51 exactly: left as built
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* main = nullptr;
        GameObject* advice = nullptr;
        UI_ratio_size_startmenu* layout = nullptr;
        Harness h;
        // The size has to be set before the first frame, which is the only one run before the
        // class and the scales are checked.
        h.engine().input().set_screen_size(c.screen);
        h.load_fixture([&](Scene& s) {
            main = &s.create_object("right_panel_main");
            advice = &s.create_object("right_panel_advice");
            // Built at half size, so "left as built" differs from every class.
            main->transform().set_local_scale({0.5f, 0.5f, 1.0f});
            advice->transform().set_local_scale({0.5f, 0.5f, 1.0f});
            layout = &s.create_object("layout").add_component<UI_ratio_size_startmenu>();
            // The panels are wired while the scene is being built, so the component has them by
            // its first frame.
            layout->right_panel_main = main;
            layout->right_panel_advice = advice;
        });
        h.step();
        EXPECT_EQ(layout->ratio_type, c.ratio_type);
        EXPECT_FLOAT_EQ(layout->screen_width, static_cast<float>(c.screen.x));
        EXPECT_FLOAT_EQ(layout->screen_height, static_cast<float>(c.screen.y));
        for (GameObject* panel : {main, advice}) {
            EXPECT_FLOAT_EQ(panel->transform().local_scale().x, c.scale);
            EXPECT_FLOAT_EQ(panel->transform().local_scale().y, c.scale);
            // Only width and height are scaled; depth stays at 1 in every class.
            EXPECT_FLOAT_EQ(panel->transform().local_scale().z, 1.0f);
        }
    }
}

// Uses the real menu scene, so it fails if the component or its links to the two panels are
// missing there, which the hand-built fixture above can't show.
TEST(UiRatioSizeStartmenu, TheMenuScenesPanelsShrinkOnAWidePhone) {
    Harness h;
    h.engine().input().set_screen_size({2340, 1080});
    h.load_scene(scene_numbers::menu);
    h.step();
    EXPECT_FLOAT_EQ(h.get("right_panel_main").transform().local_scale().x, 0.9f);
    EXPECT_FLOAT_EQ(h.get("right_panel_advice").transform().local_scale().y, 0.9f);
}

}  // namespace
}  // namespace talmesa
