// The main menu with keys and a pad alone: every screen's buttons are
// reached by the arrows, Enter presses exactly the lit one, and a new game
// goes from the first menu to the city without a pointer, with the
// suggested name or one typed on the on-screen keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "content/scenes/scenes.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/on_screen_keyboard.hpp"
#include "engine/ui/text_field.hpp"
#include "game/menu/Start_game.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/support/focus_walk.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::name_of;
using testing::names_of;
using testing::press;

// Plays the menu by direct calls, keys and pad presses, then reads back the lit widget, the
// clicks, the stored preferences and the scene reached. KeyMenu loads the scene and hooks a
// counter to its buttons; screens() lists each screen with the way to open it and the names
// navigation must reach, and the first two tests run over that table. The later tests walk whole
// routes, type names or measure rectangles. This name marks the one object of the city scene
// registered here, so finding it means the city is loaded.
constexpr const char* kCityStandIn = "city_stand_in";

// A loaded menu whose buttons count their own clicks. An entry in clicks appears only when its
// button fires, so clicks.size() is the number of different buttons pressed. The handlers capture
// this, so a KeyMenu has to stay where it was built.
struct KeyMenu {
    Harness h;
    Start_game* menu = nullptr;
    std::map<const Button*, int> clicks;

    explicit KeyMenu(bool saved) {
        // The save mark goes in before the scene loads, so the menu starts as it would with a game
        // saved.
        if (saved) set_flag(h.prefs(), keys::continue_save);
        h.load_scene(scene_numbers::menu);
        h.engine().register_scene(scene_numbers::city, [](Scene& s) { s.create_object(kCityStandIn); });
        for (const auto& o : h.scene().objects())
            if (Button* b = o->get_component<Button>()) b->on_click.add([this, b] { ++clicks[b]; });
        h.step(2);
        menu = h.scene().find_component<Start_game>();
    }
    UiSystem& ui() { return h.scene().system<UiSystem>(); }
    bool in_city() { return h.find(kCityStandIn) != nullptr; }
    std::string focus() { return name_of(ui().nav_focus()); }
};

// One row of the table: open brings a freshly built KeyMenu to the screen, and reach holds the
// names the focus may land on there. It is a set, so the order in which a walk meets them is not
// compared.
struct Screen {
    const char* name;
    bool saved;
    std::function<void(KeyMenu&)> open;
    std::set<std::string> reach;
};

// The rows call the menu's methods directly to get to a screen, so the navigation being tested
// plays no part in the set-up. Without a save, button_continue is not in the first row: the arrows
// must pass over it.
std::vector<Screen> screens() {
    return {
        {"first menu, nothing saved", false, [](KeyMenu&) {},
         {"button_newgame", "button_othergames", "button_next_advice"}},
        {"first menu with a save", true, [](KeyMenu&) {},
         {"button_continue", "button_newgame", "button_othergames", "button_next_advice"}},
        {"wipe the save?", true, [](KeyMenu& m) { m.menu->ButtonNewGameAsk(); },
         {"button_newgame_yes", "button_newgame_no"}},
        {"character choice", false, [](KeyMenu& m) { m.menu->ButtonNewGame(); },
         {"button_choose_man", "button_choose_woman", "button_back_to_menu"}},
        {"name", false,
         [](KeyMenu& m) {
             m.menu->ButtonNewGame();
             // The choice screen gets a frame of its own before a character is chosen; 2 is the
             // woman, whose suggested name is Jane.
             m.h.step();
             m.menu->ButtonChoose(2);
         },
         {"name_field", "button_name_select"}},
    };
}

