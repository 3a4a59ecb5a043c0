// The garage controller: creation, the screens, the fade, the engine
// upgrades and what the refresh writes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/GraphicsQuality.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/garage/rolling_counter.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/hold_then_fade.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Every object the navigation shows or hides, by its field name.
const std::vector<std::string> kToggled = {
    "main_camera",   "garage_camera",  "ui_game",          "ui_garage",        "ui_mainpanel",
    "ui_upgradepanel", "ui_tuningpanel", "ui_leftfeaturepanel", "ui_shoppanel", "ui_settingpanel",
    "my_garage_text", "shop_text",     "setting_text",     "my_garage_avatar", "shop_avatar",
    "setting_avatar"};

// Keeps every level asked for, in call order, so a test can check both which level was set and
// that a refresh did not ask for the same one again.
struct QualityRecorder final : GraphicsQuality {
    std::vector<int> asked;
    void set_quality_level(int index) override { asked.push_back(index); }
};

// The city as the garage sees it: panels, cameras, a car, the fade images
// and the texts of the upgrade screen.
struct Garage {
    // Declared before the harness so that it outlives it: members are destroyed in reverse order,
    // and the engine is handed this very object as its quality service.
    QualityRecorder quality;
    Harness h;
    Garage_controller* g = nullptr;
    // Objects by name, for on() and the navigation tests. The pointers only borrow from the scene,
    // and objects made by the text helper below are not entered here.
    std::map<std::string, GameObject*> objects;
    CarController* car = nullptr;

    // The before callback runs ahead of the scene's creation, so whatever it stores in the
    // preferences or sets on the device is already there when the controller starts. Values
    // written after construction would come too late to count as saved ones.
    explicit Garage(const std::function<void(Harness&)>& before = {}) {
        if (before) before(h);
        // Provided before the fixture loads, because the saved quality is asked for during the
        // load; the quality test finds the request recorded before its first step.
        h.engine().provide<GraphicsQuality>(quality);
        h.load_fixture([&](Scene& s) {
            // The whole city is wired between begin_build and end_build, so every handle set below
            // is filled in before the build closes.
            s.begin_build();
            for (const std::string& name : kToggled) objects[name] = &s.create_object(name);
            GameObject& car_object = s.create_object("car");
            car = &car_object.add_component<CarController>();
            // The car's own figures, chosen to differ from what the upgrade levels give (72 at
            // level 1, 130 at 4, 185 at 6), so a test can tell whether a level was applied to the
            // car.
            car->engine_power = 50.0f;
            car->max_speed = 70.0f;
            GameObject& o = s.create_object("Garage_controller");
            g = &o.add_component<Garage_controller>();
            o.add_component<Upgrade_tuning>();
            // The object takes the label's name because Garage::text() looks labels up in the
            // scene by that name.
            auto text = [&](Handle<UiText>& field, const char* name) {
                field = &s.create_object(name).add_component<UiText>();
            };
            // Also enters the object in the map, which is what lets on("power_maxlvl") or
            // on("green_power_5") find it.
            auto object = [&](Handle<GameObject>& field, const char* name) {
                GameObject& created = s.create_object(name);
                objects[name] = &created;
                field = &created;
            };
            g->main_camera = objects["main_camera"];
            g->garage_camera = objects["garage_camera"];
            g->ui_game = objects["ui_game"];
            g->ui_garage = objects["ui_garage"];
            g->ui_mainpanel = objects["ui_mainpanel"];
            g->ui_upgradepanel = objects["ui_upgradepanel"];
            g->ui_tuningpanel = objects["ui_tuningpanel"];
            g->ui_leftfeaturepanel = objects["ui_leftfeaturepanel"];
            g->ui_shoppanel = objects["ui_shoppanel"];
            g->ui_settingpanel = objects["ui_settingpanel"];
            g->my_garage_text = objects["my_garage_text"];
            g->shop_text = objects["shop_text"];
            g->setting_text = objects["setting_text"];
            g->my_garage_avatar = objects["my_garage_avatar"];
            g->shop_avatar = objects["shop_avatar"];
            g->setting_avatar = objects["setting_avatar"];
            g->main_car = &car_object;
            // The arrays count from 0 and the object names from 1: index 5 becomes
            // "green_power_6", the mark of the top level.
            for (int i = 0; i < 6; ++i) {
                object(g->green_powerengine_lvl[static_cast<std::size_t>(i)],
                       ("green_power_" + std::to_string(i + 1)).c_str());
                object(g->green_maxspeed_lvl[static_cast<std::size_t>(i)], ("green_speed_" + std::to_string(i + 1)).c_str());
            }
            object(g->textobj_button_upgrade_power_maxlvl, "power_maxlvl");
            object(g->buttonpanel_cost_powerupgrade, "power_cost");
            object(g->feature_control_line, "control_line");
            for (const char* name : {"blackout_garage", "blackout_game"}) {
                GameObject& b = s.create_object(name);
                // The fade is drawn through this image's colour, and blackout_alpha() reads it
                // without a check.
                b.add_component<UiImage>();
                objects[name] = &b;
            }
            g->blackout_garage = objects["blackout_garage"];
            g->blackout_game = objects["blackout_game"];
            text(g->text_money, "text_money");
            text(g->text_money_ingame, "text_money_ingame");
            text(g->text_gold_parts_ingame, "text_gold_parts_ingame");
            text(g->text_menugarage_name, "text_menugarage_name");
            text(g->text_upgrade_powerengine_name, "text_upgrade_powerengine_name");
            text(g->text_button_upgrade_power_maxlvl, "text_button_upgrade_power_maxlvl");
            text(g->text_button_upgrade_power_money_cost, "text_button_upgrade_power_money_cost");
            text(g->text_feature_power_float, "text_feature_power_float");
            text(g->text_feature_control_float, "text_feature_control_float");
            text(g->text_shop_slot3_button, "text_shop_slot3_button");
            text(g->text_button_quality_low, "text_button_quality_low");
            text(g->text_button_quality_high, "text_button_quality_high");
            s.end_build();
        });
    }
    // Throws for a name that was never entered, so a misspelt name fails the test instead of
    // reading as hidden.
    bool on(const std::string& name) { return objects.at(name)->active(); }
    float blackout_alpha() { return objects.at("blackout_game")->get_component<UiImage>()->color.a; }
    // The label must exist and carry a UiText; the component is used without a null check.
    std::string text(const char* name) { return h.get(name).get_component<UiText>()->text; }
};

