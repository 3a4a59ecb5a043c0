// The garage's shop and settings as the city builds them: the exchange, the
// rewarded advert with its cool-down, quality, language, volume and the
// privacy page, pressed through their buttons.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/ads/reclam_controller.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/GraphicsQuality.hpp"
#include "game/garage/rolling_counter.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Stands in for the renderer's quality service and notes the requested levels in order. An empty
// list therefore proves that nothing was asked, and a list of one that the request was not
// repeated.
struct QualityRecorder final : GraphicsQuality {
    std::vector<int> asked;
    void set_quality_level(int index) override { asked.push_back(index); }
};

// Fixture for the tests below: the city's garage with a recorded quality service and a store that
// outlives a reload. `quality` is declared before `h`, so it is destroyed after the engine that
// was handed it.
struct Shop {
    QualityRecorder quality;
    Harness h;
    CityHud hud;
    GarageScreens garage;
    Garage_controller* g = nullptr;

    // `before` runs after the quality service is provided and before the garage is built. Saved
    // counters, the advert service's behaviour, settings and static flags belong there, so that
    // the garage finds them when it starts. Without an argument the function is empty, hence the
    // test before the call.
    explicit Shop(const std::function<void(Harness&)>& before = {}) {
        h.engine().provide<GraphicsQuality>(quality);
        if (before) before(h);
        load();
    }
    // Builds the city's garage again from the store, as a new start of the game does.
    void load() {
        // The harness and its store stay while the scene is replaced. `hud`, `garage` and `g` are
        // assigned anew, so any reference taken from the old garage, such as a slider or a button,
        // must be fetched again after this call.
        h.load_fixture([&](Scene& s) {
            hud = make_city_hud(s, nullptr);
            GameObject& car = s.create_object("car");
            car.add_component<CarController>();
            GameObject& camera = s.create_object("Main Camera");
            camera.add_component<Camera>();
            garage = add_city_garage(s, hud, car, camera, nullptr);
        });
        g = garage.controller;
        h.step();
    }
    // Takes the route a player takes: the HUD button opens the garage, then its shop button opens
    // the shop. No frame is run between or after the two, so a test that reads a state refreshed
    // frame by frame has to step first.
    void open_shop() {
        hud.garage_button->click();
        tap("button_shop");
    }
    // A missing or hidden button fails with its name instead of being followed as a null pointer.
    // The failure ends this helper, not the test that called it.
    void tap(std::string_view name) {
        GameObject* o = garage.layer->find_descendant(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->active()) << name << " is not shown";
        o->get_component<Button>()->click();
    }
    std::string advert_label() { return g->text_shop_slot1_button->text; }
    GameObject& notice() { return *garage.layer->find_descendant("text_advert_notice"); }
    // Looks for the key before reading it, so a value that was never written comes back as nullopt
    // and is not mistaken for a stored one. The tests clear the store first and then use this to
    // see whether an action wrote anything.
    std::optional<std::int32_t> stored(IntKey key) {
        if (!h.prefs().has_key(key.name)) return std::nullopt;
        return read(h.prefs(), key);
    }
};

// What remains of the cool-down, in nanoseconds; it falls as frames pass.
Nanos garage_left(Shop& shop) { return shop.garage.adverts->timer(); }

// --- the exchange ---

