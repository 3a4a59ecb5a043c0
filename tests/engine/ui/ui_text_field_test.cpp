// Text field focus, typing (Cyrillic included), backspace, the limit and the
// end of an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::UiScene;

// Plays a user at a text field in a headless scene: taps, text and keys go in through UiScene, and
// each helper runs the frames that deliver them. SetUp builds the field with a button beside it
// and records both of its events, so tests can check how often an event fired as well as the final
// text. A field takes typed text only while it has focus, so tests call focus() before typing.
class UiTextField : public ::testing::Test {
protected:
    void SetUp() override {
        scene.load([this](Scene& s, GameObject& canvas) {
            TextField& f = make_text_field(s, "name", canvas, "your name");
            f.on_value_changed.add([this](const std::string& t) { values.push_back(t); });
            f.on_end_edit.add([this](const std::string& t) { ended.push_back(t); });
            // Moved away from the field, so a tap on the button's centre does not land on the
            // field.
            make_button(s, "elsewhere", canvas, "ok").game_object().get_component<RectTransform>()->anchored_position =
                {0, -300};
        });
        field = scene.get("name").get_component<TextField>();
    }
    // The tap presses and releases within one frame and runs that frame, so focus can be checked
    // straight after.
    void focus() { scene.tap(scene.center("name")); }

    std::vector<std::string> values;
    std::vector<std::string> ended;
    // Declared after the two vectors, so it is destroyed before them and the callbacks never
    // outlive what they write to.
    UiScene scene;
    TextField* field = nullptr;
};

TEST_F(UiTextField, TapFocusesAndAsksForTextInput) {
    EXPECT_FALSE(scene.input().text_input_wanted());
    // type() also runs a frame, so the text really was offered and dropped.
    scene.type("ignored while not focused");
    EXPECT_EQ(field->text(), "");
    focus();
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(scene.input().text_input_wanted());
}

TEST_F(UiTextField, TypesCyrillicAndBackspaceRemovesOneLetter) {
    focus();
    scene.type("Ан");
    scene.type("я");
    EXPECT_EQ(field->text(), "Аня");
    EXPECT_EQ(field->text_component->text, "Аня");
    scene.press_key(Key::backspace);
    EXPECT_EQ(field->text(), "Ан");
    EXPECT_EQ(field->text().size(), 4u);  // two whole two-byte letters left
    // One event per change, each carrying the whole text: the two letters typed together count as
    // one change.
    EXPECT_EQ(values, (std::vector<std::string>{"Ан", "Аня", "Ан"}));
    EXPECT_TRUE(ended.empty());
}

TEST_F(UiTextField, TheCharacterLimitHolds) {
    field->set_character_limit(4);
    focus();
    scene.type("абв");
    // Three of the four places are taken, so only the first of these letters fits. The rest are
    // dropped, and the input is not refused as a whole.
    scene.type("гдеж");
    EXPECT_EQ(field->text(), "абвг");
    scene.press_key(Key::backspace);
    // An emoji takes two of the four, as the name rules count.
    scene.type("😀");
    // Three letters and two more places would make five, so the emoji is refused whole and not
    // split.
    EXPECT_EQ(field->text(), "абв");
    scene.press_key(Key::backspace);
    scene.type("😀");
    // With two letters left, 2 + 2 = 4 just fits.
    EXPECT_EQ(field->text(), "аб😀");
    // Text set from code is cut to the limit too.
    field->set_text("abcdef");
    EXPECT_EQ(field->text(), "abcd");
}

TEST_F(UiTextField, EnterEndsTheEdit) {
    focus();
    scene.type("Ира");
    scene.press_key(Key::enter);
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(scene.input().text_input_wanted());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ира"}));
    // Focus is gone, so this must not reach the finished text.
    scene.type("x");
    EXPECT_EQ(field->text(), "Ира");
}