// Meant for the before callback, where the harness exists but the scene does not yet.
void store_int(Harness& h, IntKey key, std::int32_t v) { write(h.prefs(), key, v); }

// --- creation ---

TEST(GarageCreation, LanguageFromTheStoreElseFromTheDevice) {
    struct Case {
        const char* device;
        float stored;  // < 0: nothing stored
        float expected;
    };
    // The last two cases set the store against the device. "de" alone gives 0 but a stored 1 wins,
    // and "uk" alone gives 1 but a stored 0 wins, so a stored 0 has to count as a choice and not
    // as a missing value.
    for (const Case& c : {Case{"uk", -1, 1}, Case{"ru", -1, 1}, Case{"de", -1, 0}, Case{"de", 1, 1}, Case{"uk", 0, 0}}) {
        SCOPED_TRACE(std::string(c.device) + " stored " + std::to_string(c.stored));
        Garage garage([&](Harness& h) {
            h.device().language_code = c.device;
            if (c.stored >= 0) write(h.prefs(), keys::language, c.stored);
        });
        EXPECT_EQ(garage.g->language_nomber, c.expected);
        // The key must exist afterwards even when nothing was stored: a language taken from the
        // device is written back, so later starts read it from the store.
        ASSERT_TRUE(garage.h.prefs().has_key("language"));
        EXPECT_EQ(read(garage.h.prefs(), keys::language), c.expected);
    }
}

