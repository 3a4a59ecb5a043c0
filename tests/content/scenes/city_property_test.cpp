// The hint panel, the homes and the realtor as the city scene builds them:
// where their panels and buttons sit on the screen, and the walk from a new
// game to an owned home with the scene's own buttons and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/economy/world_label.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/house_sale.hpp"
#include "game/economy/houses_sentence_buy.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// By name, shown or not.
GameObject* any_named(Scene& s, std::string_view name) {
    // Objects waiting to be destroyed are passed over, so null also means "already on its way
    // out". The checks that the realtor and the sold home have left rest on this.
    for (const auto& o : s.objects())
        if (o->name() == name && !o->destroy_pending()) return o.get();
    return nullptr;
}
// For names that several objects share, such as the sellers' dialogs and buy buttons. Unlike
// any_named it keeps objects that are pending destruction, so a caller that must not touch those
// has to filter them itself.
std::vector<GameObject*> all_named(Scene& s, std::string_view name) {
    std::vector<GameObject*> out;
    for (const auto& o : s.objects())
        if (o->name() == name) out.push_back(o.get());
    return out;
}

// The comparisons are strict, so rectangles that only touch do not count as overlapping: one
// ending at x = 100 and another starting at x = 100 are clear of each other.
bool overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Compares rectangles computed for a given screen size, so one loaded scene serves all three
// sizes. Each panel is held against the side edges of the screen, against every control in
// kept_clear and last against the hint.
TEST(CityProperty, PanelsAndButtonsKeepClearOfTheControlsAndCountersAt16By9And19Point5By9) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    Scene& s = h.scene();
    UiSystem& ui = s.system<UiSystem>();
    // What the player's thumbs and eyes need, on foot and driving.
    const char* kept_clear[] = {"walk_stick",  "jump_button",     "crouch_button",  "Money",           "GoldParts",
                                "Minimap",     "Location",        "button_garage",  "button_find_car", "steering",
                                "pedal_brake", "pedal_gas",       "pedal_handbrake", "pedal_shift",    "button_get_out",
                                "button_horn", "button_camera",   "button_get_in",  "button_open_car_elements"};
    // The hint goes in first and must stay there: the last loop of this test takes ours[0] as the
    // hint and everything after it as speakers' panels and buttons.
    std::vector<GameObject*> ours{any_named(s, "prompt_window")};
    for (const char* name : {"UI_dealer_dialog", "button_buy_house"})
        for (GameObject* o : all_named(s, name)) ours.push_back(o);
    for (const char* name : {"UI_realtor_dialog", "button_realtor_answer"}) ours.push_back(any_named(s, name));
    // One hint and two realtor objects leave six for the sellers' dialogs and buy buttons
    // together. A lookup that found too few of those would otherwise pass unnoticed, as all_named
    // just returns a shorter list.
    ASSERT_EQ(ours.size(), 9u);
    for (const glm::ivec2 screen : {glm::ivec2(1920, 1080), glm::ivec2(2340, 1080), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        for (GameObject* mine : ours) {
            ASSERT_NE(mine, nullptr);
            const auto r = ui.screen_rect(*mine, screen);
            ASSERT_TRUE(r.has_value()) << mine->name();
            EXPECT_GE(r->min.x, 0.0f) << mine->name();
            EXPECT_LE(r->max.x, static_cast<float>(screen.x)) << mine->name();
            for (const char* name : kept_clear) {
                GameObject* other = any_named(s, name);
                ASSERT_NE(other, nullptr) << name;
                const auto o = ui.screen_rect(*other, screen);
                ASSERT_TRUE(o.has_value()) << name;
                EXPECT_FALSE(overlaps(*r, *o)) << mine->name() << " covers " << name;
            }
        }
        // The hint and a speaker's line come up together at a purchase.
        const auto hint = ui.screen_rect(*ours[0], screen);
        // Starts at 1 because ours[0] is the hint itself, and a rectangle always overlaps itself.
        for (std::size_t i = 1; i < ours.size(); ++i)
            EXPECT_FALSE(overlaps(*hint, *ui.screen_rect(*ours[i], screen))) << ours[i]->name();
    }
}

