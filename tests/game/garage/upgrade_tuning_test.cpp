// The car's looks: what the store brings back on both cars when the city is
// created, what the tuning screen shows, and what its buttons fit and charge.
// The garage is built as the city builds it, around the real player's car
// standing on flat ground.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/cars/player_car.hpp"
#include "content/garage/garage_screens.hpp"
#include "content/garage/tuning_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/DisplayCarStand.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/car_look.hpp"
#include "kits/vehicle/car_wheel.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A garage built around the real player's car, with short ways to press its buttons and read what
// both cars show. The pointers are valid only until the next load, which fills them in again.
struct TuningGarage {
    Harness h;
    CityHud hud;
    GarageScreens garage;
    GameObject* car = nullptr;
    GameObject* camera = nullptr;
    Upgrade_tuning* t = nullptr;

    // The store and the language are set before the first load, because the garage reads the saved
    // choices while it is being created. Without a callback the store stays empty, as on a first
    // start.
    explicit TuningGarage(const std::function<void(PrefStore&)>& stored = {}, const char* language = "en") {
        h.device().language_code = language;
        if (stored) stored(h.prefs());
        load();
    }
    // Builds the city's garage afresh from the store, as a restart does.
    void load() {
        h.load_fixture([&](Scene& s) {
            // The real car rests on its springs, so it needs ground under it; the ride height test
            // depends on this.
            vehicle_testing::add_ground(s, -60.0f, 60.0f);
            hud = make_city_hud(s, nullptr);
            car = &make_player_car(s, {0.0f, 0.0f, 0.0f}, 0.0f);
            camera = &s.create_object("Main Camera");
            camera->add_component<Camera>();
            garage = add_city_garage(s, hud, *car, *camera, nullptr);
        });
        // Fetched again at every load, since the component from the previous load went with its
        // scene.
        t = garage.controller_object->get_component<Upgrade_tuning>();
        h.step();
    }
    Garage_controller& g() { return *garage.controller; }
    GameObject& ui(std::string_view name) {
        GameObject* o = garage.layer->find_descendant(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // True only when the object and everything above it are switched on. A name that is not found
    // counts as not shown, so tests can also use it to check that something is absent.
    bool shown(std::string_view name) {
        GameObject* o = garage.layer->find_descendant(name);
        return o && o->active();
    }
    // Presses a button as a finger would: only when it is on screen.
    bool press(std::string_view name) {
        GameObject& o = ui(name);
        if (!o.active()) return false;
        o.get_component<Button>()->click();
        // One frame runs after each click, so the next line of a test sees the result of the
        // press.
        h.step();
        return true;
    }
    void open_tuning() {
        hud.garage_button->click();
        h.step();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(press("button_tuning"));
    }
    // Reads the part's own switch, so the answer does not depend on whether something above it is
    // hidden.
    bool car_part_shown(std::string_view name) { return car->find_descendant(name)->active_self(); }
    bool display_part_shown(std::string_view name) { return garage.display_car->find_descendant(name)->active_self(); }
    glm::vec4 paint() { return car->get_component<CarLook>()->paint_color(); }
    glm::vec4 glass() { return car->get_component<CarLook>()->window_tint(); }
    float travel(std::string_view wheel) { return car->child(wheel)->get_component<CarWheel>()->suspension_travel; }
    // The clip last given to the garage's audio source. Tests use it to tell which outcome a press
    // had: bought, refitted, or sent to the shop.
    const ClipPtr& last_sound() { return garage.controller_object->get_component<AudioSource>()->clip(); }
    int stored(IntKey key) { return read(h.prefs(), key); }
};

// The order of corners here differs from that in kCorners. The two lists are never indexed
// together; each is only walked through in full.
const char* const kWheelNames[4] = {"wheel_FRWheelCollider", "wheel_FLWheelCollider", "wheel_BRWheelCollider",
                                    "wheel_BLWheelCollider"};
const char* const kCorners[4] = {"_FL", "_FR", "_BL", "_BR"};

// Wheel set k is what both cars show: its four wheels on the player's car, its
// group on the display car, and nothing of the other sets.
void expect_wheel_set(TuningGarage& c, int k) {
    // All five sets are checked, not only the chosen one, so two sets shown at the same time fail.
    // For set 2 the player's car must show "wheels_2_FL" and its three neighbours, and the display
    // car the group "wheels_2".
    for (int set = 1; set <= 5; ++set) {
        const std::string name = "wheels_" + std::to_string(set);
        for (const char* corner : kCorners) EXPECT_EQ(c.car_part_shown(name + corner), set == k) << name << corner;
        EXPECT_EQ(c.garage.display_car->child(name)->active_self(), set == k) << name;
    }
}

// Takes the spoiler's own number, 0 to 3, while the store holds a choice from 1 to 4, where 1
// means none. Stored choice 3 is therefore spoiler 2. With 0 all three spoilers are expected to be
// hidden.
void expect_spoiler(TuningGarage& c, int spoiler) {  // 0 none
    for (int s = 1; s <= 3; ++s) {
        const std::string name = "spoiler_" + std::to_string(s);
        EXPECT_EQ(c.car_part_shown(name), s == spoiler) << name;
        EXPECT_EQ(c.display_part_shown(name), s == spoiler) << name;
    }
}

// Settings count from 1 and the tables from 0. The player's car shows a setting through the travel
// of its four wheels, the display car through the position of its body, so both tables must be
// applied together.
void expect_suspension(TuningGarage& c, int setting) {
    const auto i = static_cast<std::size_t>(setting - 1);
    for (const char* w : kWheelNames) EXPECT_FLOAT_EQ(c.travel(w), Upgrade_tuning::kSuspensionTravel[i]) << w;
    const glm::vec3 body = c.garage.display_car->child("garage_car_body")->transform().local_position();
    EXPECT_EQ(body, Upgrade_tuning::kDisplayBodyPosition[i]);
}

// --- what creation brings back ---

TEST(TuningState, AnEmptyStoreFitsTheFactoryLooksWithTheDroppedPartsLocked) {
    TuningGarage c;
    expect_wheel_set(c, 1);
    expect_spoiler(c, 0);
    expect_suspension(c, 1);
    // Index 0 is paint 1. An empty store reads as choice 1 for the paint, as it does for the
    // wheels, tint and suspension.
    EXPECT_EQ(c.paint(), c.t->car_color[0]);
    EXPECT_EQ(c.glass(), glm::vec4(0.0f, 0.0f, 0.0f, 0.15f));
    // The display car shares the paint and the glass.
    EXPECT_EQ(c.garage.display_car->find_descendant("body")->get_component<MeshRenderer>()->shared_material().get(),
              c.t->car_body.get());

    c.open_tuning();
    // The fitted part has no button to press, only its tick. Many tests below rely on this: a
    // hidden button means fitted, or still locked.
    EXPECT_FALSE(c.shown("button_select_wheel_01")) << "fitted: its tick instead";
    EXPECT_TRUE(c.t->Image_ok_corner_wheel[0]->active());
    EXPECT_TRUE(c.shown("button_select_wheel_02"));
    for (const char* locked : {"button_select_wheel_03", "button_select_wheel_04", "button_select_wheel_05"}) {
        EXPECT_FALSE(c.shown(locked)) << locked;
    }
    for (int set = 3; set <= 5; ++set) EXPECT_TRUE(c.t->Image_block_corner_wheel[set - 1]->active()) << set;
    // The price shows on sets 3 to 5 even while they are locked, so the lock and the price are
    // independent. The caption stays empty until the set is owned; set 1 is free and reads
    // "Select" from the start.
    for (int set = 2; set <= 5; ++set) {
        EXPECT_TRUE(c.t->panel_cost_in_wheel[set - 1]->active_self()) << set;
        EXPECT_EQ(c.t->text_cost_moneys_wheel[set - 1]->text, std::to_string(c.t->cost_wheel[set - 1])) << set;
        EXPECT_EQ(c.t->text_wheel_select[set - 1]->text, "") << set;
    }
    EXPECT_EQ(c.t->text_wheel_select[0]->text, "Select");
    // Index 0 is "no spoiler", which has no price, so the priced choices are 2 to 4 at indexes 1
    // to 3.
    for (int choice = 2; choice <= 4; ++choice) {
        EXPECT_TRUE(c.t->panel_cost_in_spoiler[choice - 1]->active_self()) << choice;
        EXPECT_EQ(c.t->text_cost_moneys_spoiler[choice - 1]->text, std::to_string(c.t->cost_spoiler[choice - 1]));
    }
    // Indexes 2 and 3 are spoilers 2 and 3, the two that must first be found in the city.
    EXPECT_TRUE(c.t->Image_block_corner_spoiler[2]->active_self());
    EXPECT_TRUE(c.t->Image_block_corner_spoiler[3]->active_self());
    EXPECT_FALSE(c.t->Button_select_spoiler[2]->active_self());
    EXPECT_FALSE(c.t->Button_select_spoiler[3]->active_self());
    EXPECT_TRUE(c.t->Button_select_spoiler[1]->active_self()) << "spoiler 1 is priced, never locked";
}

// The first five numbers are what the store holds and the rest is what the cars must show for
// them. Stored spoiler 2 appears as shown spoiler 1, because stored choice 1 means none.
struct StoredLooks {
    const char* what;
    int wheels, color, suspension, tinted, spoiler;
    // What the cars show.
    int shown_wheels, shown_spoiler, shown_suspension;
    float glass_alpha;
};

TEST(TuningState, StoredChoicesAreOnBothCarsWhenTheCityStarts) {
    // Values out of range are handled in two ways. Suspension, tint and spoiler move to the
    // nearest end: suspension 9 shows as 3, and spoiler choice 5 becomes 4, which is spoiler 3.
    // Wheels do not: 7 fits nothing and leaves set 1, not set 5.
    const StoredLooks cases[] = {
        {"all set", 2, 3, 2, 2, 2, 2, 1, 2, 0.62f},
        {"the far ends", 5, 4, 3, 3, 4, 5, 3, 3, 0.9f},
        {"below the range", 0, 0, -2, 0, 0, 1, 0, 1, 0.15f},  // wheel 0 fits nothing: the model's own set 1 stays
        {"above the range", 7, 2, 9, 7, 5, 1, 3, 3, 0.9f},
    };
    for (const StoredLooks& k : cases) {
        SCOPED_TRACE(k.what);
        TuningGarage c([&](PrefStore& s) {
            write(s, keys::my_wheels_save, k.wheels);
            write(s, keys::my_color_save, k.color);
            write(s, keys::my_suspension_save, k.suspension);
            write(s, keys::my_tinted_save, k.tinted);
            write(s, keys::my_spoiler_save, k.spoiler);
        });
        expect_wheel_set(c, k.shown_wheels);
        expect_spoiler(c, k.shown_spoiler);
        expect_suspension(c, k.shown_suspension);
        EXPECT_FLOAT_EQ(c.glass().a, k.glass_alpha);
        // The same limits are applied to the expected value, so stored paint 0 is compared with
        // paint 1, at index 0.
        const int paint = std::clamp(k.color, 1, 4);
        EXPECT_EQ(c.paint(), c.t->car_color[static_cast<std::size_t>(paint - 1)]);
        // Brought into range on the cars only: the store keeps what it held.
        EXPECT_EQ(c.stored(keys::my_suspension_save), k.suspension);
        // In the last case the store still holds 5 although the cars show choice 4.
        EXPECT_EQ(c.stored(keys::my_spoiler_save), k.spoiler);
    }
}

// The random paint is stored as a choice plus three channels in hundredths, so 12, 34 and 99 come
// back as 0.12, 0.34 and 0.99. The choice itself must not be pulled into the range of the four
// fixed paints, or the colour would be lost.
TEST(TuningState, APaintValueOfNineShowsTheRandomPaintAndStaysNine) {
    TuningGarage c([](PrefStore& s) {
        write(s, keys::my_color_save, 9);
        write(s, keys::random_color_r_save, 12.0f);
        write(s, keys::random_color_g_save, 34.0f);
        write(s, keys::random_color_b_save, 99.0f);
    });
    EXPECT_EQ(c.paint(), glm::vec4(0.12f, 0.34f, 0.99f, 1.0f));
    EXPECT_EQ(c.stored(keys::my_color_save), 9);
    c.open_tuning();
    // None of the four fixed paints is fitted, so all four are on offer and none has a tick.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(c.t->Button_select_color[i]->active_self()) << i;
        EXPECT_FALSE(c.t->Image_ok_corner_color[i]->active_self()) << i;
    }
    // The random button stays even while a random paint is on the car, so the player can pay for
    // another roll.
    EXPECT_TRUE(c.t->Button_select_colorrandom->active_self());
}

TEST(TuningState, TheSuspensionRaisesAndLowersTheCarOnItsSprings) {
    // Each call builds its own garage and lets the car stand for three seconds, so the height is
    // read once the springs have stopped moving.
    auto settled_height = [](int setting) {
        TuningGarage c([&](PrefStore& s) { write(s, keys::my_suspension_save, setting); });
        c.h.step_seconds(3.0);
        return c.car->transform().position().y;
    };
    const float neutral = settled_height(1);
    const float down = settled_height(2);
    const float up = settled_height(3);
    // The body sits as much higher as the springs are longer.
    EXPECT_NEAR(down - neutral, Upgrade_tuning::kSuspensionTravel[1] - Upgrade_tuning::kSuspensionTravel[0], 0.02f);
    EXPECT_NEAR(up - neutral, Upgrade_tuning::kSuspensionTravel[2] - Upgrade_tuning::kSuspensionTravel[0], 0.02f);
}

TEST(TuningState, ARandomPaintComesBackWithTheSameColourAfterARestart) {
    // Enough money is stored for the roll, which is paid like any other paint.
    TuningGarage c([](PrefStore& s) { write(s, keys::moneys_save, 1000); });
    c.open_tuning();
    ASSERT_TRUE(c.press("button_select_menu_changecolors"));
    ASSERT_TRUE(c.press("button_select_color_5"));
    const glm::vec4 painted = c.paint();
    const float r = read(c.h.prefs(), keys::random_color_r_save);
    const float g = read(c.h.prefs(), keys::random_color_g_save);
    const float b = read(c.h.prefs(), keys::random_color_b_save);
    // Whole numbers from 0 to 99 are required because the paint is rebuilt from them by dividing
    // by 100. If the car were painted with a finer value than the one stored, the colour would
    // shift after a restart.
    for (float v : {r, g, b}) {
        EXPECT_EQ(v, std::floor(v)) << "a whole number";
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 99.0f);
    }
    EXPECT_EQ(painted, glm::vec4(r / 100.0f, g / 100.0f, b / 100.0f, 1.0f));
    // Only the store carries over, so an equal colour here means that it was rebuilt from the
    // three saved channels and not rolled again.
    c.load();
    EXPECT_EQ(c.paint(), painted);
    EXPECT_EQ(c.t->my_color_value(), 5);
}