TEST(GarageShop, ExchangesSpendExactlyThePriceAndRefusalsSpendNothing) {
    // Each case gives the counters before and after one press, and `paid` tells whether the
    // exchange goes through. `paid` also decides whether the button is live beforehand and whether
    // the store is written afterwards.
    struct Case {
        const char* what;
        const char* slot;
        std::int32_t money, parts;
        std::int32_t money_after, parts_after;
        bool paid;
    };
    // Slot 3 buys a part for 800 and slot 2 sells one for 500. Debt counts in full, so -100
    // becomes 400. At the top, 2147483600 + 500 would pass the largest 32-bit value, 2147483647,
    // so the counter stays there and the part is still taken.
    const std::vector<Case> cases = {
        {"a part for exactly 800", "button_shop_slot3", 800, 0, 0, 1, true},
        {"799 buys nothing", "button_shop_slot3", 799, 2, 799, 2, false},
        {"a negative money counter from an old store", "button_shop_slot3", -100, 0, -100, 0, false},
        {"the last part sold", "button_shop_slot2", 0, 1, 500, 0, true},
        {"no part to sell", "button_shop_slot2", 300, 0, 300, 0, false},
        {"a negative part counter from an old store", "button_shop_slot2", 300, -3, 300, -3, false},
        {"selling with money in debt", "button_shop_slot2", -100, 1, 400, 0, true},
        {"the money counter stops at its top", "button_shop_slot2", 2147483600, 1, 2147483647, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters go in through the store, because building the garage loads them from it.
        Shop shop([&](Harness& h) {
            write(h.prefs(), keys::moneys_save, c.money);
            write(h.prefs(), keys::goldparts_save, c.parts);
        });
        shop.open_shop();
        // A frame passes so that the buttons' live or dimmed state matches the counters when it is
        // read.
        shop.h.step();
        EXPECT_EQ(shop.garage.layer->find_descendant(c.slot)->get_component<Button>()->interactable, c.paid)
            << "what the counters cannot pay for shows dimmed";
        // Clearing the store does not touch the counters, which the controller keeps in memory, so
        // the exchange still sees the money and parts of the case.
        shop.h.prefs().delete_all();  // so a write shows
        // The refused cases press their button as well, although it is dimmed, so the unchanged
        // counters are the result of a real press.
        shop.tap(c.slot);
        EXPECT_EQ(Garage_controller::moneys, c.money_after);
        EXPECT_EQ(Garage_controller::gold_parts, c.parts_after);
        EXPECT_TRUE(shop.g->ui_shoppanel->active()) << "the shop stays open either way";
        if (c.paid) {
            EXPECT_EQ(shop.stored(keys::moneys_save), c.money_after);
            EXPECT_EQ(shop.stored(keys::goldparts_save), c.parts_after);
            // The garage's counters at once; the city's once it has counted up.
            EXPECT_EQ(shop.g->text_money->text, std::to_string(c.money_after));
            EXPECT_EQ(shop.g->text_gold_parts->text, std::to_string(c.parts_after));
            // The roll's length is kept in nanoseconds while the harness steps in seconds, hence
            // the conversion. Before this time has passed, the city's text may still show a number
            // on the way.
            shop.h.step_seconds(to_seconds(RollingCounter::kRollNanos));
            EXPECT_EQ(shop.hud.money_text->text, std::to_string(c.money_after));
        } else {
            EXPECT_FALSE(shop.stored(keys::moneys_save)) << "a refusal writes nothing";
            EXPECT_FALSE(shop.stored(keys::goldparts_save));
        }
    }
}

TEST(GarageShop, APaydayWhileTheGarageIsUpReachesItsCounter) {
    Shop shop([](Harness& h) { write(h.prefs(), keys::moneys_save, 100); });
    shop.open_shop();
    shop.h.step();
    ASSERT_EQ(shop.g->text_money->text, "100");
    shop.g->add_money_forPurchaseHouse2 = true;  // the apartment: 60 a minute, one a second
    // 1.05 s contains one whole second with some room for frame rounding, and is well short of
    // two, so exactly one coin is added: 100 becomes 101.
    shop.h.step_seconds(1.05);
    EXPECT_EQ(Garage_controller::moneys, 101);
    EXPECT_EQ(shop.g->text_money->text, "101");
}

// 300 + 500 from the sale makes exactly the 800 that the purchase takes, which leaves 0 money and
// the one part. No frame runs between the two presses, so the second must already see what the
// first one earned.
TEST(GarageShop, SellingAPartAndBuyingItBackCosts300) {
    Shop shop([](Harness& h) {
        write(h.prefs(), keys::moneys_save, 300);
        write(h.prefs(), keys::goldparts_save, 1);
    });
    shop.open_shop();
    shop.tap("button_shop_slot2");
    shop.tap("button_shop_slot3");
    EXPECT_EQ(Garage_controller::moneys, 0);
    EXPECT_EQ(Garage_controller::gold_parts, 1);
    // The buttons carry the prices in the currency they take: one part on slot 2, 800 money on
    // slot 3.
    EXPECT_EQ(shop.g->text_shop_slot2_button->text, "1");
    EXPECT_EQ(shop.g->text_shop_slot3_button->text, "800");
}

// --- the rewarded advert ---

TEST(GarageAdvert, OnlyAnAdvertWatchedToTheEndPaysAndStartsTheCoolDown) {
    // `ready` and `outcome` set up the advert service before the garage starts; the rest is what
    // must hold one frame after the press. The reward is 400, so 100 becomes 500 in the first case
    // alone.
    struct Case {
        const char* what;
        bool ready;
        AdOutcome outcome;
        std::int32_t money_after;
        const char* label_after;
        const char* notice;  // null: no notice
    };
    // Skipped and failed adverts start no cool-down, so their label offers the advert again at
    // once. In the last case the outcome is never used, because nothing is shown.
    const std::vector<Case> cases = {
        {"watched to the end", true, AdOutcome::finished, 500, "Wait 20 seconds", nullptr},
        {"skipped", true, AdOutcome::skipped, 100, "Watch ad", "ads.notice.skipped"},
        {"failed", true, AdOutcome::failed, 100, "Watch ad", "ads.notice.failed"},
        {"no advert ready", false, AdOutcome::finished, 100, "No internet", "ads.notice.unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop([&](Harness& h) {
            write(h.prefs(), keys::moneys_save, 100);
            h.ads().ready = c.ready;
            h.ads().outcome = c.outcome;
        });
        // Building the garage has already initialised the service, before any button is pressed.
        EXPECT_EQ(shop.h.ads().initialized_with, shop.h.settings().app_identifier);
        EXPECT_TRUE(shop.h.ads().initialized_test_mode);
        shop.open_shop();
        shop.tap("button_shop_slot1");
        // The press only raises a request. The next frame serves it, and as the advert answers at
        // once here, the reward arrives in that same frame.
        EXPECT_EQ(Garage_controller::moneys, 100) << "nothing is paid by the button itself";
        shop.h.step();
        EXPECT_EQ(shop.h.ads().shown.size(), c.ready ? 1u : 0u);
        EXPECT_EQ(Garage_controller::moneys, c.money_after);
        EXPECT_EQ(read(shop.h.prefs(), keys::moneys_save), c.money_after);
        EXPECT_EQ(shop.g->text_money->text, std::to_string(c.money_after)) << "the garage's labels refreshed";
        EXPECT_EQ(shop.advert_label(), c.label_after);
        EXPECT_EQ(shop.notice().active(), c.notice != nullptr);
        if (c.notice) {
            // The notice is compared with the catalogue entry and not with a fixed sentence, so
            // rewording it does not break the test.
            EXPECT_EQ(shop.notice().get_component<UiText>()->text, shop.h.texts().text(c.notice));
        }
        EXPECT_FALSE(Garage_controller::reclam_video_on) << "the request is served once";
    }
}

