// The garage as the city builds it: every reference the controller needs is
// wired, the city's garage button opens it and the screens' buttons move
// between its screens.
#include <gtest/gtest.h>

#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/text_fit.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Fixture for the tests below: a harness running a scene with the city HUD, one car, the main
// camera and the garage attached to all three. The tests reach the garage through `garage` and the
// city through `hud`, `car` and `camera`. `h` is declared first, so it is destroyed last, after
// the members that refer to objects living in its scene.
struct CityGarage {
    Harness h;
    CityHud hud;
    GarageScreens garage;
    GameObject* camera = nullptr;
    CarController* car = nullptr;

    // Language and screen size are set before the scene is built, so the HUD and the garage are
    // created with them already in place. A test that needs another language or shape therefore
    // constructs another CityGarage instead of changing a running one.
    explicit CityGarage(const char* language, glm::ivec2 screen = {1920, 1080}) {
        h.device().language_code = language;
        h.engine().input().set_screen_size(screen);
        // The order inside matters: `add_city_garage` takes the HUD, the car and the camera, so
        // all three must exist before it is called.
        h.load_fixture([&](Scene& s) {
            hud = make_city_hud(s, nullptr);
            GameObject& car_object = s.create_object("car");
            car = &car_object.add_component<CarController>();
            camera = &s.create_object("Main Camera");
            camera->add_component<Camera>();
            garage = add_city_garage(s, hud, car_object, *camera, nullptr);
        });
        // One frame runs before the constructor returns, so tests start from a scene that has
        // already been stepped and not from one just built.
        h.step();
    }
    // Presses a button by object name by calling `click()` directly, with no pointer position
    // involved. The name is looked up below `root`, and the object must be active, so a test
    // cannot walk through a button that its screen has hidden. A failed ASSERT leaves only this
    // helper; the calling test goes on with its next line.
    void tap(GameObject& root, std::string_view name) {
        GameObject* o = root.find_descendant(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->active()) << name;
        o->get_component<Button>()->click();
    }
};

// Builds a fresh city per language, opens the garage with the HUD button and then checks three
// things: the layers and cameras have swapped, the text handles are set and filled, and the object
// handles are set.
TEST(GarageScreens, CityButtonOpensTheGarageWithEveryLabelWritten) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        CityGarage city(language);
        Garage_controller& g = *city.garage.controller;
        ASSERT_FALSE(city.garage.layer->active());
        city.hud.garage_button->click();
        EXPECT_TRUE(city.garage.layer->active());
        EXPECT_FALSE(city.hud.layer->active());
        EXPECT_TRUE(city.garage.camera->active());
        EXPECT_FALSE(city.camera->active());
        // Nothing has been bought yet, so opening the garage must leave the car at its base power
        // of 60. The walk through the screens below starts from the same number.
        EXPECT_EQ(city.car->engine_power, 60.0f);
        // Pointers to the handles, not to the texts, so an unset handle can be tested before it is
        // followed. The index printed on failure is the position in this list. A new label on the
        // controller has to be added here by hand to be covered.
        const Handle<UiText>* labels[] = {
            &g.text_money, &g.text_gold_parts, &g.text_menugarage_name, &g.text_menugarage_name_shop,
            &g.text_menugarage_name_setting, &g.text_button_back_to_game, &g.text_button_back_to_maingarage,
            &g.text_button_back_to_menuupgrades, &g.text_button_menuupgrades, &g.text_button_menutuning,
            &g.text_button_menushop, &g.text_feature_power, &g.text_feature_power_float, &g.text_feature_speed,
            &g.text_feature_speed_float, &g.text_feature_control, &g.text_feature_control_float,
            &g.text_upgrade_powerengine_name, &g.text_upgrade_maxspeed_name, &g.text_upgrade_tuning_name,
            &g.text_button_upgrade_power_money_cost, &g.text_button_upgrade_power_goldpart_cost,
            &g.text_button_upgrade_speed_money_cost, &g.text_button_upgrade_speed_goldpart_cost,
            &g.text_button_upgrade_power_maxlvl, &g.text_button_upgrade_speed_maxlvl, &g.text_shop_slot1_name,
            &g.text_shop_slot1_prize_money_count, &g.text_shop_slot1_button, &g.text_shop_slot2_name,
            &g.text_shop_slot2_prize_money_count, &g.text_shop_slot2_button, &g.text_shop_slot3_name,
            &g.text_shop_slot3_prize_part_count, &g.text_shop_slot3_button, &g.text_shop_button_back,
            &g.text_changewheels, &g.text_changecolors, &g.text_changetinted, &g.text_changesuspension,
            &g.text_changespoiler, &g.text_quality_graphic, &g.text_button_quality_low, &g.text_button_quality_high,
            &g.text_language_game, &g.text_button_language_en, &g.text_button_language_ru, &g.text_sound_volume,
            &g.text_privacypolicy, &g.text_button_settings_back, &g.text_drop_unlock, &g.text_money_ingame,
            &g.text_gold_parts_ingame, &g.text_player_name};
        for (std::size_t i = 0; i < std::size(labels); ++i) {
            ASSERT_TRUE(*labels[i]) << "label " << i;
            // The player's name must be wired like the rest, but its text may be empty here, so it
            // is left out of the content check.
            if (labels[i] != &g.text_player_name) {
                EXPECT_FALSE((*labels[i])->text.empty()) << "label " << i;
            }
        }
        // The language is wrapped in a std::string because comparing two `const char*` with ==
        // would compare addresses and not letters.
        EXPECT_EQ(g.text_menugarage_name->text, std::string(language) == "ru" ? "Мой гараж" : "My garage");
        // These handles are tested for being set and nothing more. Whether a panel is visible
        // depends on the current screen and is checked by the other tests.
        for (const Handle<GameObject>* o :
             {&g.ui_mainpanel, &g.ui_upgradepanel, &g.ui_tuningpanel, &g.ui_leftfeaturepanel, &g.ui_shoppanel,
              &g.ui_settingpanel, &g.ui_panel_find_drop, &g.textobj_button_upgrade_power_maxlvl,
              &g.buttonpanel_cost_powerupgrade, &g.textobj_button_upgrade_speed_maxlvl, &g.buttonpanel_cost_speedupgrade,
              &g.feature_power_line, &g.feature_speed_line, &g.feature_control_line, &g.ui_settings_sound_slider,
              &g.my_garage_text, &g.shop_text, &g.setting_text, &g.my_garage_avatar, &g.shop_avatar,
              &g.setting_avatar, &g.blackout_garage, &g.blackout_game}) {
            EXPECT_TRUE(*o);
        }
        // The bound comes from the engine array but indexes the speed array too, so both must hold
        // the same number of level marks.
        for (std::size_t i = 0; i < g.green_powerengine_lvl.size(); ++i) {
            EXPECT_TRUE(g.green_powerengine_lvl[i]) << i;
            EXPECT_TRUE(g.green_maxspeed_lvl[i]) << i;
        }
    }
}