TEST(TuningState, TheDisplayCarHopsAfterAChangeAndStartsOnItsSpotAfterARestart) {
    TuningGarage c([](PrefStore& s) { write(s, keys::moneys_save, 5000); });
    const glm::vec3 home = c.garage.display_car->transform().local_position();
    c.open_tuning();
    ASSERT_TRUE(c.press("button_select_menu_changesuspens"));
    // Called twice with no frame between, as happens when changes follow each other quickly. The
    // car must then be about 0.4 above its place, and two seconds later back on it.
    c.t->DapCar();
    c.t->DapCar();
    EXPECT_NEAR(c.garage.display_car->transform().local_position().y - home.y, 0.4f, 0.05f);
    c.h.step_seconds(2.0);
    EXPECT_NEAR(c.garage.display_car->transform().local_position().y, home.y, 1e-4f) << "back on its wheels";
    // The restart comes while the car is in the air, so the raised height must not carry over as
    // its new resting place.
    c.t->DapCar();
    c.load();
    EXPECT_EQ(c.garage.display_car->transform().local_position(), home);
}

TEST(TuningScreen, CaptionsAreInThePlayersLanguage) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const bool ru = std::string(language) == "ru";
        // Set 2 is marked as bought because the caption of a set that is not owned is empty, which
        // would leave nothing to compare.
        TuningGarage c([](PrefStore& s) { set_flag(s, keys::wheel2_purchased_save); }, language);
        c.open_tuning();
        EXPECT_EQ(c.t->text_wheel_select[1]->text, ru ? "Выбрать" : "Select");
        EXPECT_EQ(c.t->text_spoiler_select[0]->text, ru ? "Убрать" : "Remove");
        EXPECT_EQ(c.t->text_locked_hints[0]->text, tuning_text(c.h.engine(), "tuning.locked", ru));
        // If the text were missing and its key were used in its place, both sides of the check
        // above could be the same key and still agree. This line rules that out.
        EXPECT_NE(c.t->text_locked_hints[0]->text, "tuning.locked");
    }
}