TEST(GarageCreation, StartsInTheCityViewWithShopCaptionsAndCountersShownEveryFrame) {
    Garage garage([](Harness& h) { store_int(h, keys::moneys_save, 1234); });
    garage.h.step();
    EXPECT_TRUE(garage.on("main_camera"));
    EXPECT_FALSE(garage.on("garage_camera"));
    EXPECT_EQ(garage.text("text_shop_slot3_button"), "800");
    EXPECT_EQ(garage.text("text_money_ingame"), "1234") << "the saved amount at once, not counted up from nothing";
    // The garage's own counter waits for a refresh.
    Garage_controller::moneys += 16;
    // One full roll after the gain the count must have landed: 1234 + 16 = 1250.
    garage.h.step_seconds(to_seconds(RollingCounter::kRollNanos));
    EXPECT_EQ(garage.text("text_money_ingame"), "1250");
    EXPECT_EQ(garage.text("text_money"), "");
}

// The city counters count a gain up to the new amount; a spend shows at once.
struct CounterChange {
    const char* what;
    bool gold;               // the gold parts counter, else money
    std::int32_t first;      // added at once
    std::int32_t second;     // added 0.2 s later (0: nothing)
};

TEST(GarageCityCounters, CountUpToTheStoredValueWithoutPassingIt) {
    for (const CounterChange& c : {CounterChange{"a coin", false, 57, 0}, CounterChange{"an advert's reward", false, 400, 0},
                                   CounterChange{"a gold part", true, 1, 0},
                                   CounterChange{"a second coin while counting", false, 30, 25},
                                   CounterChange{"a spend", false, -500, 0}, CounterChange{"gold parts sold", true, -2, 0}}) {
        SCOPED_TRACE(c.what);
        // Both amounts are large enough for the negative cases: 1000 - 500 leaves 500 and 3 - 2
        // leaves 1.
        Garage garage([](Harness& h) {
            store_int(h, keys::moneys_save, 1000);
            store_int(h, keys::goldparts_save, 3);
        });
        // One frame is needed before the labels hold a number; std::stoi in shown() throws on an
        // empty text.
        garage.h.step();
        std::int32_t& value = c.gold ? Garage_controller::gold_parts : Garage_controller::moneys;
        const char* label = c.gold ? "text_gold_parts_ingame" : "text_money_ingame";
        // A copy, not a reference: value goes on changing below, while before stays as the floor
        // the count starts from.
        const std::int32_t before = value;
        auto shown = [&] { return std::stoi(garage.text(label)); };
        ASSERT_EQ(shown(), before);
        value += c.first;
        // A spend has no count to follow, so one frame settles it and the frame-by-frame part is
        // skipped.
        if (c.first < 0) {
            garage.h.step();
            EXPECT_EQ(shown(), value) << "spending shows at once";
            continue;
        }
        // 0.6 s of count-up at 60 frames a second lands on frame 36; the second
        // gain, on frame 12, starts the count again from where it stood.
        const int last_frame = c.second ? 12 + 36 : 36;
        std::int32_t last = before;
        bool between = false;
        // Five frames past the end show that the counter stays on the amount and does not run
        // beyond it.
        for (int frame = 1; frame <= last_frame + 5; ++frame) {
            // Added before the step, so frame 12 already counts towards the new amount. In the
            // cases without a second gain this adds 0.
            if (frame == 12) value += c.second;
            garage.h.step();
            const std::int32_t now = shown();
            EXPECT_GE(now, last) << "frame " << frame << ": counted down";
            EXPECT_LE(now, value) << "frame " << frame << ": passed the amount";
            // Strictly between the two amounts: for the gain of 57 on 1000, some frame has to show
            // a number from 1001 to 1056.
            if (now > before && now < value) between = true;
            // Six frames are 0.1 s of a 0.6 s count, too early to have arrived. A gain of 1 is
            // left out because no whole number lies between its start and its end.
            if (frame <= 6 && c.first > 1) {
                EXPECT_LT(now, value) << "frame " << frame << ": jumped to the amount";
            }
            if (frame >= last_frame) {
                EXPECT_EQ(now, value) << "frame " << frame << ": not there yet";
            }
            last = now;
        }
        if (c.first > 1) {
            EXPECT_TRUE(between) << "seen counting, not jumping";
        }
    }
}