// Five screens by two devices make ten walks, each on a new KeyMenu so that no focus carries over
// from the last.
TEST(MenuFocus, TheArrowsReachEveryButtonOfEveryScreen) {
    for (const bool pad : {false, true}) {
        for (const Screen& screen : screens()) {
            SCOPED_TRACE(std::string(screen.name) + (pad ? ", D-pad" : ", arrows"));
            KeyMenu m(screen.saved);
            screen.open(m);
            m.h.step(2);
            // The candidates are compared before the walk, so a failure tells a widget that is not
            // offered at all from one that is offered but lies where no arrow leads.
            EXPECT_EQ(names_of(m.ui().nav_candidates()), screen.reach) << "no more and no less than a tap reaches";
            EXPECT_EQ(testing::walk_by_arrows(m.h, pad), screen.reach);
        }
    }
}

// Sets the focus by hand instead of walking to it, so this test judges Enter alone. The reach sets
// name 14 widgets in all; name_field is passed over, which leaves 13 buttons.
TEST(MenuFocus, EnterPressesTheLitButtonAndNoOther) {
    for (const Screen& screen : screens()) {
        for (const std::string& name : screen.reach) {
            SCOPED_TRACE(std::string(screen.name) + ": " + name);
            KeyMenu m(screen.saved);
            screen.open(m);
            m.h.step(2);
            UiWidget* target = nullptr;
            for (UiWidget* w : m.ui().nav_candidates())
                if (w->game_object().name() == name) target = w;
            // Has to come before the cast: dynamic_cast of a null pointer gives null, so a name
            // not found would be passed over as if it were the field.
            ASSERT_NE(target, nullptr);
            if (!dynamic_cast<Button*>(target)) continue;  // the field: below
            m.ui().set_nav_focus(target);
            m.clicks.clear();
            press(m.h, Key::enter);
            // One entry shows that no other button fired; the count of 1 below shows that this one
            // did not fire twice.
            ASSERT_EQ(m.clicks.size(), 1u);
            EXPECT_EQ(m.clicks.begin()->first, target);
            EXPECT_EQ(m.clicks.begin()->second, 1);
        }
    }
}

// The ring goes round the lit card, just outside it: the character's name
// sits inside the card, so the ring never runs through it.
TEST(MenuFocus, TheRingRoundACharacterCardLeavesItsNameWhole) {
    for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960}}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        // A bare Harness, because KeyMenu loads the scene in its constructor and here the screen
        // size is set before the load.
        Harness h;
        h.engine().input().set_screen_size(screen);
        h.load_scene(scene_numbers::menu);
        h.step(2);
        h.scene().find_component<Start_game>()->ButtonNewGame();
        h.step(2);
        for (const char* card : {"button_choose_man", "button_choose_woman"}) {
            GameObject& button = h.get(card);
            const UiSystem& ui = h.scene().system<UiSystem>();
            const UiRect c = ui.screen_rect(button).value_or(UiRect{});
            const UiRect tag = ui.screen_rect(*button.child("name_tag")).value_or(UiRect{});
            // A tag of no width could lie inside the card and still show nothing, so the width is
            // checked apart from the bounds.
            EXPECT_GT(tag.max.x, tag.min.x) << card;
            EXPECT_TRUE(tag.min.x >= c.min.x && tag.max.x <= c.max.x && tag.min.y >= c.min.y && tag.max.y <= c.max.y)
                << card << ": the name stands out of its card";
        }
    }
}