// Plays one purchase from start to finish in a single scene, so each step needs the one before it:
// the realtor's answer sets the flag that puts the homes on sale, the purchase starts the income,
// and only then are the departures checked.
TEST(CityProperty, ANewGameMeetsTheRealtorAndBuysTheApartmentWithTheScenesButtons) {
    Harness h;
    write(h.prefs(), keys::sexual_character, 1);
    h.prefs().set_string("playername_save", "Alex");
    h.prefs().set_float("language", 0.0f);
    // Exactly the apartment's price, so the purchase must leave 0 and the income counted later
    // starts from nothing. The saves are written before the load so that the scene starts up with
    // them.
    write(h.prefs(), keys::moneys_save, 7000);
    h.load_scene(scene_numbers::city);
    h.step_seconds(0.5);
    Scene& s = h.scene();
    for (const char* home : {"house_sale_01", "house_sale_02", "house_sale_03"}) {
        ASSERT_NE(any_named(s, home), nullptr) << home;
        EXPECT_FALSE(any_named(s, home)->active()) << home << " is hidden until the realtor speaks";
    }
    GameObject& player = *s.find_with_tag("Player");
    GameObject& realtor = h.get("Realtor");
    // Puts the player the given distance along the object's forward direction, so 0 means right on
    // the object. The second of stepping afterwards gives the scene time to notice the player and
    // bring up its panel.
    auto stand_in_front_of = [&](GameObject& o, float metres) {
        const glm::vec3 at = o.transform().position() + o.transform().forward() * metres;
        player.transform().set_position(at + glm::vec3(0.0f, 0.1f, 0.0f));
        h.step_seconds(1.0);
    };
    stand_in_front_of(realtor, 1.6f);
    GameObject& answer = h.get("button_realtor_answer");
    EXPECT_EQ(answer.child("text")->get_component<UiText>()->text, "Got it");
    EXPECT_TRUE(h.get("UI_realtor_dialog").active());
    answer.get_component<Button>()->click();
    h.step();
    EXPECT_TRUE(is_set(h.prefs(), keys::sentence_buy_house_save));
    h.step_seconds(1.0);
    GameObject& hint = h.get("prompt_window");
    EXPECT_EQ(hint.find_descendant("prompt_name")->get_component<UiText>()->text, "Houses for sale");

    GameObject& apartment = h.get("house_sale_02");
    stand_in_front_of(apartment, 0.0f);
    GameObject* buy = nullptr;
    // The buy buttons share one name, so the home being visited is recognised by its button being
    // the active one.
    for (GameObject* b : all_named(s, "button_buy_house"))
        if (b->active()) buy = b;
    ASSERT_NE(buy, nullptr) << "the apartment's button is up";
    EXPECT_EQ(buy->child("text")->get_component<UiText>()->text, "Buy for 7,000");
    buy->get_component<Button>()->click();
    h.step();
    EXPECT_EQ(Garage_controller::moneys, 0);
    EXPECT_TRUE(is_set(h.prefs(), keys::purchased_house2_save));
    EXPECT_TRUE(h.get("purchased_house2").active());
    h.step_seconds(1.0);
    EXPECT_EQ(hint.find_descendant("prompt_content")->get_component<UiText>()->text,
              "The apartment is yours. It brings you 60 money every minute you are in the game.");
    h.step_seconds(10.0);
    // The hint promises 60 a minute, which is 1 a second. Since the click the scene has run 1
    // second and then 10 more, so the balance goes from 0 to 11. Changing either wait above
    // changes this number.
    EXPECT_EQ(Garage_controller::moneys, 11);

    // The realtor leaves once the camera is far from him; the sold home too.
    player.transform().set_position({1200.0f, 20.3f, 1100.0f});
    // The sold home and the realtor need both the distance and some time to go. house_sale_01 is
    // the counterpart: it is just as abandoned by the player but unsold, so it has to remain.
    h.step_seconds(6.0);
    EXPECT_EQ(any_named(s, "Realtor"), nullptr);
    EXPECT_EQ(any_named(s, "house_sale_02"), nullptr);
    EXPECT_NE(any_named(s, "house_sale_01"), nullptr);
}