// --- the buttons ---

TEST(TuningScreen, EachTabShowsItsPageAndEnteringOpensTheWheels) {
    TuningGarage c;
    c.open_tuning();
    const char* tabs[] = {"button_select_menu_changewheels", "button_select_menu_changecolors",
                          "button_select_menu_changetinted", "button_select_menu_changesuspens",
                          "button_select_menu_changespoiler"};
    const char* pages[] = {"Panel_wheelpanels", "Panel_colorpanels", "Panel_tintedpanels", "Panel_suspenspanels",
                           "Panel_spoilerpanels"};
    // Checks all five pages and tabs against the one that should be open. The tab and page lists
    // share their order, so one index serves both. The open tab is drawn at full brightness and
    // the others at half.
    auto expect_open = [&](int open) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.shown(pages[i]), i == open) << pages[i];
            const float shade = i == open ? 1.0f : 0.5f;
            const GameObject& tab = c.ui(tabs[i]);
            EXPECT_EQ(tab.child("icon")->get_component<UiImage>()->color, glm::vec4(shade, shade, shade, 1.0f)) << tabs[i];
            EXPECT_EQ(tab.child("text")->get_component<UiText>()->color, glm::vec4(shade, shade, shade, 1.0f)) << tabs[i];
        }
    };
    expect_open(0);
    // Runs backwards because the first page is already open: starting with tab 0 would prove
    // nothing, while this way every press changes the page.
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(c.press(tabs[i]));
        expect_open(i);
    }
    // Leaving on another page and coming back lands on the wheels again.
    ASSERT_TRUE(c.press("button_select_menu_changespoiler"));
    // The way out takes two steps, from tuning to the upgrades menu and from there to the main
    // garage, before tuning can be entered again.
    ASSERT_TRUE(c.press("button_back_to_menuupgrades"));
    ASSERT_TRUE(c.press("button_back_to_maingarage"));
    ASSERT_TRUE(c.press("button_tuning"));
    expect_open(0);
    EXPECT_FALSE(c.ui("button_select_menu_changewheels").child("text")->get_component<UiText>()->text.empty());
}