TEST_F(UiTextField, TappingElsewhereEndsTheEdit) {
    focus();
    scene.type("Max");
    scene.tap(scene.center("elsewhere"));
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Max"}));
    // Tapping empty screen does it too, and each edit ends once.
    focus();
    scene.tap({5, 5});
    // The second edit changed nothing, yet its end is still reported with the current text.
    EXPECT_EQ(ended, (std::vector<std::string>{"Max", "Max"}));
}

TEST_F(UiTextField, ControlCharactersAreNotText) {
    focus();
    // The tab and the \x01 are dropped one by one, and the letters around them stay.
    scene.type("a\tb\x01");
    EXPECT_EQ(field->text(), "ab");
    // A typed line break is Enter.
    scene.type("c\nd");
    // The break ends the edit in the middle of the input, so the d after it has no field to go to.
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->focused());
}

TEST_F(UiTextField, PlaceholderShowsOnlyWhileEmpty) {
    UiText& placeholder = *field->placeholder;
    EXPECT_TRUE(placeholder.enabled());
    focus();
    scene.type("Ё");
    EXPECT_FALSE(placeholder.enabled());
    scene.press_key(Key::backspace);
    EXPECT_TRUE(placeholder.enabled());
}

TEST_F(UiTextField, CaretBlinksWhileFocused) {
    UiText& shown = *field->text_component;
    scene.step();
    EXPECT_FALSE(shown.caret_visible());
    focus();
    EXPECT_TRUE(shown.caret_visible());
    // The caret starts visible, is off 0.6 s later and is on again after 1.1 s in all, so the
    // waits straddle one switch each.
    scene.h.step_seconds(0.6);
    EXPECT_FALSE(shown.caret_visible());
    scene.h.step_seconds(0.5);
    EXPECT_TRUE(shown.caret_visible());
    field->end_edit();
    scene.step();
    EXPECT_FALSE(shown.caret_visible());
}

TEST_F(UiTextField, HidingAFocusedFieldEndsItsEdit) {
    focus();
    scene.get("name").set_active(false);
    scene.step();
    // The object is only inactive, not destroyed, so the pointer to the field can still be read.
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(scene.input().text_input_wanted());
    EXPECT_EQ(ended.size(), 1u);
}

// A suggested name: focused, it is selected; the first letter typed replaces
// it, Backspace clears it, and a tap elsewhere leaves it as it was.
TEST_F(UiTextField, ASuggestedTextIsSelectedOnFocusAndTypingReplacesIt) {
    // Taken before the first focus, since selection changes the colour.
    const glm::vec4 own = field->text_component->color;
    for (const char* how : {"typed", "backspace", "left"}) {
        SCOPED_TRACE(how);
        field->set_text("Jane");
        focus();
        ASSERT_TRUE(field->all_selected());
        EXPECT_NE(field->text_component->color, own) << "drawn as selected";
        EXPECT_FALSE(field->text_component->caret_visible());
        if (std::string(how) == "typed") {
            scene.type("Ан");
            // The selection is used up by the first input: "Ан" replaces the name, then "я" is
            // appended.
            scene.type("я");
            EXPECT_EQ(field->text(), "Аня");
        } else if (std::string(how) == "backspace") {
            // One press clears all four letters, where without a selection it removes a single
            // one.
            scene.press_key(Key::backspace);
            EXPECT_EQ(field->text(), "");
            scene.type("M");
            EXPECT_EQ(field->text(), "M");
        } else {
            scene.tap(scene.center("elsewhere"));
            EXPECT_EQ(field->text(), "Jane");
        }
        EXPECT_FALSE(field->all_selected());
        EXPECT_EQ(field->text_component->color, own);
        // All three passes share one field, so focus is dropped here and the next tap starts a new
        // edit.
        field->end_edit();
        scene.step();
    }
    field->select_all_on_focus = false;
    field->set_text("Jane");
    focus();
    scene.type("x");
    EXPECT_EQ(field->text(), "Janex") << "a field that keeps its text appends";
}

}  // namespace
}  // namespace talmesa