TEST(GarageAdvert, TheCoolDownEndsOnTheFrameThatReachesTwentySeconds) {
    Shop shop;
    shop.open_shop();
    shop.tap("button_shop_slot1");
    shop.h.step();
    // Time is measured from the end of the rewarding frame, which itself takes nothing off the
    // cool-down.
    const Nanos rewarded_at = shop.h.engine().clock().time_ns();
    ASSERT_EQ(Garage_controller::moneys, 400);
    EXPECT_EQ(shop.advert_label(), "Wait 20 seconds");
    // 20 s of 1/60 s frames is 1200 frames (1200 x 16666667 ns reaches it, 1199 do not).
    shop.h.step(1199);
    ASSERT_LT(shop.h.engine().clock().time_ns() - rewarded_at, to_nanos(20.0));
    // The label rounds up to whole seconds: with one frame left, about 0.017 s, it still says 1
    // and never 0.
    EXPECT_EQ(shop.advert_label(), "Wait 1 second");
    shop.h.step();
    ASSERT_GE(shop.h.engine().clock().time_ns() - rewarded_at, to_nanos(20.0));
    EXPECT_EQ(shop.advert_label(), "Watch ad");
}

// Follows a single cool-down through three presses: the first starts it, the one at 10 s is
// ignored, and the one shortly before the end is served. The counter goes 400, 400, 800.
TEST(GarageAdvert, RequestsDuringTheCoolDownAreDroppedExceptInItsLastHalfSecond) {
    Shop shop;
    shop.open_shop();
    shop.tap("button_shop_slot1");
    shop.h.step();
    ASSERT_EQ(Garage_controller::moneys, 400);
    shop.h.step_seconds(10.0);
    shop.tap("button_shop_slot1");
    shop.h.step();
    EXPECT_EQ(Garage_controller::moneys, 400) << "dropped, not kept for later";
    // Five more seconds without a press show that the ignored request does not come back later.
    shop.h.step_seconds(5.0);
    EXPECT_EQ(Garage_controller::moneys, 400);
    // 0.3 s before the end: served, and the rest of the old cool-down adds to the new one.
    shop.h.step_seconds(4.7 - 2 * Harness::kFrame);
    const Nanos left = garage_left(shop);
    ASSERT_GT(left, 0);
    ASSERT_LT(left, to_nanos(0.5));
    EXPECT_EQ(shop.advert_label(), "Wait 1 second");
    shop.tap("button_shop_slot1");
    shop.h.step();
    EXPECT_EQ(Garage_controller::moneys, 800);
    // This bound would also hold for a plain new 20 s. The label is what proves that the rest was
    // added: about 0.3 s on top of 20 s rounds up to 21.
    EXPECT_GT(garage_left(shop), to_nanos(20.0) - to_nanos(Harness::kFrame));
    EXPECT_EQ(shop.advert_label(), "Wait 21 seconds");
}