// Short of the price, the button that says so opens the garage on its shop,
// where an advert earns money; back in the city the home is still for sale.
TEST(CityProperty, NotEnoughMoneyAtAHomeOpensTheGaragesShop) {
    Harness h;
    write(h.prefs(), keys::sexual_character, 1);
    h.prefs().set_string("playername_save", "Alex");
    h.prefs().set_float("language", 0.0f);
    // Stands in for the talk with the realtor: with this flag already saved the homes are on sale
    // from the start, and the test can go straight to the door.
    set_flag(h.prefs(), keys::sentence_buy_house_save);
    // One short of the 7,000 price, the closest balance that must still be refused.
    write(h.prefs(), keys::moneys_save, 6999);
    h.load_scene(scene_numbers::city);
    h.step_seconds(0.5);
    Scene& s = h.scene();
    GameObject& player = *s.find_with_tag("Player");
    GameObject& apartment = h.get("house_sale_02");
    player.transform().set_position(apartment.transform().position() + glm::vec3(0.0f, 0.1f, 0.0f));
    h.step_seconds(1.0);
    GameObject* buy = nullptr;
    for (GameObject* b : all_named(s, "button_buy_house"))
        if (b->active()) buy = b;
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->child("text")->get_component<UiText>()->text, "Not enough money");
    const Garage_controller& garage = *h.get("Garage_controller").get_component<Garage_controller>();
    ASSERT_TRUE(garage.ui_shoppanel);
    // The shop has to be closed beforehand, otherwise finding it open after the click would prove
    // nothing about the button.
    EXPECT_FALSE(garage.ui_shoppanel->active());
    buy->get_component<Button>()->click();
    h.step_seconds(0.5);
    EXPECT_TRUE(garage.ui_garage->active());
    EXPECT_TRUE(garage.ui_shoppanel->active()) << "the shop is what is open";
    EXPECT_FALSE(garage.ui_game->active());
    // The refused purchase must leave both the balance and the saved ownership as they were.
    EXPECT_EQ(Garage_controller::moneys, 6999);
    EXPECT_FALSE(is_set(h.prefs(), keys::purchased_house2_save));

    // There are two levels to leave, in this order: the shop back to the garage, then the garage
    // back to the city.
    h.get("button_shop_back").get_component<Button>()->click();
    h.step();
    h.get("button_back_to_game").get_component<Button>()->click();
    h.step_seconds(1.0);
    EXPECT_TRUE(garage.ui_game->active());
    // The same button object as before the garage trip, not a new lookup: the home is unsold, so
    // its button is hidden and shown again rather than replaced.
    EXPECT_TRUE(buy->active()) << "standing at the door, the button is back";
}