// A part that is paid for once and then owned. The flag records the purchase and the choice key
// what is fitted, so taking a part off does not lose it.
struct OnceBought {
    const char* button;
    const char* page;
    FlagKey bought;
    IntKey choice_key;
    // For wheels this is the set's number; for spoilers it is one more than the spoiler's number,
    // since 1 means none. Buying spoiler 1 stores 2, while the cars show wheel set 1 and spoiler
    // 1.
    int choice;
    int wheels, spoiler;  // what the cars then show
};

const OnceBought kOnceBought[] = {
    {"button_select_wheel_02", "button_select_menu_changewheels", keys::wheel2_purchased_save, keys::my_wheels_save, 2, 2, 0},
    {"button_select_wheel_03", "button_select_menu_changewheels", keys::wheel3_purchased_save, keys::my_wheels_save, 3, 3, 0},
    {"button_select_wheel_04", "button_select_menu_changewheels", keys::wheel4_purchased_save, keys::my_wheels_save, 4, 4, 0},
    {"button_select_wheel_05", "button_select_menu_changewheels", keys::wheel5_purchased_save, keys::my_wheels_save, 5, 5, 0},
    {"button_select_spoiler_1", "button_select_menu_changespoiler", keys::spoiler1_purchased_save, keys::my_spoiler_save, 2, 1, 1},
    {"button_select_spoiler_2", "button_select_menu_changespoiler", keys::spoiler2_purchased_save, keys::my_spoiler_save, 3, 1, 2},
    {"button_select_spoiler_3", "button_select_menu_changespoiler", keys::spoiler3_purchased_save, keys::my_spoiler_save, 4, 1, 3},
};