TEST(GarageCreation, StoredLevelsReachTheCarAtTheStartAndThePricesAtTheFirstRefresh) {
    Garage garage([](Harness& h) {
        store_int(h, keys::power_engine_lvl_save, 4);
        store_int(h, keys::maxspeed_lvl_save, 3);
    });
    garage.h.step();
    // A bought upgrade drives at once; the garage's own screen waits for its refresh.
    EXPECT_EQ(garage.car->engine_power, 130.0f);
    EXPECT_EQ(garage.car->max_speed, 140.0f);
    // Still 0 because prices are filled in by a refresh, while the levels above reached the car
    // without one.
    EXPECT_EQ(garage.g->current_cost_money_upgrade_powerengine, 0);
    garage.g->button_garage_enter();
    EXPECT_EQ(garage.car->engine_power, 130.0f);
    EXPECT_EQ(garage.car->max_speed, 140.0f);
    // The price of the next level, not of the one owned: at level 4 this is what level 5 costs.
    EXPECT_EQ(garage.g->current_cost_money_upgrade_powerengine, 5500);
}

// The saved quality is the engine's from the city's start, before any visit
// to the garage; a refresh asks again only for a change.
TEST(GarageCreation, VolumeEveryFrameAndTheSavedQualityFromTheStart) {
    // An empty saved value means the key is never written, which is not the same as saving 0.
    struct Case {
        std::optional<std::int32_t> saved;
        int level;
    };
    // Setting 2 maps to engine level 1 and setting 1 to level 3; with nothing saved the result is
    // the same as for setting 1.
    for (const Case& c : {Case{2, 1}, Case{1, 3}, Case{std::nullopt, 3}}) {
        SCOPED_TRACE(c.saved.value_or(-1));
        Garage garage([&](Harness& h) {
            write(h.prefs(), keys::GameSoundVolume, 0.25f);
            if (c.saved) store_int(h, keys::GameQuality, *c.saved);
        });
        // Checked before any step: the single request came from creating the scene.
        EXPECT_EQ(garage.quality.asked, std::vector<int>{c.level});
        EXPECT_EQ(garage.g->engine_quality_level(), c.level);
        garage.h.step();
        EXPECT_FLOAT_EQ(garage.h.engine().service<AudioSystem>()->master_volume(), 0.25f);
        garage.g->button_garage_enter();
        // Entering the garage refreshes, but the level is unchanged, so the list still holds one
        // entry.
        EXPECT_EQ(garage.quality.asked, std::vector<int>{c.level});
    }
    // A change of the setting reaches the engine at the next refresh.
    Garage garage;
    // Writes the setting directly, as a choice on the settings screen would leave it. The 3 in the
    // list below is the request at the start without a saved setting, and the 1 is the refresh
    // turning setting 2 into its level.
    Garage_controller::game_quality = 2;
    garage.g->button_garage_enter();
    EXPECT_EQ(garage.quality.asked, (std::vector<int>{3, 1}));
    const float low = garage.h.get("text_button_quality_low").get_component<UiText>()->color.r;
    const float high = garage.h.get("text_button_quality_high").get_component<UiText>()->color.r;
    EXPECT_GT(low, high) << "the chosen quality's caption is the brighter";
    EXPECT_FLOAT_EQ(low, 1.0f);
}

// --- navigation ---