// One continuous walk in which each press depends on the screen left by the one before, since
// `tap` requires its button to be active. Adding or removing a step can therefore make a later one
// fail.
TEST(GarageScreens, ButtonsWalkTheScreensAndBackToTheCity) {
    CityGarage city("en");
    Garage_controller& g = *city.garage.controller;
    GameObject& layer = *city.garage.layer;
    city.hud.garage_button->click();
    city.tap(layer, "button_upgrades");
    // Screen number 2 is the upgrades screen; the same number is expected again after leaving
    // tuning.
    EXPECT_EQ(g.selector_garage_names, 2);
    EXPECT_TRUE(g.ui_upgradepanel->active());
    // The counters are static members, so the test can set them directly. 600 and one part pay for
    // the first engine level and leave too little for the speed upgrade that follows.
    Garage_controller::moneys = 600;
    Garage_controller::gold_parts = 1;
    city.tap(layer, "button_upgrade_power");
    EXPECT_EQ(g.power_engine_lvl, 1);
    // One engine level lifts the power from 60 to 72, which shows that the purchase reaches the
    // car and not just the level counter.
    EXPECT_EQ(city.car->engine_power, 72.0f);
    city.tap(layer, "button_upgrade_speed");  // nothing left to pay with
    EXPECT_TRUE(g.ui_shoppanel->active());
    city.tap(layer, "button_shop_back");
    EXPECT_FALSE(g.ui_shoppanel->active());
    // This button is found active because closing the shop uncovered the upgrades screen it had
    // been opened over.
    city.tap(layer, "button_back_to_maingarage");
    EXPECT_TRUE(g.ui_mainpanel->active());
    city.tap(layer, "button_tuning");
    EXPECT_EQ(g.text_menugarage_name->text, "Tuning");
    // Tuning was entered from the main screen, yet its back button leads to upgrades, so the
    // number is 2 again.
    city.tap(layer, "button_back_to_menuupgrades");
    EXPECT_EQ(g.selector_garage_names, 2);
    city.tap(layer, "button_settings");
    EXPECT_TRUE(g.ui_settingpanel->active());
    EXPECT_EQ(g.text_menugarage_name_setting->text, "Settings");
    city.tap(layer, "button_settings_back");
    // Leaving from the screen that was under the settings must undo all that opening did: the
    // garage layer goes, and the HUD and the city's camera return.
    city.tap(layer, "button_back_to_game");
    EXPECT_FALSE(layer.active());
    EXPECT_TRUE(city.hud.layer->active());
    EXPECT_TRUE(city.camera->active());
}