// The choice key tells wheels from spoilers, and both price lists start at choice 1. Wheel set 5
// is priced at index 4, and spoiler 3, which is choice 4, at index 3.
std::int32_t price_of(const Upgrade_tuning& t, const OnceBought& k) {
    return k.choice_key.name == keys::my_wheels_save.name ? t.cost_wheel[static_cast<std::size_t>(k.choice - 1)]
                                                           : t.cost_spoiler[static_cast<std::size_t>(k.choice - 1)];
}

// Every part found in the city, so its button shows.
void all_found(PrefStore& s) {
    // Wheel set 2 and spoiler 1 are left out because they are on offer from the start.
    for (FlagKey key : {keys::unlock_wheel3_save, keys::unlock_wheel4_save, keys::unlock_wheel5_save,
                        keys::unlock_spoiler2_save, keys::unlock_spoiler3_save})
        set_flag(s, key);
}

TEST(TuningPurchases, APartBoughtWithExactlyItsPriceIsRefittedFreeAfterARestart) {
    for (const OnceBought& k : kOnceBought) {
        SCOPED_TRACE(k.button);
        // The price is needed to fill the store before the garage exists, so it is read from a
        // component that belongs to no scene and holds the default prices.
        const Upgrade_tuning defaults;
        const std::int32_t price = price_of(defaults, k);
        TuningGarage c([&](PrefStore& s) {
            all_found(s);
            // Exactly the price is the least that must be enough; one coin less is tested further
            // down.
            write(s, keys::moneys_save, price);
        });
        c.open_tuning();
        ASSERT_TRUE(c.press(k.page));
        ASSERT_TRUE(c.press(k.button));
        EXPECT_EQ(Garage_controller::moneys, 0);
        // The store is checked as well as the running counter, since a purchase must be saved at
        // once and not wait for some later save.
        EXPECT_EQ(c.stored(keys::moneys_save), 0);
        EXPECT_TRUE(is_set(c.h.prefs(), k.bought));
        EXPECT_EQ(c.stored(k.choice_key), k.choice);
        EXPECT_EQ(c.last_sound(), game_sounds().get(sound::purchase));
        expect_wheel_set(c, k.wheels);
        expect_spoiler(c, k.spoiler);
        EXPECT_FALSE(c.shown(k.button)) << "fitted";
        EXPECT_EQ(c.g().text_money->text, "0") << "the garage counter drops at once";

        // Back to the free choice, restart with no money, and fit it again.
        const bool wheel = k.choice_key.name == keys::my_wheels_save.name;
        // The fitted part's button is hidden, so the free choice is taken first to bring it back
        // on offer.
        ASSERT_TRUE(c.press(wheel ? "button_select_wheel_01" : "button_select_no_spoiler"));
        c.load();
        c.open_tuning();
        // Tuning always opens on the wheels, so the page has to be chosen again after the restart.
        ASSERT_TRUE(c.press(k.page));
        ASSERT_TRUE(c.press(k.button));
        // With no money left, only the stored purchase flag can make this press succeed. The sound
        // confirms it: installing, not buying.
        EXPECT_EQ(Garage_controller::moneys, 0);
        EXPECT_FALSE(c.g().ui_shoppanel->active());
        EXPECT_EQ(c.last_sound(), game_sounds().get(sound::install));
        EXPECT_EQ(c.stored(k.choice_key), k.choice);
        expect_wheel_set(c, k.wheels);
        expect_spoiler(c, k.spoiler);
    }
}