// The button says what a press would do: while an advert plays (the service
// busy, so not ready) it keeps its label rather than claim there is no
// internet, and through the cool-down it rests dimmed until a press counts.
TEST(GarageAdvert, WhileOnePlaysAndThroughTheCoolDownTheButtonRests) {
    // With `answer_at_once` off, the advert stays open until the test calls `finish`, which gives
    // the frames in between something to check.
    Shop shop([](Harness& h) { h.ads().answer_at_once = false; });
    shop.open_shop();
    Button& button = *shop.garage.layer->find_descendant("button_shop_slot1")->get_component<Button>();
    EXPECT_TRUE(button.interactable);
    shop.tap("button_shop_slot1");
    shop.h.step();
    ASSERT_TRUE(shop.h.ads().showing());
    shop.h.ads().ready = false;  // as a service is while it shows one
    // Several frames pass while the service is not ready, so a label that followed readiness alone
    // would have changed by now.
    shop.h.step(3);
    EXPECT_EQ(shop.advert_label(), "Watch ad");
    EXPECT_FALSE(button.interactable);
    // The outcome is reported between two frames; the next step turns it into the reward and the
    // cool-down.
    shop.h.ads().finish(AdOutcome::finished);
    shop.h.ads().ready = true;
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Wait 20 seconds");
    EXPECT_FALSE(button.interactable);
    // Counted from the reward, the steps reach 19.0, 19.7 and 20.2 s. With about 1 s left the
    // button is dimmed, with about 0.3 s it is live though the wait is not over, and past 20 s the
    // label offers the advert again.
    shop.h.step_seconds(19.0);
    EXPECT_FALSE(button.interactable) << "a press now would be dropped";
    shop.h.step_seconds(0.7);
    ASSERT_LT(garage_left(shop), to_nanos(0.5));
    EXPECT_TRUE(button.interactable) << "served in the last half second";
    shop.h.step_seconds(0.5);
    EXPECT_EQ(shop.advert_label(), "Watch ad");
    EXPECT_TRUE(button.interactable);
}

TEST(GarageAdvert, ARequestFromBeforeTheCityStartedIsNeverServed) {
    // The request flag is static and outlives a scene, so it can still be raised when a city
    // starts. Setting it here, before the garage is built, imitates that; starting must drop it,
    // or an advert would open that nobody asked for in this city.
    Shop shop([](Harness&) { Garage_controller::reclam_video_on = true; });
    shop.h.step(3);
    EXPECT_TRUE(shop.h.ads().shown.empty());
    EXPECT_EQ(Garage_controller::moneys, 0);
}