// The realtor's and the sellers' panels are as tall as their lines: the
// goodbye after a purchase once sat in a panel made for the long offers.
TEST(CityProperty, TheSpeakersPanelsHoldTheirLinesWithNoEmptyBandBelow) {
    // Every pairing of language and screen gets a harness of its own, six in all, because each run
    // buys the apartment and so uses up the greeting and the offer it measures.
    for (const char* language : {"en", "ru"}) {
        for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960}}) {
            SCOPED_TRACE(::testing::Message() << language << ", " << screen.x << "x" << screen.y);
            Harness h;
            h.engine().input().set_screen_size(screen);
            write(h.prefs(), keys::sexual_character, 2);
            h.prefs().set_string("playername_save", "Alexandra");
            // The language is saved as a float: 0 for English, 1 for Russian.
            h.prefs().set_float("language", std::string(language) == "ru" ? 1.0f : 0.0f);
            write(h.prefs(), keys::moneys_save, 7000);
            h.load_scene(scene_numbers::city);
            h.step_seconds(0.5);
            Scene& s = h.scene();
            GameObject& player = *s.find_with_tag("Player");
            auto stand_in_front_of = [&](GameObject& o, float metres) {
                player.transform().set_position(o.transform().position() + o.transform().forward() * metres +
                                                glm::vec3(0.0f, 0.1f, 0.0f));
                h.step_seconds(1.0);
            };
            // Each shown speaker's panel: its line fits, and under the last
            // line there is less than a line's height to spare.
            auto expect_snug = [&](const char* moment, const char* panel_name) {
                SCOPED_TRACE(moment);
                UiDrawList list;
                // The list itself is never read. It is built so that the texts are laid out for
                // this screen before their cached layouts are looked at below.
                s.system<UiSystem>().build_draw_list(list, screen);
                int shown = 0;
                for (GameObject* panel : all_named(s, panel_name)) {
                    if (!panel->active()) continue;
                    ++shown;
                    const GameObject& line = *panel->child("line");
                    const UiText& text = *line.get_component<UiText>();
                    ASSERT_TRUE(text.has_layout());
                    const TextLayout& laid = text.cached_layout().layout;
                    EXPECT_TRUE(laid.fits) << text.text;
                    const float box = s.system<UiSystem>().screen_rect(line, screen)->height();
                    // The average height of a line, taken from the laid-out block. A block 60 px
                    // tall in 3 lines gives 20 px, so its box must be less than 80 px tall: at 80
                    // another whole line would fit underneath.
                    const float line_height = laid.block.height() / static_cast<float>(laid.line_count());
                    EXPECT_LT(box - laid.block.height(), line_height)
                        << "\"" << text.text << "\" in " << laid.line_count() << " lines of " << line_height
                        << " px, in a box " << box << " px tall";
                }
                // Several sellers share the panel name, so exactly one may be up. This also
                // catches none being up, when the loop above would have checked nothing.
                EXPECT_EQ(shown, 1) << panel_name;
            };
            stand_in_front_of(h.get("Realtor"), 1.6f);
            expect_snug("the realtor's greeting", "UI_realtor_dialog");
            h.get("button_realtor_answer").get_component<Button>()->click();
            h.step_seconds(1.0);
            GameObject& apartment = h.get("house_sale_02");
            stand_in_front_of(apartment, 0.0f);
            expect_snug("the seller's offer", "UI_dealer_dialog");
            for (GameObject* b : all_named(s, "button_buy_house"))
                if (b->active()) b->get_component<Button>()->click();
            h.step_seconds(1.0);
            // Fatal on purpose: without a completed purchase the panel would still hold the offer,
            // and the goodbye would never be measured.
            ASSERT_TRUE(is_set(h.prefs(), keys::purchased_house2_save));
            expect_snug("the seller's goodbye", "UI_dealer_dialog");
        }
    }
}