struct NavCase {
    // One navigation operation and its full effect. An object in neither list must keep its state,
    // so an operation that starts to toggle another object needs that object's name added to its
    // row.
    const char* name;
    void (Garage_controller::*op)();
    int selector;  // -1: unchanged
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

TEST(GarageNavigation, EachOperationShowsAndHidesExactlyItsObjects) {
    using G = Garage_controller;
    // Names here must also be in kToggled, or the loops below would look up an empty entry and use
    // a null pointer. The row for garage_enter names all 16 objects, 6 shown and 10 hidden; the
    // others leave some alone, as shop_enter does with ui_settingpanel.
    const std::vector<NavCase> cases = {
        {"garage_enter", &G::button_garage_enter, 1,
         {"garage_camera", "ui_garage", "ui_mainpanel", "ui_leftfeaturepanel", "my_garage_text", "my_garage_avatar"},
         {"main_camera", "ui_game", "ui_upgradepanel", "ui_tuningpanel", "ui_shoppanel", "ui_settingpanel", "shop_text",
          "setting_text", "shop_avatar", "setting_avatar"}},
        {"garage_exit", &G::button_garage_exit, -1, {"main_camera", "ui_game"}, {"garage_camera", "ui_garage"}},
        {"upgrade_enter", &G::button_upgrade_enter, 2, {"ui_leftfeaturepanel", "ui_upgradepanel"},
         {"ui_mainpanel", "ui_tuningpanel"}},
        {"upgrade_exit", &G::button_upgrade_exit_to_maingarage, 1, {"ui_mainpanel", "ui_leftfeaturepanel"},
         {"ui_upgradepanel", "ui_tuningpanel"}},
        {"tuning_enter", &G::button_tuning_enter, 4, {"ui_tuningpanel"},
         {"ui_mainpanel", "ui_leftfeaturepanel", "ui_upgradepanel"}},
        {"tuning_exit", &G::button_tuning_exit_to_upgrademenu, 2, {"ui_leftfeaturepanel", "ui_upgradepanel"},
         {"ui_mainpanel", "ui_tuningpanel"}},
        {"shop_enter", &G::button_shop_enter, -1, {"ui_shoppanel", "shop_text", "shop_avatar"},
         {"my_garage_text", "setting_text", "my_garage_avatar", "setting_avatar"}},
        {"shop_exit", &G::button_shop_exit, -1, {"my_garage_text", "my_garage_avatar"},
         {"ui_shoppanel", "shop_text", "setting_text", "shop_avatar", "setting_avatar"}},
        {"setting_enter", &G::button_setting_enter, -1, {"ui_settingpanel", "setting_text", "setting_avatar"},
         {"ui_shoppanel", "my_garage_text", "shop_text", "my_garage_avatar", "shop_avatar"}},
        {"setting_exit", &G::button_setting_exit, -1, {"my_garage_text", "my_garage_avatar"},
         {"ui_settingpanel", "ui_shoppanel", "shop_text", "setting_text", "shop_avatar", "setting_avatar"}},
    };
    Garage garage;
    garage.h.step();
    for (const NavCase& c : cases) {
        // Listed objects start opposite to where they should end; the rest in
        // both states in turn, to show they are left alone.
        for (bool others : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (others ? " others shown" : " others hidden"));
            // The order matters: every object first gets the background state, then the listed
            // ones are turned to the opposite of their expected end, so an operation that does
            // nothing fails on each of them.
            for (const std::string& n : kToggled) garage.objects[n]->set_active(others);
            for (const std::string& n : c.shown) garage.objects[n]->set_active(false);
            for (const std::string& n : c.hidden) garage.objects[n]->set_active(true);
            // No row expects 3 (they set 1, 2 or 4), so a selector still at 3 proves it was not
            // written.
            garage.g->selector_garage_names = 3;
            (garage.g->*c.op)();
            EXPECT_EQ(garage.g->selector_garage_names, c.selector < 0 ? 3 : c.selector);
            // No step comes between the operation and this check, so the objects must change
            // within the call itself.
            for (const std::string& n : kToggled) {
                const bool listed_on = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
                const bool listed_off = std::find(c.hidden.begin(), c.hidden.end(), n) != c.hidden.end();
                const bool expected = listed_on ? true : listed_off ? false : others;
                EXPECT_EQ(garage.on(n), expected) << n;
            }
        }
    }
}

TEST(GarageNavigation, ScreenChangesRefreshAndFadeWhileOverlaysDoNot) {
    Garage garage([](Harness& h) { store_int(h, keys::moneys_save, 70); });
    // Lets the fade that plays at the start run out: 0.1 s of black plus 1/1.4 s of clearing is
    // about 0.81 s. Otherwise its flag would still be up and hide whether the shop started one.
    garage.h.step_seconds(1.5);
    ASSERT_FALSE(garage.g->BlackOutDisplay_action);
    garage.g->button_shop_enter();
    EXPECT_FALSE(garage.g->BlackOutDisplay_action);
    // Still empty although 70 is saved: opening the shop over the garage does not refresh the
    // texts.
    EXPECT_EQ(garage.text("text_money"), "");
    garage.g->button_upgrade_enter();
    EXPECT_TRUE(garage.g->BlackOutDisplay_action);
    EXPECT_EQ(garage.text("text_money"), "70");
    EXPECT_EQ(garage.text("text_menugarage_name"), "Upgrades");
}

