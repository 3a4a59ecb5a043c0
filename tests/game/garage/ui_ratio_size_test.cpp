// The garage's six panels scaled by the screen's shape, as the city builds them.
#include <gtest/gtest.h>

#include <vector>

#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/garage/UI_ratio_size.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// The city's HUD and garage screens over a bare car and camera, on `screen`.
GarageScreens load_garage(Harness& h, glm::ivec2 screen) {
    // Set before the screens are built, so that they see the tested shape from their first frame.
    h.engine().input().set_screen_size(screen);
    GarageScreens garage;
    h.load_fixture([&](Scene& s) {
        const CityHud hud = make_city_hud(s, nullptr);
        GameObject& car = s.create_object("car");
        // Only a CarController is added: these tests look at panels, so the car needs no body,
        // wheels or ground.
        car.add_component<CarController>();
        GameObject& camera = s.create_object("Main Camera");
        camera.add_component<Camera>();
        garage = add_city_garage(s, hud, car, camera, nullptr);
    });
    return garage;
}

TEST(UiRatioSize, TheGaragePanelsScaleByTheScreensShape) {
    using Scales = std::vector<glm::vec2>;
    // Each list holds one x and y scale per panel, in the order of the panel names below. The
    // third entry here, 0.8 by 0.75, is therefore for "ui_mainpanel/panel". Some panels shrink
    // differently in width and height, so both are checked.
    const Scales wide = {{0.75f, 0.75f}, {0.75f, 0.75f}, {0.8f, 0.75f}, {1.0f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.8f}};
    const Scales standard(6, glm::vec2(1.0f));
    const Scales square = {{1.1f, 1.1f}, {1.1f, 1.1f}, {1.15f, 1.15f}, {1.0f, 1.0f}, {1.03f, 1.1f}, {1.1f, 1.1f}};
    struct Case {
        const char* name;
        glm::ivec2 screen;
        int ratio_type;
        // A reference to one of the three lists above, which outlive the table of cases.
        const Scales& scales;
    };
    // Width over height decides the type: 2.17 and 2.0 give 1, 1.78 and 1.6 give 2, and 1.33 gives
    // 3. At 1.5 no type applies, so it stays 0 and the panels keep the scale of 1 they were built
    // with.
    const std::vector<Case> cases = {
        {"16:9", {1920, 1080}, 2, standard}, {"16:10", {1920, 1200}, 2, standard}, {"19.5:9", {2340, 1080}, 1, wide},
        {"2:1", {2160, 1080}, 1, wide},      {"4:3", {1440, 1080}, 3, square},
        {"3:2, in the gap: as built", {1620, 1080}, 0, standard},
    };
    // In the order of UI_ratio_size's fields.
    const char* panels[] = {"ui_upgradepanel/panel", "ui_leftfeaturepanel", "ui_mainpanel/panel",
                            "Panel_DOWN_mainpanel_garage", "ui_shoppanel/panel", "ui_settingpanel/panel"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const GarageScreens garage = load_garage(h, c.screen);
        h.step();
        const UI_ratio_size* ratio = h.get("UI_ratio_size").get_component<UI_ratio_size>();
        ASSERT_NE(ratio, nullptr);
        EXPECT_EQ(ratio->ratio_type, c.ratio_type);
        for (std::size_t i = 0; i < std::size(panels); ++i) {
            SCOPED_TRACE(panels[i]);
            GameObject* panel = garage.layer->find_descendant(panels[i]);
            // A plain name is found at once, while an "a/b" path is split at the slash. Three of
            // the paths end in "panel", so the parent's name is needed to tell them apart.
            if (!panel) {
                // "a/b": the child b of a.
                const std::string path = panels[i];
                GameObject* parent = garage.layer->find_descendant(path.substr(0, path.find('/')));
                // Also stops the test when a plain name is missing: with no slash, the whole name
                // is looked up again as the parent and is again not found.
                ASSERT_NE(parent, nullptr);
                panel = parent->child(path.substr(path.find('/') + 1));
            }
            ASSERT_NE(panel, nullptr);
            const glm::vec3 scale = panel->transform().local_scale();
            const glm::vec2 expected = c.scales[i];
            EXPECT_FLOAT_EQ(scale.x, expected.x);
            EXPECT_FLOAT_EQ(scale.y, expected.y);
            EXPECT_FLOAT_EQ(scale.z, 1.0f);
        }
    }
}

// The tuning screen's five tabs and five options stand clear of "to game" and
// "back" at the foot of the screen and inside it, on every screen shape.
TEST(UiRatioSize, TheTuningTabsAndOptionsFitAboveTheFootButtons) {
    // The shapes run from 4:3 (1280 by 960) to 21:9 (2520 by 1080), so the panels are measured
    // under the narrow, standard and wide scales.
    const glm::ivec2 screens[] = {{1280, 720}, {1920, 1080}, {2160, 1080}, {2340, 1080}, {2520, 1080}, {1280, 960}, {1920, 1200}};
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        Harness h;
        const GarageScreens garage = load_garage(h, screen);
        h.step();
        const UiSystem& ui = h.scene().system<UiSystem>();
        // Gives a rectangle in screen pixels. The lambda returns a value, so it has to use EXPECT,
        // as a gtest ASSERT works only in functions that return void.
        auto rect_of = [&](const char* name) {
            GameObject* o = garage.layer->find_descendant(name);
            EXPECT_NE(o, nullptr) << name;
            return o ? ui.screen_rect(*o).value_or(UiRect{}) : UiRect{};
        };
        // Two rectangles are apart when one ends before the other begins on either axis. Touching
        // edges count as apart: one ending at x = 100 and another starting at x = 100 pass.
        auto apart = [](const UiRect& a, const UiRect& b) {
            return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
        };
        auto inside = [&](const UiRect& r) {
            return r.min.x >= 0.0f && r.min.y >= 0.0f && r.max.x <= static_cast<float>(screen.x) &&
                   r.max.y <= static_cast<float>(screen.y);
        };
        const UiRect to_game = rect_of("button_back_to_game");
        const UiRect back = rect_of("button_back_to_menuupgrades");
        // The tabs are compared with "to game" and the options further down with "back", each with
        // the foot button it could run into.
        for (const char* tab : {"button_select_menu_changewheels", "button_select_menu_changecolors",
                                "button_select_menu_changetinted", "button_select_menu_changesuspens",
                                "button_select_menu_changespoiler"}) {
            const UiRect r = rect_of(tab);
            EXPECT_TRUE(apart(r, to_game)) << tab << " under \"to game\"";
            EXPECT_TRUE(inside(r)) << tab;
        }
        for (const char* option : {"button_select_wheel_01", "button_select_wheel_05"}) {
            GameObject* o = garage.layer->find_descendant(option);
            ASSERT_NE(o, nullptr);
            // The button's parent is measured, not the button, because the whole card has to stay
            // clear of "back".
            const UiRect card = ui.screen_rect(*o->parent()).value_or(UiRect{});
            EXPECT_TRUE(apart(card, back)) << option << " under \"back\"";
            EXPECT_TRUE(inside(card)) << option;
        }
    }
}

}  // namespace
}  // namespace talmesa
