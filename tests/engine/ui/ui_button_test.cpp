// Button press, release and click, one finger or several, touch or mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/pedal.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::UiScene;

// Number of events a button has raised. The defaulted comparison lets one EXPECT_EQ check all
// three: {1, 1, 0} is a press that was released without a click.
struct Counts {
    int press = 0;
    int release = 0;
    int click = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{press " << c.press << ", release " << c.release << ", click " << c.click << "}";
}

// The callbacks keep a reference to c, so the counters must outlive the button.
void count(Button& b, Counts& c) {
    b.on_press.add([&c] { ++c.press; });
    b.on_release.add([&c] { ++c.release; });
    b.on_click.add([&c] { ++c.click; });
}

// Buttons "a" (left) and "b" (right), 360x120, apart from each other.
class UiButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.load([this](Scene& s, GameObject& canvas) {
            // Inside this lambda a and b are the buttons and hide the fixture's points of the same
            // names.
            Button& a = make_button(s, "a", canvas, "A");
            a.game_object().get_component<RectTransform>()->anchored_position = {-400, 0};
            count(a, ca);
            Button& b = make_button(s, "b", canvas, "B");
            b.game_object().get_component<RectTransform>()->anchored_position = {400, 0};
            count(b, cb);
        });
        // Read after loading, because the centres come from the laid-out rectangles. They are the
        // points the tests put fingers on.
        a = scene.center("a");
        b = scene.center("b");
    }
    Button& button(const char* name) { return *scene.get(name).get_component<Button>(); }

    // Declared before scene and so destroyed after it: the buttons' callbacks refer to these
    // counters.
    Counts ca;
    Counts cb;
    UiScene scene;
    glm::vec2 a{0.0f};
    glm::vec2 b{0.0f};
};

struct Gesture {
    const char* name;
    // Needs at least two points, the first for down and the last for up. With just two there is no
    // move in between.
    std::vector<glm::vec2> path;  // offsets from button a's centre: down, moves (one frame each), up
    bool interactable;
    Counts expected;
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class UiButtonGesture : public UiButtonTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(UiButtonGesture, ClicksOnlyOnPressAndReleaseInside) {
    const Gesture& g = GetParam();
    button("a").interactable = g.interactable;
    scene.down(7, a + g.path.front());
    scene.step();
    // Visits only the points between first and last. Writing i + 1 < size() avoids subtracting
    // from an unsigned size.
    for (std::size_t i = 1; i + 1 < g.path.size(); ++i) {
        scene.move(7, a + g.path[i]);
        scene.step();
    }
    scene.up(7, a + g.path.back());
    scene.step(2);
    EXPECT_EQ(ca, g.expected);
    // Holds for the gesture that ends on b too: a button reacts only to a finger that went down on
    // it.
    EXPECT_EQ(cb, Counts{});
    EXPECT_FALSE(button("a").pressed());
}

// A button reaches 180 to each side of its centre and 60 up and down. So {100, -30} is still
// inside, {0, 300} is outside, {500, 0} is in the gap between the buttons, and {800, 0} is the
// centre of b. Coming back inside before lifting still counts as a click.
INSTANTIATE_TEST_SUITE_P(
    UiGestures, UiButtonGesture,
    ::testing::Values(Gesture{"tap", {{0, 0}, {0, 0}}, true, {1, 1, 1}},
                      Gesture{"slide_within", {{-100, 0}, {0, 20}, {100, -30}}, true, {1, 1, 1}},
                      Gesture{"release_outside", {{0, 0}, {0, 300}, {0, 300}}, true, {1, 1, 0}},
                      Gesture{"out_and_back", {{0, 0}, {500, 0}, {10, 0}}, true, {1, 1, 1}},
                      Gesture{"released_on_the_other_button", {{0, 0}, {400, 0}, {800, 0}}, true, {1, 1, 0}},
                      Gesture{"started_outside", {{0, 300}, {0, 0}, {0, 0}}, true, {0, 0, 0}},
                      Gesture{"not_interactable", {{0, 0}, {0, 0}}, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiButtonTest, TwoFingersOnTwoButtonsEachGetTheirOwnEvents) {
    scene.down(1, a);
    scene.down(2, b);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 0, 0}));
    EXPECT_EQ(cb, (Counts{1, 0, 0}));
    // Finger 2 wanders onto button a: a is not affected, b sees it leave.
    scene.move(2, a);
    scene.step();
    // The press stays with the button its finger started on; pressed_inside() tells separately
    // whether that finger is over it now, and decides on the click.
    EXPECT_TRUE(button("b").pressed());
    EXPECT_FALSE(button("b").pressed_inside());
    scene.up(1, a);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 1, 1}));
    EXPECT_EQ(cb, (Counts{1, 0, 0}));
    // Lifting over a is no click for b, and none for a either.
    scene.up(2, a);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 1, 1}));
    EXPECT_EQ(cb, (Counts{1, 1, 0}));
}