TEST(GarageAdvert, TheLabelFollowsTheLanguageAndTheServicesReadiness) {
    Shop shop;
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Watch ad");
    shop.h.ads().ready = false;
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "No internet");
    // 1 selects Russian. The field is set directly, without the language button, so this shows
    // that the advert label looks at the language by itself on each frame.
    shop.g->language_nomber = 1.0f;
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Нет интернета");
    shop.h.ads().ready = true;
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Смотреть рекламу");
    shop.open_shop();
    // The cool-down text has to follow the language too, with the number placed inside the Russian
    // sentence.
    shop.tap("button_shop_slot1");
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Ждите 20 секунд");
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// --- settings ---

// The chosen button of a pair reads as chosen: the accent behind a white caption; the other
// plain, its caption dimmer than the chosen one's.
void expect_chosen(const UiText& caption, bool chosen) {
    // The caption is a child of its button, so the shade to compare is on the parent's image.
    const UiImage* image = caption.game_object().parent()->get_component<UiImage>();
    ASSERT_NE(image, nullptr) << caption.game_object().name();
    const glm::vec4 want_image = chosen ? ui_colors::accent : ui_colors::button;
    EXPECT_EQ(image->color, want_image) << caption.game_object().name();
    if (chosen) {
        // The red channel stands for the brightness: 1 for the white caption, anything lower for
        // the dimmed one.
        EXPECT_FLOAT_EQ(caption.color.r, 1.0f);
    } else {
        EXPECT_LT(caption.color.r, 1.0f);
    }
}