// The speakers' panels (the realtor, the sellers, the rating terminal's host) come up
// only with words in them: no empty panel with just its icon, with or without a
// character chosen, in the first seconds or standing right in front of them.
TEST(CityProperty, NoSpeakersPanelComesUpWithoutWords) {
    for (const int character : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "character " << character);
        Harness h;
        // For character 0 the key is left unwritten, which is the state of a save where no choice
        // has been made yet.
        if (character != 0) write(h.prefs(), keys::sexual_character, character);
        h.load_scene(scene_numbers::city);
        Scene& s = h.scene();
        auto expect_no_empty_panel = [&](const char* when) {
            for (const char* name : {"UI_realtor_dialog", "UI_dealer_dialog", "dialog"})
                for (GameObject* panel : all_named(s, name)) {
                    if (!panel->active()) continue;
                    const UiText* line = panel->get_component_in_children<UiText>();
                    ASSERT_NE(line, nullptr) << name;
                    EXPECT_FALSE(line->text.empty()) << name << " is up with no words " << when;
                }
        };
        // Looks after every single step instead of once at the end, since an empty panel might be
        // up for just a frame before its words arrive.
        for (int frame = 0; frame < 300; ++frame) {
            h.step();
            expect_no_empty_panel("in the first seconds");
        }
        GameObject& player = *s.find_with_tag("Player");
        for (const char* speaker : {"Realtor", "house_sale_01", "Rating_terminal"}) {
            GameObject* o = any_named(s, speaker);
            // A speaker absent from the scene is skipped, so this test does not demand that all
            // three exist.
            if (!o) continue;
            const glm::vec3 at = o->transform().position() + o->transform().forward() * 3.0f;
            player.transform().set_position(at + glm::vec3(0.0f, 0.1f, 0.0f));
            h.step_seconds(1.5);
            expect_no_empty_panel(speaker);
        }
    }
}

// The owner's plate is drawn under the rest of the screen: where it would
// slip under a panel (here a seller's line, up beside the middle of the
// screen, where the plate comes when its door is looked at straight on) it
// hides rather than showing cut off, and comes back once the panel is down.
TEST(CityProperty, TheOwnersPlateHidesRatherThanShowUnderAPanel) {
    Harness h;
    h.prefs().set_string("playername_save", "Alex");
    h.prefs().set_float("language", 0.0f);
    set_flag(h.prefs(), keys::sentence_buy_house_save);
    // The home is owned from the moment the scene loads, so its plate is there without playing
    // through a purchase.
    set_flag(h.prefs(), keys::purchased_house2_save);
    h.load_scene(scene_numbers::city);
    h.engine().input().set_screen_size({1920, 1080});
    h.step_seconds(1.0);
    Scene& s = h.scene();
    GameObject* anchor = h.get("purchased_house2").find_descendant("plate_anchor");
    ASSERT_NE(anchor, nullptr);
    // A camera of our own, 4 m in front of the plate and looking at it.
    GameObject& eye = s.create_object("plate_test_camera");
    Camera& camera = eye.add_component<Camera>();
    const glm::vec3 at = anchor->transform().position();
    // Position first, then look_at, because the direction is worked out from where the camera
    // stands. The anchor's forward side is the one the plate is read from.
    eye.transform().set_position(at + anchor->transform().forward() * 4.0f);
    eye.transform().look_at(at);
    WorldLabel& label = *anchor->get_component<WorldLabel>();
    // The label now follows this fixed camera instead of the game's own, so the plate's place on
    // the screen no longer depends on where the player is.
    label.camera = &camera;
    GameObject& plate = *label.label;
    h.step();
    // The plate must be seen showing first. Only then can its absence further down be put down to
    // the panel.
    ASSERT_TRUE(plate.active()) << "nothing is up: the plate shows";
    EXPECT_EQ(plate.find_descendant("text")->get_component<UiText>()->text, "Apartment No.57 Owner: Alex");

    GameObject* panel = nullptr;
    // Purchased homes can lose their seller, so a panel that is about to be destroyed is not used.
    for (GameObject* p : all_named(s, "UI_dealer_dialog"))
        if (!p->destroy_pending()) panel = p;
    ASSERT_NE(panel, nullptr);
    // The panel is raised by hand, with no seller speaking, so it is given words of its own before
    // it is shown.
    panel->get_component_in_children<UiText>()->text = "I'm glad to see you Alex!";
    panel->set_active(true);
    h.step();
    ASSERT_TRUE(panel->active());
    UiSystem& ui = s.system<UiSystem>();
    const auto p = ui.screen_rect(*panel);
    const auto l = ui.screen_rect(plate);
    ASSERT_TRUE(p && l);
    // Comes before the check that the plate is hidden: if the two places did not overlap, a hidden
    // plate would say nothing about the rule. The plate's rectangle is still available while it is
    // inactive.
    ASSERT_TRUE(overlaps(*p, *l)) << "the plate's place is under the panel";
    EXPECT_FALSE(plate.active()) << "the plate shows under the seller's line";

    panel->set_active(false);
    h.step();
    EXPECT_TRUE(plate.active()) << "the panel is down: the plate is back";
}

