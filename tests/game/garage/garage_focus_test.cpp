// The garage with keys and a pad alone: on every screen the arrows reach
// every button a tap could, Enter presses exactly the lit one, and Esc steps
// back a screen at a time to the city.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "content/scenes/city_pause.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/support/focus_walk.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::names_of;
using testing::press;

// The real HUD and garage on a harness, with a listener on every button that counts its presses.
// The listeners capture this, so an instance must stay where it was built; the tests keep each one
// as a local.
struct KeyGarage {
    Harness h;
    CityHud hud;
    GarageScreens garage;
    // A button gets an entry only once it is pressed, so size() is the number of different buttons
    // pressed since the last clear.
    std::map<const Button*, int> clicks;

    KeyGarage() {
        h.load_fixture([&](Scene& s) {
            // The HUD, the car and the camera come first because add_city_garage is given all
            // three.
            hud = make_city_hud(s, nullptr);
            GameObject& car_object = s.create_object("car");
            car_object.add_component<CarController>();
            GameObject& camera = s.create_object("Main Camera");
            camera.add_component<Camera>();
            garage = add_city_garage(s, hud, car_object, camera, nullptr);
            add_city_button_keys(hud);
        });
        // Runs after the load, when the buttons of every screen exist, including those on screens
        // that are not open.
        for (const auto& o : h.scene().objects())
            if (Button* b = o->get_component<Button>()) b->on_click.add([this, b] { ++clicks[b]; });
        // Plenty of both, so pressing an upgrade buys it. With too little, the press would open
        // the shop instead.
        Garage_controller::moneys = 100000;
        Garage_controller::gold_parts = 100;
        h.step();
    }
    Garage_controller& g() { return *garage.controller; }
    // The tuning component sits on the same object as the controller and is taken to be there,
    // without a null check.
    Upgrade_tuning& tuning() { return *garage.controller_object->get_component<Upgrade_tuning>(); }
    UiSystem& ui() { return h.scene().system<UiSystem>(); }
};

// A screen and the way to it from the city view of a new KeyGarage. must_reach is the least the
// arrows must find, not the full list; where it is empty, only the general checks apply.
struct Screen {
    const char* name;
    std::function<void(KeyGarage&)> open;
    std::set<std::string> must_reach;
};

std::vector<Screen> screens() {
    return {
        {"main", [](KeyGarage& k) { k.g().button_garage_enter(); },
         {"button_upgrades", "button_tuning", "button_shop", "button_settings", "button_back_to_game"}},
        {"upgrades",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_upgrade_enter();
         },
         {"button_upgrade_power", "button_upgrade_speed", "button_back_to_maingarage"}},
        {"shop",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_shop_enter();
         },
         {"button_shop_slot1", "button_shop_slot2", "button_shop_slot3", "button_shop_back"}},
        {"settings",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_setting_enter();
         },
         {"button_quality_low", "button_quality_high", "button_language_en", "button_language_ru",
          "ui_settings_sound_slider", "button_privacy_policy", "button_settings_back"}},
        {"tuning: wheels",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_tuning_enter();
             k.tuning().button_select_menu_changewheels();
         },
         {"button_select_menu_changewheels", "button_select_menu_changecolors", "button_select_menu_changetinted",
          "button_select_menu_changesuspens", "button_select_menu_changespoiler", "button_back_to_menuupgrades"}},
        {"tuning: paint",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_tuning_enter();
             k.tuning().button_select_menu_changecolors();
         },
         {"button_select_color_5"}},
        {"tuning: tint",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_tuning_enter();
             k.tuning().button_select_menu_changetinted();
         },
         {}},
        {"tuning: suspension",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_tuning_enter();
             k.tuning().button_select_menu_changesuspens();
         },
         {}},
        {"tuning: spoilers",
         [](KeyGarage& k) {
             k.g().button_garage_enter();
             k.g().button_tuning_enter();
             k.tuning().button_select_menu_changespoiler();
         },
         {}},
    };
}

TEST(GarageFocus, TheArrowsReachEveryButtonOfEveryScreen) {
    for (const bool pad : {false, true}) {
        for (const Screen& screen : screens()) {
            SCOPED_TRACE(std::string(screen.name) + (pad ? ", D-pad" : ", arrows"));
            // A new garage for each screen and each input device, so no focus or open panel
            // carries over from the case before.
            KeyGarage k;
            screen.open(k);
            k.h.step(2);  // what a screen rests (the gear on the settings) settles in its first frame
            const std::set<std::string> reachable = names_of(k.ui().nav_candidates());
            // Without a minimum, a screen offering no candidates would pass, as an empty walk
            // equals an empty set.
            EXPECT_GE(reachable.size(), 4u);
            for (const std::string& name : screen.must_reach) EXPECT_TRUE(reachable.count(name)) << name;
            // Equality works both ways: the walk may miss no candidate, and may not land on
            // anything outside the set.
            EXPECT_EQ(testing::walk_by_arrows(k.h, pad), reachable);
        }
    }
}

TEST(GarageFocus, EnterPressesTheLitButtonAndNoOther) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        // Names are kept instead of pointers, because the widgets go away with the garage in the
        // block below.
        std::vector<std::string> names;
        {
            KeyGarage k;
            screen.open(k);
            k.h.step(2);
            for (const UiWidget* w : k.ui().nav_candidates())
                if (dynamic_cast<const Button*>(w)) names.push_back(w->game_object().name());
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Rebuilt for every button, since a press may change the screen or spend money and
            // would disturb the next one.
            KeyGarage k;
            screen.open(k);
            k.h.step(2);
            UiWidget* target = nullptr;
            for (UiWidget* w : k.ui().nav_candidates())
                if (w->game_object().name() == name) target = w;
            ASSERT_NE(target, nullptr);
            // Puts the focus straight on the target; reaching it by arrows is the other test's
            // concern.
            k.ui().set_nav_focus(target);
            // Drops anything counted while the screen was opening, so only the press of Enter
            // remains.
            k.clicks.clear();
            press(k.h, Key::enter);
            // Must stop the test on failure: with an empty map, begin() in the next checks would
            // not point at an entry.
            ASSERT_EQ(k.clicks.size(), 1u);
            EXPECT_EQ(k.clicks.begin()->first, target);
            EXPECT_EQ(k.clicks.begin()->second, 1);
        }
    }
}

TEST(GarageFocus, EscapeStepsBackToTheCityAndGOpensTheGarage) {
    KeyGarage k;
    press(k.h, Key::g);
    ASSERT_TRUE(k.garage.layer->active()) << "G is the city's garage button";
    k.g().button_upgrade_enter();
    // Gives the newly opened screen a frame before the key arrives.
    k.h.step();
    press(k.h, Key::escape);
    EXPECT_TRUE(k.g().ui_mainpanel->active()) << "from the upgrades back to the garage's main screen";
    k.g().button_shop_enter();
    k.h.step();
    // B on the pad steps back as Esc does. It closes just the shop, and the garage stays open
    // until the next press.
    press(k.h, PadButton::b);
    EXPECT_FALSE(k.g().ui_shoppanel->active());
    EXPECT_TRUE(k.garage.layer->active());
    press(k.h, Key::escape);
    EXPECT_FALSE(k.garage.layer->active()) << "and from there to the city";
    EXPECT_TRUE(k.hud.layer->active());
    // Pressed in the city, where the garage has just been closed, so here Back opens a screen
    // instead of leaving one.
    press(k.h, PadButton::back);
    EXPECT_TRUE(k.garage.layer->active()) << "Back on a pad opens it too";
}

}  // namespace
}  // namespace talmesa