// Refuses first, then goes the whole way: Esc backs out of the question with the save kept, and
// the second time left leads to yes, right to the woman, and Enter takes her and her name.
TEST(MenuFocus, KeysAloneTakeANewGameToTheCityWithTheSuggestedName) {
    KeyMenu m(true);
    // Nothing is lit yet, so the first press only lights a button and the second one moves.
    press(m.h, Key::down);
    EXPECT_EQ(m.focus(), "button_continue") << "with a save, keys start on continue";
    press(m.h, Key::down);
    ASSERT_EQ(m.focus(), "button_newgame");
    press(m.h, Key::enter);
    m.h.step();
    EXPECT_EQ(m.focus(), "button_newgame_no") << "a slip must not wipe the save";
    press(m.h, Key::escape);
    m.h.step();
    EXPECT_FALSE(m.menu->UI_confirm_new_game->active()) << "Esc answers no";
    EXPECT_TRUE(is_set(m.h.prefs(), keys::continue_save));
    // Puts the focus back by hand, so the rest does not depend on where Esc leaves it.
    m.ui().set_nav_focus(m.h.get("button_newgame").get_component<Button>());
    press(m.h, Key::enter);
    m.h.step();
    press(m.h, Key::left);
    ASSERT_EQ(m.focus(), "button_newgame_yes");
    press(m.h, Key::enter);
    m.h.step(2);
    EXPECT_TRUE(m.menu->choose_menu);
    ASSERT_EQ(m.focus(), "button_choose_man") << "the new screen's first choice is lit at once";
    press(m.h, Key::right);
    EXPECT_EQ(m.focus(), "button_choose_woman");
    press(m.h, Key::enter);
    m.h.step(2);
    ASSERT_EQ(m.focus(), "button_name_select") << "the suggested name is one press from accepted";
    press(m.h, Key::enter);
    m.h.step();
    EXPECT_TRUE(m.in_city());
    EXPECT_EQ(read(m.h.prefs(), keys::playername_save), "Jane");
}

// The on-screen keyboard stands whole on the screen, every key on it, from a
// wide phone to a 4:3 tablet (there its sides ran off the screen).
TEST(MenuFocus, TheOnScreenKeyboardFitsEveryScreen) {
    for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960},
                                    glm::ivec2{2048, 1536}, glm::ivec2{1920, 1200}}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        KeyMenu m(false);
        // KeyMenu has already loaded the scene, so the size changes under a running menu and the
        // layout must follow.
        m.h.engine().input().set_screen_size(screen);
        m.menu->ButtonNewGame();
        m.h.step();
        m.menu->ButtonChoose(2);
        m.h.step(2);
        m.ui().set_nav_focus(m.menu->name_field.get());
        press(m.h, PadButton::a);
        OnScreenKeyboard* k = m.ui().keyboard();
        ASSERT_TRUE(k && k->is_open());
        m.h.step();
        const auto inside = [&](const GameObject& o) {
            // Edges on the border count as inside, but a rectangle of no width fails.
            const UiRect r = m.ui().screen_rect(o, screen).value_or(UiRect{});
            return r.max.x > r.min.x && r.min.x >= 0.0f && r.min.y >= 0.0f && r.max.x <= static_cast<float>(screen.x) &&
                   r.max.y <= static_cast<float>(screen.y);
        };
        EXPECT_TRUE(inside(*k->game_object().child("keyboard_panel")));
        for (const auto& row : k->letter_keys())
            for (const auto& key : row) EXPECT_TRUE(key && inside(key->game_object())) << key->game_object().name();
    }
}

TEST(MenuFocus, APadTypesANameOnTheOnScreenKeyboard) {
    KeyMenu m(false);
    m.menu->ButtonNewGame();
    m.h.step();
    // ButtonNewGame was called directly, so nothing is lit until this press; it lights the man's
    // card rather than moving past it.
    press(m.h, PadButton::dpad_down);
    ASSERT_EQ(m.focus(), "button_choose_man");
    press(m.h, PadButton::a);
    m.h.step(2);
    ASSERT_EQ(m.focus(), "button_name_select");
    press(m.h, PadButton::dpad_up);
    ASSERT_EQ(m.focus(), "name_field");
    press(m.h, PadButton::a);
    OnScreenKeyboard* k = m.ui().keyboard();
    ASSERT_TRUE(k && k->is_open());
    // Clear the suggestion, then spell "Ann" with the keys: A is the second row's first.
    for (int i = 0; i < 3; ++i) k->erase();
    const auto key_at = [&](std::size_t row, std::size_t col) { return k->letter_keys()[row][col].get(); };
    // Types through the lit key, as a player would, instead of writing to the field. Rows and
    // columns count from 0, so (2, 5) is the third row's sixth key.
    auto type = [&](std::size_t row, std::size_t col) {
        m.ui().set_nav_focus(key_at(row, col));
        press(m.h, PadButton::a);
    };
    type(1, 0);
    type(2, 5);  // n
    type(2, 5);
    // The A comes out as a capital and both n's small with no shift pressed, and nothing of the
    // suggestion is left in front.
    EXPECT_EQ(m.menu->name_field->text(), "Ann");
    press(m.h, PadButton::b);
    EXPECT_FALSE(k->is_open());
    m.h.step();
    EXPECT_EQ(m.focus(), "name_field");
    press(m.h, PadButton::dpad_down);
    press(m.h, PadButton::a);
    m.h.step();
    EXPECT_TRUE(m.in_city());
    EXPECT_EQ(read(m.h.prefs(), keys::playername_save), "Ann");
}