// The gear opens the settings from the garage and from the shop over it; on
// the settings themselves it is no button that only clicks.
TEST(GarageScreens, TheGearIsLiveWhereverItOpensTheSettings) {
    CityGarage city("en");
    Garage_controller& g = *city.garage.controller;
    GameObject& layer = *city.garage.layer;
    // The reference is taken while the garage is still closed and stays good for the whole test,
    // because the scene is not loaded again.
    const Button& gear = *layer.find_descendant("button_settings")->get_component<Button>();
    city.hud.garage_button->click();
    // A frame is run after each change of screen before the gear's state is read.
    city.h.step();
    EXPECT_TRUE(gear.interactable) << "on the garage's main screen";
    city.tap(layer, "button_shop");
    city.h.step();
    EXPECT_TRUE(gear.interactable) << "over the shop";
    city.tap(layer, "button_settings");
    city.h.step();
    // An ASSERT, because the check after it means nothing if the settings did not open.
    ASSERT_TRUE(g.ui_settingpanel->active());
    EXPECT_FALSE(gear.interactable) << "on the settings";
    city.tap(layer, "button_settings_back");
    city.h.step();
    EXPECT_TRUE(gear.interactable) << "back from the settings";
}

// The shop and the settings open over another screen: their panels are solid,
// so the rows and prices of the screen under the shade never show through them.
TEST(GarageScreens, TheOverlaysHideTheScreenUnderThem) {
    CityGarage c("en");
    for (const char* overlay : {"ui_shoppanel", "ui_settingpanel"}) {
        SCOPED_TRACE(overlay);
        // The object with the overlay's name is the shade; the body is its direct child "panel".
        // Neither overlay is opened here, since the colour can be read while it is hidden.
        GameObject* dim = c.garage.layer->find_descendant(overlay);
        ASSERT_NE(dim, nullptr);
        GameObject* body = dim->child("panel");
        ASSERT_NE(body, nullptr);
        const UiImage* image = body->get_component<UiImage>();
        ASSERT_NE(image, nullptr);
        // An alpha from 0.99 up counts as solid, which leaves a little room for rounding.
        EXPECT_GE(image->color.a, 0.99f);
    }
}

// Every caption of every garage screen, and of the part-found panel, fits in
// its box in both languages on the screen shapes people play on: none runs
// past its button or panel ("Тюнинг", "Смотреть рекламу" and "Разблокировано!" did).
TEST(GarageScreens, EveryShownCaptionFitsItsBoxInBothLanguages) {
    // A named situation and the calls that lead to it from a fresh city. `go` is a plain function
    // pointer, so the lambdas in the table must not capture anything.
    struct Moment {
        const char* name;
        void (*go)(Garage_controller&, Upgrade_tuning&);
    };
    // The calls go straight to the controllers, without buttons. The wheels entry selects no tab
    // and relies on the one tuning opens with, while "a part found" skips entering the garage
    // because its panel appears over the city.
    const Moment moments[] = {
        {"main", [](Garage_controller& g, Upgrade_tuning&) { g.button_garage_enter(); }},
        {"upgrades", [](Garage_controller& g, Upgrade_tuning&) {
             g.button_garage_enter();
             g.button_upgrade_enter();
         }},
        {"tuning, wheels", [](Garage_controller& g, Upgrade_tuning&) {
             g.button_garage_enter();
             g.button_tuning_enter();
         }},
        {"tuning, paint", [](Garage_controller& g, Upgrade_tuning& t) {
             g.button_garage_enter();
             g.button_tuning_enter();
             t.button_select_menu_changecolors();
         }},
        {"tuning, tint", [](Garage_controller& g, Upgrade_tuning& t) {
             g.button_garage_enter();
             g.button_tuning_enter();
             t.button_select_menu_changetinted();
         }},
        {"tuning, suspension", [](Garage_controller& g, Upgrade_tuning& t) {
             g.button_garage_enter();
             g.button_tuning_enter();
             t.button_select_menu_changesuspens();
         }},
        {"tuning, spoiler", [](Garage_controller& g, Upgrade_tuning& t) {
             g.button_garage_enter();
             g.button_tuning_enter();
             t.button_select_menu_changespoiler();
         }},
        {"shop", [](Garage_controller& g, Upgrade_tuning&) {
             g.button_garage_enter();
             g.button_shop_enter();
         }},
        {"settings", [](Garage_controller& g, Upgrade_tuning&) {
             g.button_garage_enter();
             g.button_setting_enter();
         }},
        {"a part found", [](Garage_controller& g, Upgrade_tuning&) { g.GiveDropToMe(1); }},
    };
    for (const char* language : {"en", "ru"}) {
        // The shapes are 16:9, 19.5:9 and 4:3. With two languages and ten moments that makes 60
        // cities, each built anew so that no screen is left open from the moment before.
        for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960}}) {
            for (const Moment& m : moments) {
                SCOPED_TRACE(::testing::Message() << language << ", " << screen.x << "x" << screen.y << ", " << m.name);
                CityGarage city(language, screen);
                Upgrade_tuning* tuning = city.h.scene().find_component<Upgrade_tuning>();
                ASSERT_NE(tuning, nullptr);
                m.go(*city.garage.controller, *tuning);
                city.h.step(3);
                // The result must be above 0, so a moment that shows no text cannot pass just
                // because there was nothing to measure.
                EXPECT_GT(testing::expect_shown_texts_fit(city.h, screen), 0);
            }
        }
    }
}

}  // namespace
}  // namespace talmesa