// --- the fade ---

TEST(GarageFade, BlackForATenthThenClearsAndHidesTheFrameAfter) {
    Garage garage;
    // No call starts this fade; it begins with the scene. Five frames end just short of the black
    // tenth.
    garage.h.step(5);  // 0.083 s
    EXPECT_TRUE(garage.on("blackout_game"));
    EXPECT_TRUE(garage.on("blackout_garage"));
    EXPECT_EQ(garage.blackout_alpha(), 1.0f);
    double first_clearer = -1.0;
    // The 3 s limit ends the loop if the flag never drops, and the check on the end time then
    // fails.
    while (garage.g->BlackOutDisplay_action && garage.h.time() < 3.0) {
        garage.h.step();
        if (first_clearer < 0 && garage.blackout_alpha() < 1.0f) first_clearer = garage.h.time();
    }
    const double end = garage.h.time();
    EXPECT_GT(first_clearer, 0.1);
    // The first lighter frame may trail the end of the black by a frame or two, because a step
    // draws the opacity from before it; the half frame absorbs rounding.
    EXPECT_LE(first_clearer, 0.1 + 2.5 * Harness::kFrame);
    EXPECT_NEAR(end - 0.1, 1.0 / 1.4, 2.5 * Harness::kFrame);
    // The last step drew the opacity from before it, and the images stay up this frame.
    EXPECT_GT(garage.blackout_alpha(), 0.0f);
    EXPECT_TRUE(garage.on("blackout_game"));
    garage.h.step();
    EXPECT_FALSE(garage.on("blackout_game"));
    EXPECT_FALSE(garage.on("blackout_garage"));
}

// The black tenth and the clearing after it (1/1.4 s) end on the frames in
// which whole-nanosecond game time reaches their ends, whatever the frame's
// length. Adding float frame times, 1/60 s frames held the black a frame too
// long, and so did 1/40 s frames, whose four frames make exactly a tenth.
TEST(GarageFade, TheTenthAndTheClearingEndOnTheFramesThatReachTheirEnds) {
    // The black tenth needs 6 frames of 16,666,667 ns (100,000,002), 15 of 7 ms (14 make only 98
    // ms) and exactly 4 of 25 ms. Three frames of 33,333,333 ns add up to 99,999,999, one
    // nanosecond short, so there it takes a fourth.
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}, Nanos{25'000'000}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        Garage garage;
        // Moves a little into the fade from the start before calling it again, so the measured
        // times count from the call and not from the scene's creation.
        garage.h.step(3);
        garage.g->BlackOutDisplay();
        // The three callbacks step one frame of the chosen length, report that clearing has begun,
        // and report that the fade is over. The steps go to the engine directly, since the frame
        // length varies here.
        expect_hold_then_fade(
            frame, 100'000'000, 14, [&] { garage.h.engine().step_ns(frame); },
            [&] { return garage.g->blackout_a < 1.0f; }, [&] { return !garage.g->BlackOutDisplay_action; });
        // The field itself must end at exactly 0, even though the image drawn in that last frame
        // still shows the opacity from before the step.
        EXPECT_EQ(garage.g->blackout_a, 0.0f);
    }
}

TEST(GarageFade, ASecondCallRestartsFromBlack) {
    Garage garage;
    // Well past the black tenth, so the image has been clearing for about 0.3 s when the second
    // call comes.
    garage.h.step_seconds(0.4);
    ASSERT_LT(garage.blackout_alpha(), 1.0f);
    garage.g->BlackOutDisplay();
    // Black again with no step in between: the call itself writes the image's opacity.
    EXPECT_EQ(garage.blackout_alpha(), 1.0f);
    garage.h.step(5);
    EXPECT_EQ(garage.blackout_alpha(), 1.0f);
    garage.h.step_seconds(0.5);
    // About 0.58 s after the second call a fade of 0.81 s is still running. Had the call not
    // restarted it, some 0.98 s would have passed since the start and the flag would be down.
    EXPECT_TRUE(garage.g->BlackOutDisplay_action);
}