TEST_F(UiButtonTest, ASecondFingerOnAHeldButtonIsIgnored) {
    scene.down(1, a);
    scene.step();
    // 50 right of the centre is still well within the button, so this finger really hits it. The
    // button follows the first finger alone: the second adds no press, and lifting it doesn't end
    // the hold.
    scene.down(2, a + glm::vec2(50, 0));
    scene.step();
    scene.up(2, a);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 0, 0}));
    scene.up(1, a);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 1, 1}));
}

TEST_F(UiButtonTest, HidingAHeldButtonReleasesItWithoutAClick) {
    Button& btn = button("a");
    scene.down(1, a);
    scene.step();
    // The button has to let go by itself in the next step, because a hidden object gets no more
    // pointer events. The later lift of finger 1 must not count as a second release.
    btn.game_object().set_active(false);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 1, 0}));
    EXPECT_FALSE(btn.pressed());
    scene.up(1, a);
    scene.step();
    EXPECT_EQ(ca, (Counts{1, 1, 0}));
}

TEST_F(UiButtonTest, TheMouseActsAsAFinger) {
    Input& in = scene.input();
    // The position is set before the button goes down, so that the press lands on b.
    in.mouse_move(b, {});
    in.set_mouse_button(0, true);
    scene.step();
    EXPECT_TRUE(button("b").pressed());
    in.set_mouse_button(0, false);
    scene.step();
    EXPECT_EQ(cb, (Counts{1, 1, 1}));
}

TEST_F(UiButtonTest, TintFollowsTheState) {
    Button& btn = button("a");
    const UiImage& img = *scene.get("a").get_component<UiImage>();
    EXPECT_EQ(img.tint(), btn.tint.normal);
    scene.down(1, a);
    scene.step();
    EXPECT_EQ(img.tint(), btn.tint.pressed);
    // 400 is far beyond the half height of 60, so the finger is off the button while still holding
    // it.
    scene.move(1, a + glm::vec2(0, 400));
    scene.step();
    EXPECT_EQ(img.tint(), btn.tint.normal);  // held, but not over it
    scene.up(1, a);
    // Set before the step, so the same frame handles the release and the change of state, and
    // disabled wins over normal.
    btn.interactable = false;
    scene.step();
    EXPECT_EQ(img.tint(), btn.tint.disabled);
    // The tint multiplies the image's own colour channel by channel and leaves that colour itself
    // unchanged.
    EXPECT_EQ(img.drawn_color(), img.color * btn.tint.disabled);
}

TEST_F(UiButtonTest, ClickFromCodeHonoursInteractable) {
    // Takes effect at once, without a pointer or a step.
    button("a").click();
    EXPECT_EQ(ca.click, 1);
    button("a").interactable = false;
    button("a").click();
    EXPECT_EQ(ca.click, 1);
}

TEST_F(UiButtonTest, ResetInputCancelsHeldPointers) {
    scene.down(1, a);
    scene.step();
    // The window lost focus: every finger lifted at once, wherever it was.
    scene.input().release_all();
    scene.step();
    EXPECT_EQ(ca.release, 1);
    EXPECT_FALSE(button("a").pressed());
}

// --- pedals ---

TEST(UiPedal, HeldWhileAnyFingerThatWentDownOnItStaysDown) {
    // Declared before the scene, so they outlive the pedal callbacks that refer to them.
    int presses = 0;
    int releases = 0;
    UiScene scene;
    scene.load([&](Scene& s, GameObject& canvas) {
        Pedal& gas = make_pedal(s, "gas", canvas, "gas");
        gas.on_press.add([&] { ++presses; });
        gas.on_release.add([&] { ++releases; });
        make_pedal(s, "brake", canvas, "brake").game_object().get_component<RectTransform>()->anchored_position = {
            -400, 0};
    });
    Pedal& gas = *scene.get("gas").get_component<Pedal>();
    Pedal& brake = *scene.get("brake").get_component<Pedal>();
    const glm::vec2 g = scene.center("gas");
    scene.down(1, g);
    scene.step();
    EXPECT_TRUE(gas.held());
    // Sliding off keeps the pedal down, even over the other pedal.
    scene.move(1, scene.center("brake"));
    scene.step();
    EXPECT_TRUE(gas.held());
    // Unlike a button, a pedal doesn't care where its finger wanders, and a finger arriving from
    // elsewhere doesn't press it.
    EXPECT_FALSE(brake.held());
    scene.down(2, g + glm::vec2(20, 20));
    scene.step();
    // Finger 1 is over the brake but still counts for the gas pedal, together with finger 2.
    EXPECT_EQ(gas.finger_count(), 2u);
    scene.up(1, scene.center("brake"));
    scene.step();
    EXPECT_TRUE(gas.held());
    scene.up(2, g);
    scene.step();
    EXPECT_FALSE(gas.held());
    // on_press comes with the first finger down and on_release with the last one up. Two
    // overlapping fingers therefore give one of each.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);

    // Made non-interactable under the finger: let go at once.
    scene.down(3, g);
    scene.step();
    EXPECT_TRUE(gas.held());
    // Noticed in the next step. The release count goes from 1 to 2 although finger 3 never lifts.
    gas.interactable = false;
    scene.step();
    EXPECT_FALSE(gas.held());
    EXPECT_EQ(releases, 2);
}

}  // namespace
}  // namespace talmesa
