// Focus navigation: the arrows, the D-pad and the stick move a highlight
// between the buttons a tap could reach, Enter or A presses through the same
// events as a tap, Esc or B presses the screen's back button, and the keys a
// menu uses are not the game's while it is up.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/on_screen_keyboard.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_draw_list.hpp"
#include "engine/ui/ui_image.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/focus_walk.hpp"

namespace talmesa {
namespace {

using testing::name_of;
using testing::press;
using ui_test::UiScene;

// What the game's behaviours read of the keys in the middle of a frame.
struct KeyProbe : Component {
    bool up = false, escape_down = false, g_down = false, f_down = false, y_down = false;
    float stick_y = 0.0f;
    void update() override {
        up = input().key(Key::up);
        f_down = input().key_down(Key::f);
        y_down = input().pad_button_down(PadButton::y);
        escape_down = input().key_down(Key::escape);
        g_down = input().key_down(Key::g);
        stick_y = input().pad_axis(PadAxis::left_y);
    }
};

struct Counts {
    int press = 0, release = 0, click = 0;
};

// A 3x2 grid of buttons (a1 b1 c1 / a2 b2 c2) and, lower, a slider.
struct Grid : UiScene {
    std::map<std::string, Counts> counts;
    Slider* slider = nullptr;
    KeyProbe* probe = nullptr;