// Run 0 is a first start, run 1 a later one. Each has a new harness, so the saved flag does not
// carry over and run 1 has to set it itself.
TEST(CityProperty, TheStartHintComesUpAtTheStartOfANewGameOnlyOnce) {
    for (int run = 0; run < 2; ++run) {
        Harness h;
        if (run == 1) set_flag(h.prefs(), keys::startPrompt_save);
        h.load_scene(scene_numbers::city);
        h.step_seconds(1.5);
        GameObject* hint = any_named(h.scene(), "prompt_window");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->active(), run == 0) << "run " << run;
        if (run == 0) {
            EXPECT_EQ(hint->find_descendant("prompt_name")->get_component<UiText>()->text, "Welcome to the city!");
        }
        // In run 0 the game must have written this flag when it showed the hint. In run 1 it only
        // has to survive.
        EXPECT_TRUE(is_set(h.prefs(), keys::startPrompt_save));
    }
}

// Raises each hint by number in one scene per language. The same window is reused throughout, so
// every check has to tell a new text from the previous one left standing.
TEST(CityProperty, EveryHintRaisedInTheCityComesUpWithItsOwnTextInBothLanguages) {
    struct Case {
        int number;
        const char* en_title;
        const char* ru_title;
    };
    const Case cases[] = {
        {0, "Welcome to the city!", "Добро пожаловать в город!"},
        {1, "Your car", "Твоя машина"},
        {2, "Houses for sale", "Дома на продажу"},
        {3, "A home of your own!", "Свой дом!"},
        {4, "A home of your own!", "Свой дом!"},
        {5, "A home of your own!", "Свой дом!"},
        {6, "Where is your car?", "Где твоя машина?"},
        {7, "No stopping here", "Здесь не остановиться"},
    };
    for (const float language : {0.0f, 1.0f}) {
        Harness h;
        h.prefs().set_float("language", language);
        // Marks the start hint as already seen, so that it does not come up by itself and get
        // mixed with the hints raised below.
        set_flag(h.prefs(), keys::startPrompt_save);
        h.load_scene(scene_numbers::city);
        h.step();
        GameObject* window = any_named(h.scene(), "prompt_window");
        ASSERT_NE(window, nullptr);
        std::string last_body;
        for (const Case& c : cases) {
            // These three values are shared by the whole game rather than held by the window: the
            // number picks the hint and the two flags ask for it. The window picks them up during
            // the steps that follow.
            UIGame_promt::prompt_nomber = c.number;
            UIGame_promt::prompt_active = true;
            UIGame_promt::prompt_stopactive = true;
            h.step_seconds(1.05);
            ASSERT_TRUE(window->active()) << c.number;
            EXPECT_EQ(window->find_descendant("prompt_name")->get_component<UiText>()->text,
                      language == 1.0f ? c.ru_title : c.en_title)
                << c.number;
            const std::string body = window->find_descendant("prompt_content")->get_component<UiText>()->text;
            EXPECT_FALSE(body.empty()) << c.number;
            // Compared with the body just before it. Hints 3, 4 and 5 have the same title, so for
            // them only the body shows that the window really moved on to the next one.
            EXPECT_NE(body, last_body) << c.number << " has a body of its own";
            EXPECT_EQ(body.find("prompts."), std::string::npos) << "an id, not a text: " << body;
            last_body = body;
        }
    }
}

}  // namespace
}  // namespace talmesa