struct Priced {
    const char* button;
    const char* page;
    std::int32_t Upgrade_tuning::*price;  // null: a bought-once part, priced by the table above
    IntKey choice_key;
    int start;  // the choice stored before
};

// Covers both kinds of part, those paid for every time and those bought once, and for each checks
// everything a purchase would touch: money, store, flags, sounds and both cars.
TEST(TuningPurchases, OneCoinShortOpensTheShopAndChangesNothing) {
    const Priced cases[] = {
        {"button_select_color_2", "button_select_menu_changecolors", &Upgrade_tuning::cost_all_colors, keys::my_color_save, 1},
        {"button_select_color_5", "button_select_menu_changecolors", &Upgrade_tuning::cost_all_colors, keys::my_color_save, 1},
        {"button_select_tinted_3", "button_select_menu_changetinted", &Upgrade_tuning::cost_all_tinted, keys::my_tinted_save, 1},
        {"button_select_suspension_2", "button_select_menu_changesuspens", &Upgrade_tuning::cost_all_suspens,
         keys::my_suspension_save, 1},
        {"button_select_wheel_02", "button_select_menu_changewheels", nullptr, keys::my_wheels_save, 1},
        {"button_select_spoiler_3", "button_select_menu_changespoiler", nullptr, keys::my_spoiler_save, 1},
    };
    for (const Priced& k : cases) {
        SCOPED_TRACE(k.button);
        const Upgrade_tuning defaults;
        std::int32_t price = 0;
        // A null price marks a part bought once, so its price is found by looking up the button's
        // name in kOnceBought.
        if (k.price) {
            price = defaults.*k.price;
        } else {
            for (const OnceBought& b : kOnceBought)
                if (std::string(b.button) == k.button) price = price_of(defaults, b);
        }
        TuningGarage c([&](PrefStore& s) {
            // The found flags are set so that money is the only thing missing; a locked part would
            // have no button to press.
            all_found(s);
            write(s, keys::moneys_save, price - 1);
        });
        const glm::vec4 paint = c.paint(), glass = c.glass();
        c.open_tuning();
        ASSERT_TRUE(c.press(k.page));
        ASSERT_TRUE(c.press(k.button));
        EXPECT_TRUE(c.g().ui_shoppanel->active());
        EXPECT_EQ(c.last_sound(), c.g().click_sound) << "the shop's own click";
        EXPECT_EQ(Garage_controller::moneys, price - 1);
        EXPECT_EQ(c.stored(keys::moneys_save), price - 1);
        // The test never writes the choice, so this also shows that an untouched choice reads as
        // 1.
        EXPECT_EQ(c.stored(k.choice_key), k.start);
        for (const OnceBought& b : kOnceBought) EXPECT_FALSE(is_set(c.h.prefs(), b.bought)) << b.button;
        // The random paint must check the money before it rolls. Otherwise a refused press would
        // leave new channels in the store.
        EXPECT_FALSE(c.h.prefs().has_key(keys::random_color_r_save.name)) << "no roll";
        EXPECT_EQ(c.paint(), paint);
        EXPECT_EQ(c.glass(), glass);
        expect_wheel_set(c, 1);
        expect_spoiler(c, 0);
        expect_suspension(c, 1);
        EXPECT_TRUE(c.shown(k.button)) << "still on offer";
    }
}