    explicit Grid(bool navigable = true, bool while_walking = false) {
        load([&](Scene& s, GameObject& canvas) {
            canvas.get_component<Canvas>()->navigable = navigable;
            canvas.get_component<Canvas>()->navigable_while_walking = while_walking;
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) {
                    const std::string name = std::string(1, static_cast<char>('a' + col)) + std::to_string(row + 1);
                    Button& b = make_button(s, name, canvas, name);
                    b.game_object().get_component<RectTransform>()->place(
                        anchors::center, {(col - 1) * 500.0f, 200.0f - row * 200.0f}, {300, 120});
                    Counts& c = counts[name];
                    b.on_press.add([&c] { ++c.press; });
                    b.on_release.add([&c] { ++c.release; });
                    b.on_click.add([&c] { ++c.click; });
                }
            probe = &s.create_object("probe").add_component<KeyProbe>();
            slider = &make_slider(s, "volume", canvas);
            slider->game_object().get_component<RectTransform>()->place(anchors::center, {0, -300}, {600, 60});
        });
    }
    Button& button(const char* name) { return *get(name).get_component<Button>(); }
    std::string focus() { return name_of(ui().nav_focus()); }
};

TEST(UiFocus, TheArrowsMoveToTheNearestButtonThatWay) {
    Grid g;
    EXPECT_EQ(g.ui().nav_candidates().size(), 7u) << "six buttons and the slider";
    EXPECT_FALSE(g.ui().nav_highlight_shown()) << "nothing is lit before a key is used";
    press(g.h, Key::down);
    EXPECT_EQ(g.focus(), "a1") << "the first press lights the first button, without moving";
    EXPECT_TRUE(g.ui().nav_highlight_shown());
    struct Step {
        Key key;
        const char* lands;
    };
    const Step walk[] = {{Key::right, "b1"}, {Key::right, "c1"}, {Key::right, "c1"},  // no wrap at the edge
                         {Key::down, "c2"},  {Key::left, "b2"},  {Key::down, "volume"},
                         {Key::up, "b2"},    {Key::up, "b1"},    {Key::up, "b1"}};
    for (const Step& s : walk) {
        press(g.h, s.key);
        EXPECT_EQ(g.focus(), s.lands) << key_name(s.key);
    }
    // The D-pad and the stick do the same.
    press(g.h, PadButton::dpad_left);
    EXPECT_EQ(g.focus(), "a1");
    Input& in = g.input();
    in.set_pad_axis(PadAxis::left_y, 0.9f);
    g.step(3);
    EXPECT_EQ(g.focus(), "a2") << "one push of the stick moves once, however long it is held";
    in.set_pad_axis(PadAxis::left_y, 0.0f);
    g.step();
    in.set_pad_axis(PadAxis::left_x, 0.8f);
    g.step();
    EXPECT_EQ(g.focus(), "b2");
    in.set_pad_axis(PadAxis::left_x, 0.0f);
    g.step();
    // Tab goes round in order.
    press(g.h, Key::tab);
    EXPECT_EQ(g.focus(), "c2");
    g.input().set_key(Key::left_shift, true);
    press(g.h, Key::tab);
    g.input().set_key(Key::left_shift, false);
    EXPECT_EQ(g.focus(), "b2");
}

TEST(UiFocus, EnterAndAPressLikeATap) {
    Grid g;
    press(g.h, Key::right);  // lights a1
    press(g.h, Key::right);
    ASSERT_EQ(g.focus(), "b1");
    Input& in = g.input();
    in.set_key(Key::enter, true);
    g.step();
    EXPECT_EQ(g.counts["b1"].press, 1);
    EXPECT_EQ(g.counts["b1"].click, 0) << "a click comes on the release, as with a finger";
    EXPECT_TRUE(g.button("b1").pressed_inside()) << "held, it shows pressed";
    g.step(5);
    in.set_key(Key::enter, false);
    g.step();
    EXPECT_EQ(g.counts["b1"].release, 1);
    EXPECT_EQ(g.counts["b1"].click, 1);
    press(g.h, PadButton::a);
    EXPECT_EQ(g.counts["b1"].click, 2);
    for (const auto& [name, c] : g.counts)
        if (name != "b1") {
            EXPECT_EQ(c.press + c.click, 0) << name;
        }

    // Hidden while held: released as a cancelled tap, no click.
    in.set_key(Key::enter, true);
    g.step();
    g.get("b1").set_active(false);
    g.step();
    in.set_key(Key::enter, false);
    g.step();
    EXPECT_EQ(g.counts["b1"].press, 3);
    EXPECT_EQ(g.counts["b1"].release, 3);
    EXPECT_EQ(g.counts["b1"].click, 2);
}

TEST(UiFocus, OnlyWhatATapCouldReach) {
    Grid g;
    // Covered by a shade: only the dialog on top is reachable.
    Scene& s = g.h.scene();
    GameObject& dialog = s.create_object("dialog_canvas");
    Canvas& top = dialog.add_component<Canvas>();
    top.sort_order = 5;
    top.navigable = true;
    UiImage& shade = make_image(s, "shade", dialog, {0, 0, 0, 0.5f});
    shade.game_object().get_component<RectTransform>()->stretch();
    Button& ok = make_button(s, "ok", dialog, "ok");
    Button& no = make_button(s, "no", dialog, "no");
    ok.game_object().get_component<RectTransform>()->place(anchors::center, {-200, 0}, {300, 120});
    no.game_object().get_component<RectTransform>()->place(anchors::center, {200, 0}, {300, 120});
    no.preferred_focus = true;
    g.step();
    EXPECT_EQ(testing::names_of(g.ui().nav_candidates()), (std::set<std::string>{"ok", "no"}));
    press(g.h, Key::up);
    EXPECT_EQ(g.focus(), "no") << "the dialog's preferred choice comes first";
    press(g.h, Key::left);
    EXPECT_EQ(g.focus(), "ok");
    // Gone: the grid again, and with keys in use the highlight goes straight to its first button.
    dialog.set_active(false);
    g.step();
    EXPECT_EQ(g.focus(), "a1");
    // Not interactable or hidden: skipped.
    g.button("b1").interactable = false;
    g.get("c1").set_active(false);
    g.step();
    press(g.h, Key::right);
    EXPECT_EQ(g.focus(), "b2") << "past the disabled and the hidden, to the nearest one to the right";
}

TEST(UiFocus, ACanvasThatIsNotNavigableKeepsTheKeysForTheGame) {
    for (const bool navigable : {false, true}) {
        SCOPED_TRACE(navigable ? "a menu" : "the city's own buttons");
        Grid g(navigable);
        EXPECT_EQ(g.ui().nav_candidates().empty(), !navigable);
        g.input().set_key(Key::up, true);
        g.input().set_pad_axis(PadAxis::left_y, -1.0f);
        g.step();
        EXPECT_EQ(g.probe->up, !navigable) << "a menu's arrow must not also walk the player behind it";
        EXPECT_EQ(g.probe->stick_y, navigable ? 0.0f : -1.0f);
        EXPECT_EQ(g.ui().nav_focus() != nullptr, navigable);
        // Nor does F or Y get the player into the car behind a menu.
        g.input().set_key(Key::up, false);
        g.input().set_pad_axis(PadAxis::left_y, 0.0f);
        g.input().set_key(Key::f, true);
        g.input().set_pad_button(PadButton::y, true);
        g.step();
        EXPECT_EQ(g.probe->f_down, !navigable);
        EXPECT_EQ(g.probe->y_down, !navigable);
        g.input().set_key(Key::f, false);
        g.input().set_pad_button(PadButton::y, false);
    }
}

// The rating terminal's screen: the player walks past it with the arrows and
// the stick, and reaches its buttons with the D-pad, Tab and Enter.
TEST(UiFocus, AScreenWalkedPastLeavesTheArrowsToTheGame) {
    Grid g(true, true);
    Input& in = g.input();
    in.set_key(Key::up, true);
    in.set_pad_axis(PadAxis::left_y, -1.0f);
    g.step();
    EXPECT_TRUE(g.probe->up) << "the arrows still walk";
    EXPECT_EQ(g.probe->stick_y, -1.0f) << "and so does the stick";
    EXPECT_EQ(g.ui().nav_focus(), nullptr);
    in.set_key(Key::up, false);
    in.set_pad_axis(PadAxis::left_y, 0.0f);
    g.step();
    press(g.h, PadButton::dpad_right);
    EXPECT_EQ(g.focus(), "a1");
    press(g.h, PadButton::dpad_right);
    EXPECT_EQ(g.focus(), "b1");
    press(g.h, Key::tab);
    EXPECT_EQ(g.focus(), "c1");
    press(g.h, Key::enter);
    EXPECT_EQ(g.counts["c1"].click, 1);
    press(g.h, PadButton::a);
    EXPECT_EQ(g.counts["c1"].click, 2);
    g.input().set_key(Key::escape, true);
    g.step();
    EXPECT_TRUE(g.probe->escape_down) << "Esc stays the game's: it pauses";
}

TEST(UiFocus, LeftAndRightMoveAFocusedSlider) {
    Grid g;
    press(g.h, Key::down);
    g.ui().set_nav_focus(g.slider);
    const float before = g.slider->value();
    press(g.h, Key::right);
    EXPECT_EQ(g.focus(), "volume") << "left and right change the value instead of moving";
    EXPECT_NEAR(g.slider->value(), before + 0.1f, 1e-5f);
    press(g.h, Key::left);
    press(g.h, Key::left);
    EXPECT_NEAR(g.slider->value(), 0.0f, 1e-5f);
    press(g.h, Key::up);
    EXPECT_EQ(g.focus(), "b2");
}

TEST(UiFocus, EscapeAndBPressTheBackButton) {
    Grid g;
    g.button("a2").cancel_rank = 1;
    g.button("c2").cancel_rank = 2;
    g.step();
    g.input().set_key(Key::escape, true);
    g.step();
    EXPECT_FALSE(g.probe->escape_down) << "the back button took Esc";
    g.input().set_key(Key::escape, false);
    g.step();
    EXPECT_EQ(g.counts["c2"].click, 1) << "the highest-ranked back button";
    g.get("c2").set_active(false);
    g.step();
    press(g.h, PadButton::b);
    EXPECT_EQ(g.counts["a2"].click, 1);
    // No back button: Esc stays the game's (it pauses).
    g.button("a2").cancel_rank = 0;
    g.input().set_key(Key::escape, true);
    g.step();
    EXPECT_TRUE(g.probe->escape_down);
}

TEST(UiFocus, AShortcutPressesItsButtonWhenATapCouldReachIt) {
    Grid g(false);  // the city's own buttons: no arrows, but keys of their own
    g.button("b2").shortcut_key = Key::g;
    g.button("b2").shortcut_pad = PadButton::back;
    make_rect(g.h.scene(), "new_child", g.get("canvas"));  // the tree is read afresh, shortcuts and all
    g.step();
    g.input().set_key(Key::g, true);
    g.step();
    EXPECT_FALSE(g.probe->g_down) << "the button took the key";
    g.input().set_key(Key::g, false);
    g.step();
    EXPECT_EQ(g.counts["b2"].click, 1);
    press(g.h, PadButton::back);
    EXPECT_EQ(g.counts["b2"].click, 2);
    EXPECT_EQ(g.counts["b2"].press, 2);
    // Out of reach (hidden): the key is the game's again.
    g.get("b2").set_active(false);
    g.step();
    press(g.h, Key::g);
    EXPECT_EQ(g.counts["b2"].click, 2);
}

TEST(UiFocus, APointerHidesTheHighlightAndTheRingIsDrawnOverTheButton) {
    Grid g;
    press(g.h, Key::down);
    ASSERT_TRUE(g.ui().nav_highlight_shown());
    UiDrawList list;
    g.ui().build_draw_list(list, {1920, 1080});
    int rings = 0;
    const UiRect a1 = g.rect("a1");
    for (const UiQuad& q : list.quads) {
        if (q.border <= 0.0f) continue;
        ++rings;
        EXPECT_LT(q.min.x, a1.min.x);
        EXPECT_GT(q.max.x, a1.max.x);
    }
    EXPECT_GT(rings, 0);
    g.tap(g.center("c2"));
    EXPECT_FALSE(g.ui().nav_highlight_shown());
    list.clear();
    g.ui().build_draw_list(list, {1920, 1080});
    for (const UiQuad& q : list.quads) EXPECT_EQ(q.border, 0.0f);
}

TEST(UiFocus, APadTypesIntoAFieldWithTheOnScreenKeyboard) {
    UiScene s;
    TextField* field = nullptr;
    s.load([&](Scene& scene, GameObject& canvas) {
        canvas.get_component<Canvas>()->navigable = true;
        field = &make_text_field(scene, "name", canvas);
        field->set_character_limit(16);
    });
    press(s.h, PadButton::dpad_down);
    ASSERT_EQ(s.ui().nav_focus(), field);
    press(s.h, PadButton::a);
    OnScreenKeyboard* k = s.ui().keyboard();
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->is_open());
    EXPECT_FALSE(field->focused()) << "the keyboard types, not the platform's text input";
    s.step();
    ASSERT_EQ(name_of(s.ui().nav_focus()), "key_0_0") << "the keyboard's first letter";
    // Q, then one to the right: w (a word goes on in small letters).
    press(s.h, PadButton::a);
    press(s.h, PadButton::dpad_right);
    press(s.h, PadButton::a);
    EXPECT_EQ(field->text(), "Qw");
    // Erase through its button, as a tap would.
    k->erase();
    EXPECT_EQ(field->text(), "Q");
    // B closes it, and the highlight goes back to the field.
    press(s.h, PadButton::b);
    EXPECT_FALSE(k->is_open());
    s.step();
    EXPECT_EQ(s.ui().nav_focus(), field);
    // Enter on the field is for a keyboard: it takes typing straight away.
    press(s.h, Key::enter);
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(field->all_selected()) << "what was there is selected";
    s.type("ed");
    EXPECT_EQ(field->text(), "ed") << "typing replaces the selection, then goes on after it";
    press(s.h, Key::enter);
    s.step(2);
    EXPECT_FALSE(field->focused()) << "the Enter that ends the edit does not start another";
    EXPECT_EQ(s.ui().nav_focus(), field);
}

}  // namespace
}  // namespace talmesa