// On the name panel a real keyboard types into the name field without a click
// on it first: a letter or Backspace takes the focus and goes in (over the
// suggestion, which is selected, as in any text box). The panel only listens:
// it asks for no text input, which on a phone would bring up its keyboard.
TEST(MenuFocus, TypingOnTheNamePanelGoesIntoTheNameField) {
    // text and backspace arrive in one frame; name and focused are the outcome. The last row stays
    // on the character choice, where no name has been suggested yet, so its field is empty rather
    // than Jane.
    struct Case {
        const char* how;
        bool name_panel;  // or the character choice before it
        const char* text;
        bool backspace;
        const char* name;  // in the field afterwards
        bool focused;
    };
    const Case cases[] = {
        {"a name typed", true, "Bob", false, "Bob", true},
        {"Cyrillic", true, "Ян", false, "Ян", true},
        {"Backspace clears the suggestion", true, "", true, "", true},
        {"a lone space starts no name", true, " ", false, "Jane", false},
        {"typed before the panel is up", false, "Bob", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        KeyMenu m(false);
        m.menu->ButtonNewGame();
        m.h.step();
        if (c.name_panel) m.menu->ButtonChoose(2);
        m.h.step(2);
        Input& input = m.h.engine().input();
        ASSERT_EQ(m.ui().focused(), nullptr);
        EXPECT_FALSE(input.text_input_wanted()) << "nothing asks for a phone's keyboard";
        EXPECT_EQ(input.keyboard_typing_wanted(), c.name_panel) << "a real keyboard is listened to on the panel alone";
        input.add_text(c.text);
        // Backspace is down for one stepped frame and up for the next, a single stroke.
        if (c.backspace) input.set_key(Key::backspace, true);
        m.h.step();
        input.set_key(Key::backspace, false);
        m.h.step();
        EXPECT_EQ(m.menu->name_field->text(), c.name);
        EXPECT_EQ(m.ui().focused() == m.menu->name_field.get(), c.focused);
        // Text input follows the focus: wanted in the three rows where typing took the field, not
        // in the other two.
        EXPECT_EQ(input.text_input_wanted(), c.focused);
    }
    // Typed, then Enter ends the edit and Enter again takes the name to the city.
    KeyMenu m(false);
    m.menu->ButtonNewGame();
    m.h.step();
    m.menu->ButtonChoose(1);
    m.h.step(2);
    m.h.engine().input().add_text("Leo");
    m.h.step();
    press(m.h, Key::enter);
    EXPECT_EQ(m.ui().focused(), nullptr);
    EXPECT_FALSE(m.in_city()) << "the Enter that ends the edit starts nothing";
    press(m.h, Key::enter);
    m.h.step();
    EXPECT_TRUE(m.in_city());
    EXPECT_EQ(read(m.h.prefs(), keys::playername_save), "Leo");
}

}  // namespace
}  // namespace talmesa