// Unlike wheels and spoilers, these have no flag that records a purchase, so going back to paint
// 1, tint 1 or suspension 1 costs as much as any other change.
TEST(TuningPurchases, PaintTintAndSuspensionArePaidEveryTimeEvenBackToAnEarlierChoice) {
    const Upgrade_tuning defaults;
    const std::int32_t start = 10000;
    TuningGarage c([&](PrefStore& s) { write(s, keys::moneys_save, start); });
    c.open_tuning();
    std::int32_t spent = 0;
    struct Step {
        const char* page;
        const char* button;
        std::int32_t price;
        const ClipPtr& sound;
    };
    // Each group ends on a choice the car has had before, and the random paint is bought twice in
    // a row. The sounds differ by kind: spraying for paint, a plain click for tint and the install
    // sound for suspension.
    const Step steps[] = {
        {"button_select_menu_changecolors", "button_select_color_3", defaults.cost_all_colors, game_sounds().get(sound::spray_paint)},
        {"button_select_menu_changecolors", "button_select_color_1", defaults.cost_all_colors, game_sounds().get(sound::spray_paint)},
        {"button_select_menu_changecolors", "button_select_color_5", defaults.cost_all_colors, game_sounds().get(sound::spray_paint)},
        {"button_select_menu_changecolors", "button_select_color_5", defaults.cost_all_colors, game_sounds().get(sound::spray_paint)},
        {"button_select_menu_changetinted", "button_select_tinted_2", defaults.cost_all_tinted, game_sounds().get(sound::ui_click)},
        {"button_select_menu_changetinted", "button_select_tinted_1", defaults.cost_all_tinted, game_sounds().get(sound::ui_click)},
        {"button_select_menu_changesuspens", "button_select_suspension_3", defaults.cost_all_suspens, game_sounds().get(sound::install)},
        {"button_select_menu_changesuspens", "button_select_suspension_1", defaults.cost_all_suspens, game_sounds().get(sound::install)},
    };
    // No roll can give a negative channel, so the first random paint always differs from this
    // starting value and only the second is compared with a real one.
    glm::vec4 last_random{-1.0f};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(c.press(s.page));
        ASSERT_TRUE(c.press(s.button)) << "the random paint stays on offer";
        // The total is kept across all eight steps, so one missed or doubled charge shows at the
        // step where it happens.
        spent += s.price;
        EXPECT_EQ(Garage_controller::moneys, start - spent);
        EXPECT_EQ(c.stored(keys::moneys_save), start - spent);
        EXPECT_EQ(c.last_sound(), s.sound);
        if (std::string(s.button) == "button_select_color_5") {
            EXPECT_NE(c.paint(), last_random) << "a new roll";
            last_random = c.paint();
        }
    }
    // Paint 5 was the last colour pressed, while tint and suspension ended back on 1, so the glass
    // is at its lightest again.
    EXPECT_EQ(c.stored(keys::my_color_save), 5);
    EXPECT_EQ(c.stored(keys::my_tinted_save), 1);
    EXPECT_EQ(c.stored(keys::my_suspension_save), 1);
    EXPECT_FLOAT_EQ(c.glass().a, 0.15f);
}