// --- upgrades ---

TEST(GarageUpgrade, TooFewPartsSpendsNothingAndOpensTheShop) {
    // Enough money for level 1 but no gold part, so the gold alone blocks the purchase.
    Garage garage([](Harness& h) { store_int(h, keys::moneys_save, 600); });
    garage.h.step();
    garage.g->button_garage_enter();
    garage.g->button_upgrade_enter();
    garage.g->button_upgrade_powerengine();
    EXPECT_EQ(Garage_controller::moneys, 600);
    EXPECT_EQ(garage.g->power_engine_lvl, 0);
    // A refused purchase must not write the level at all, not even as 0.
    EXPECT_FALSE(garage.h.prefs().has_key("power_engine_lvl_save"));
    EXPECT_TRUE(garage.on("ui_shoppanel"));
    EXPECT_TRUE(garage.on("shop_text"));
    // The shop opens over the upgrade panel, which stays active beneath it.
    EXPECT_TRUE(garage.on("ui_upgradepanel"));

    // One gold part more and the same press buys level 1.
    Garage_controller::gold_parts = 1;
    garage.g->button_upgrade_powerengine();
    // Level 1 costs 600 and one gold part, so both amounts end on exactly 0; holding just the
    // price is enough to buy.
    EXPECT_EQ(Garage_controller::moneys, 0);
    EXPECT_EQ(Garage_controller::gold_parts, 0);
    EXPECT_EQ(garage.g->power_engine_lvl, 1);
    // Level and money are in the store right after the press, with no step or exit needed.
    EXPECT_EQ(read(garage.h.prefs(), keys::power_engine_lvl_save), 1);
    EXPECT_EQ(read(garage.h.prefs(), keys::moneys_save), 0);
    EXPECT_EQ(garage.car->engine_power, 72.0f);
    // The label has moved on to the price of level 2.
    EXPECT_EQ(garage.text("text_button_upgrade_power_money_cost"), "1500");
}

TEST(GarageUpgrade, FiveToSixReachesTheTop) {
    Garage garage([](Harness& h) {
        store_int(h, keys::power_engine_lvl_save, 5);
        // Exactly the price of level 6, 8000 and 10 gold parts, so the zeros below show that the
        // full price was taken.
        store_int(h, keys::moneys_save, 8000);
        store_int(h, keys::goldparts_save, 10);
        h.device().language_code = "en";
    });
    garage.h.step();
    garage.g->button_garage_enter();
    garage.g->button_upgrade_enter();
    // At level 5 the marks are lit up to the fifth, and the notice for the top level is still
    // hidden.
    EXPECT_FALSE(garage.on("power_maxlvl"));
    EXPECT_FALSE(garage.on("green_power_6"));
    EXPECT_TRUE(garage.on("green_power_5"));
    garage.g->button_upgrade_powerengine();
    EXPECT_EQ(Garage_controller::moneys, 0);
    EXPECT_EQ(Garage_controller::gold_parts, 0);
    EXPECT_EQ(garage.car->engine_power, 185.0f);
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(garage.on("green_power_" + std::to_string(i))) << i;
    EXPECT_TRUE(garage.on("power_maxlvl"));
    EXPECT_FALSE(garage.on("power_cost"));
    EXPECT_EQ(garage.text("text_feature_power_float"), "10.0");
    EXPECT_EQ(garage.text("text_upgrade_powerengine_name"), "Power (6)");
    EXPECT_EQ(garage.text("text_button_upgrade_power_maxlvl"), "Max lvl");
    // No level is left to price, so the cost falls to 0; the panel that would show it is hidden as
    // well.
    EXPECT_EQ(garage.text("text_button_upgrade_power_money_cost"), "0");
}