TEST(GarageSettings, QualityButtonsStoreApplyAndShadeOnlyOnAChange) {
    // `stored` is the saved quality, with nullopt for a store that has none and so starts at high.
    // In the store 1 is high and 2 is low, while the renderer is asked for level 3 or 1, so the
    // two scales run in opposite directions.
    struct Case {
        const char* what;
        std::optional<std::int32_t> stored;
        const char* button;
        std::int32_t quality_after;
        bool changes;
        int level;  // asked of the renderer; 0: nothing asked
    };
    const std::vector<Case> cases = {
        {"low from the default high", std::nullopt, "button_quality_low", 2, true, 1},
        {"high from low", 2, "button_quality_high", 1, true, 3},
        {"high while high", std::nullopt, "button_quality_high", 1, false, 0},
        {"low while low", 2, "button_quality_low", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop([&](Harness& h) {
            if (c.stored) write(h.prefs(), keys::GameQuality, *c.stored);
        });
        shop.hud.garage_button->click();
        shop.tap("button_settings");
        // Requests made while loading or opening the settings are dropped here, as is the saved
        // value on the next line, so what is found afterwards comes from the press alone.
        shop.quality.asked.clear();
        shop.h.prefs().delete_all();  // so a write shows
        shop.tap(c.button);
        EXPECT_EQ(Garage_controller::game_quality, c.quality_after);
        // Pressing the button already in force must neither write nor ask the renderer again.
        EXPECT_EQ(shop.stored(keys::GameQuality).has_value(), c.changes);
        EXPECT_EQ(shop.quality.asked, c.level ? std::vector<int>{c.level} : std::vector<int>{});
        // Both captions are checked in all cases, so the shading must also be right when the press
        // changed nothing.
        const bool low = c.quality_after == 2;
        expect_chosen(*shop.g->text_button_quality_low, low);
        expect_chosen(*shop.g->text_button_quality_high, !low);
    }
}

TEST(GarageSettings, RussianSwitchesEveryGarageLabelAtOnceAndIsKept) {
    Shop shop;
    shop.hud.garage_button->click();
    // The settings are opened over the upgrades screen, so there is a title underneath that has to
    // change language as well.
    shop.tap("button_upgrades");
    shop.tap("button_settings");
    ASSERT_EQ(shop.g->text_menugarage_name->text, "Upgrades");
    shop.tap("button_language_ru");
    Garage_controller& g = *shop.g;
    const TextCatalogue& texts = shop.h.texts();
    EXPECT_EQ(texts.language(), "ru");
    // No frame runs between the press and these checks, so the labels must be rewritten within the
    // press itself. A sample from the different screens is taken, including ones that are not
    // showing.
    const std::vector<std::pair<const Handle<UiText>*, const char*>> labels = {
        {&g.text_menugarage_name, "garage.title.upgrades"},     {&g.text_menugarage_name_setting, "garage.title.settings"},
        {&g.text_button_back_to_game, "garage.button.to_game"}, {&g.text_feature_power, "garage.feature.power"},
        {&g.text_upgrade_tuning_name, "garage.upgrade.tuning"}, {&g.text_shop_slot2_name, "garage.shop.exchange"},
        {&g.text_quality_graphic, "garage.settings.quality"},   {&g.text_button_language_ru, "garage.settings.language_ru"},
        {&g.text_sound_volume, "garage.settings.volume"},       {&g.text_privacypolicy, "garage.settings.privacy_policy"},
        {&g.text_changespoiler, "garage.tuning.spoiler"},       {&g.text_drop_unlock, "garage.drop.unlocked"},
    };
    // The expected text is asked for in Russian by name, so the check does not depend on the
    // catalogue having switched.
    for (const auto& [label, id] : labels) EXPECT_EQ((*label)->text, texts.text_in("ru", id)) << id;
    // This label is put together from a name and the current level, 0 here, so it is compared with
    // the finished text and not with a catalogue entry.
    EXPECT_EQ(g.text_upgrade_powerengine_name->text, "Мощность (0)");
    EXPECT_EQ(g.text_menugarage_name->text, "Улучшения");
    expect_chosen(*g.text_button_language_ru, true);
    expect_chosen(*g.text_button_language_en, false);
    EXPECT_EQ(read(shop.h.prefs(), keys::language), 1.0f);
    shop.h.step();
    EXPECT_EQ(shop.advert_label(), "Смотреть рекламу") << "the advert button follows on the next frame";

    // With the store emptied, a second press on the same language would leave a key behind if it
    // saved again.
    shop.h.prefs().delete_all();
    shop.tap("button_language_ru");
    EXPECT_FALSE(shop.h.prefs().has_key("language")) << "the language in force is not stored again";

    shop.tap("button_language_en");
    EXPECT_EQ(g.text_menugarage_name->text, "Upgrades");
    // The first missing id is read only if the check fails, because the message after an assertion
    // is not evaluated otherwise. On success the empty set is never dereferenced.
    EXPECT_TRUE(texts.missing().empty()) << *texts.missing().begin();
}

TEST(GarageSettings, VolumeFollowsTheSliderAndZeroIsKeptAcrossAStart) {
    Shop shop;
    shop.hud.garage_button->click();
    shop.tap("button_settings");
    AudioSystem& audio = *shop.h.engine().service<AudioSystem>();
    shop.h.step();
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.7f) << "the default";
    // This reference belongs to the garage built first. After the reload further down the slider
    // is looked up again.
    Slider& slider = *shop.g->ui_settings_sound_slider->get_component<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 0.7f);
    slider.set_value(0.3f);
    shop.h.step();
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.3f) << "while dragging, frame by frame";
    slider.set_value(0.0f);
    // Read before the next frame, so the value must be stored as the slider moves, while the
    // audible volume follows on the step after.
    EXPECT_EQ(read(shop.h.prefs(), keys::GameSoundVolume), 0.0f);
    shop.h.step();
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);

    // Rebuilds the garage from the same store. A saved 0 has to be told apart from no saved value,
    // which would give 0.7.
    shop.load();
    shop.h.step();
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f) << "0 is a real 0 after a new start, not the default";
    EXPECT_FLOAT_EQ(shop.g->ui_settings_sound_slider->get_component<Slider>()->value(), 0.0f);
}

TEST(GarageSettings, ThePrivacyButtonOpensTheAddressFromTheSettings) {
    // The empty entry covers a game with no address set: the button is still there to press, but
    // nothing may be opened.
    for (const std::string url : {"https://talmesa.games/privacy", ""}) {
        SCOPED_TRACE(url);
        Shop shop([&](Harness& h) { h.settings().privacy_policy_url = url; });
        shop.hud.garage_button->click();
        shop.tap("button_settings");
        shop.tap("button_privacy_policy");
        // The whole list is compared, so one press must open the address once and not twice.
        EXPECT_EQ(shop.h.device().opened, url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url});
    }
}

}  // namespace
}  // namespace talmesa