TEST(TuningPurchases, WheelSetOneAndNoSpoilerAreFreeWithNoMoney) {
    TuningGarage c([](PrefStore& s) {
        // Wheel set 4 and spoiler 2 are fitted at the start. With the free choices already on the
        // car, their buttons would be hidden and there would be nothing to press.
        write(s, keys::my_wheels_save, 4);
        write(s, keys::my_spoiler_save, 3);
        write(s, keys::moneys_save, 0);
    });
    c.open_tuning();
    ASSERT_TRUE(c.press("button_select_wheel_01"));
    EXPECT_EQ(c.last_sound(), game_sounds().get(sound::install));
    ASSERT_TRUE(c.press("button_select_menu_changespoiler"));
    ASSERT_TRUE(c.press("button_select_no_spoiler"));
    EXPECT_EQ(c.last_sound(), game_sounds().get(sound::install));
    EXPECT_FALSE(c.g().ui_shoppanel->active());
    EXPECT_EQ(c.stored(keys::my_wheels_save), 1);
    // The stored 1 is the choice "no spoiler", which the last check reads as spoiler 0.
    EXPECT_EQ(c.stored(keys::my_spoiler_save), 1);
    expect_wheel_set(c, 1);
    expect_spoiler(c, 0);
}

TEST(TuningScreen, TheDisplayCarTurnsTheChangedPartToTheCamera) {
    TuningGarage c;
    c.open_tuning();
    DisplayCarStand* stand = c.garage.display_car->get_component<DisplayCarStand>();
    ASSERT_NE(stand, nullptr);
    // Entering tuning opens the wheels page, so this is the angle for wheels. It is the target
    // that is read, as the car itself may still be turning.
    const float wheels = stand->target_offset();
    ASSERT_TRUE(c.press("button_select_menu_changespoiler"));
    const float spoiler = stand->target_offset();
    EXPECT_LT(spoiler, wheels - 45.0f) << "the boot comes round";
    c.h.step_seconds(3.0);
    // Compared exactly, so the stand has to land on its target and stop there, not merely come
    // close to it.
    EXPECT_EQ(stand->offset(), spoiler);
    EXPECT_TRUE(stand->settled());
}

}  // namespace
}  // namespace talmesa