TEST(GarageUpgrade, PressingAtTheTopBuysNothing) {
    Garage garage([](Harness& h) {
        store_int(h, keys::power_engine_lvl_save, 6);
        // More than any level costs, so a purchase that fails here fails because of the level and
        // not for lack of money.
        store_int(h, keys::moneys_save, 9999);
        store_int(h, keys::goldparts_save, 99);
    });
    garage.h.step();
    garage.g->button_garage_enter();
    garage.g->button_upgrade_powerengine();
    garage.g->button_upgrade_powerengine();
    EXPECT_EQ(garage.g->power_engine_lvl, 6);
    EXPECT_EQ(read(garage.h.prefs(), keys::power_engine_lvl_save), 6);
    EXPECT_EQ(Garage_controller::moneys, 9999);
    EXPECT_EQ(Garage_controller::gold_parts, 99);
    // Unlike a press with too few parts, a press at the top must not send the player to the shop.
    EXPECT_FALSE(garage.on("ui_shoppanel"));
}

TEST(GarageUpgrade, HandlingRatingFollowsBothLevels) {
    struct Case {
        int power, speed;
        const char* shown;
        float bar;
    };
    // The cases fit 3.6 plus 6.4/12 for each level of either kind, with the bar at a tenth of
    // that. Levels 3 and 2 give 3.6 + 5 × 0.5333 = 6.267, shown as 6.3 with the bar at 0.6267.
    // Levels 9 and -2 count as 6 and 0: 3.6 + 3.2 = 6.8.
    for (const Case& c : {Case{3, 2, "6.3", 0.6267f}, Case{0, 0, "3.6", 0.36f}, Case{6, 6, "10.0", 1.0f},
                          Case{9, -2, "6.8", 0.68f}}) {
        SCOPED_TRACE(std::to_string(c.power) + "+" + std::to_string(c.speed));
        Garage garage([&](Harness& h) {
            store_int(h, keys::power_engine_lvl_save, c.power);
            store_int(h, keys::maxspeed_lvl_save, c.speed);
        });
        garage.h.step();
        // Called directly: this is the refresh that the screen changes trigger, here without
        // moving to another screen.
        garage.g->InsertAllText();
        EXPECT_EQ(garage.text("text_feature_control_float"), c.shown);
        EXPECT_NEAR(garage.h.get("control_line").transform().local_scale().x, c.bar, 1e-3f);
    }
}

TEST(GarageUpgrade, LevelsOutsideTheTableAreClampedInMemoryOnly) {
    // The top level is 6, so a stored 9 matches no level in the table.
    Garage garage([](Harness& h) { store_int(h, keys::power_engine_lvl_save, 9); });
    garage.h.step();
    garage.g->InsertAllText();
    EXPECT_EQ(garage.g->power_engine_lvl, 6);
    EXPECT_EQ(read(garage.h.prefs(), keys::power_engine_lvl_save), 9);
    // No row matched, so the car kept its own value.
    EXPECT_EQ(garage.car->engine_power, 50.0f);
}

// --- texts ---

TEST(GarageTexts, HeaderAndUpgradeNamesInBothLanguages) {
    struct Case {
        const char* device;
        void (Garage_controller::*op)();
        const char* title;
        const char* power_name;
    };
    using G = Garage_controller;
    // The title depends on the screen entered, while the upgrade's name depends only on the
    // language and the level, which it carries in brackets. So entering the main or the tuning
    // screen must write that name too.
    for (const Case& c : {Case{"ru", &G::button_upgrade_enter, "Улучшения", "Мощность (2)"},
                          Case{"en", &G::button_upgrade_enter, "Upgrades", "Power (2)"},
                          Case{"ru", &G::button_garage_enter, "Мой гараж", "Мощность (2)"},
                          Case{"en", &G::button_tuning_enter, "Tuning", "Power (2)"}}) {
        SCOPED_TRACE(std::string(c.device) + " " + c.title);
        Garage garage([&](Harness& h) {
            h.device().language_code = c.device;
            store_int(h, keys::power_engine_lvl_save, 2);
        });
        garage.h.step();
        EXPECT_EQ(garage.text("text_menugarage_name"), "");  // the scene's text until the first visit
        (garage.g->*c.op)();
        EXPECT_EQ(garage.text("text_menugarage_name"), c.title);
        EXPECT_EQ(garage.text("text_upgrade_powerengine_name"), c.power_name);
    }
}

}  // namespace
}  // namespace talmesa
