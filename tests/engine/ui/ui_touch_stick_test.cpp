// The steering pad under a finger, and fingers on the pad and a pedal at once.
#include <gtest/gtest.h>

#include "engine/ui/pedal.hpp"
#include "engine/ui/touch_stick.hpp"
#include "engine/ui/ui_builders.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::UiScene;

void expect_value(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// A 320 px pad bottom left and a pedal bottom right, on a 1024x768 screen so
// the scale is not 1.
class UiTouchStick : public ::testing::Test {
protected:
    void SetUp() override {
        scene.load(
            [](Scene& s, GameObject& canvas) {
                TouchStick& stick = make_touch_stick(s, "steer", canvas);
                stick.game_object().get_component<RectTransform>()->place(anchors::bottom_left, {60, 60}, {320, 320});
                Pedal& gas = make_pedal(s, "gas", canvas);
                gas.game_object().get_component<RectTransform>()->place(anchors::bottom_right, {-60, 60}, {200, 260});
            },
            {1024, 768});
        stick = scene.get("steer").get_component<TouchStick>();
        pedal = scene.get("gas").get_component<Pedal>();
        c = scene.center("steer");
        radius = scene.rect("steer").width() / 2;
    }

    UiScene scene;
    TouchStick* stick = nullptr;
    Pedal* pedal = nullptr;
    glm::vec2 c{0.0f};
    float radius = 0.0f;
};

TEST_F(UiTouchStick, ValueFollowsTheFingerWithYUpAndSpringsBack) {
    EXPECT_NEAR(radius, 160.0f * 768.0f / 1080.0f, 1e-3);
    scene.down(4, c);
    scene.step();
    EXPECT_TRUE(stick->held());
    expect_value(stick->value(), {0, 0}, "at the centre");
    scene.move(4, c + glm::vec2(radius * 0.5f, 0));
    scene.step();
    expect_value(stick->value(), {0.5f, 0}, "half right");
    // Up on the screen is smaller y; the stick reads it as +y.
    scene.move(4, c + glm::vec2(0, -radius));
    scene.step();
    expect_value(stick->value(), {0, 1}, "full up");
    // Beyond the rim: the direction, at length one.
    scene.move(4, c + glm::vec2(-3 * radius, 3 * radius));
    scene.step();
    expect_value(stick->value(), {-0.70711f, -0.70711f}, "far down left");
    // The knob stops at the rim.
    const glm::vec2 knob = scene.center("knob") - c;
    EXPECT_NEAR(glm::length(knob), radius, 0.05);
    scene.up(4, c + glm::vec2(-3 * radius, 3 * radius));
    scene.step();
    EXPECT_FALSE(stick->held());
    expect_value(stick->value(), {0, 0}, "released");
    EXPECT_NEAR(glm::length(scene.center("knob") - c), 0.0f, 1e-3);
}

TEST_F(UiTouchStick, TheCornersOfItsSquareAreNotThePad) {
    const UiRect r = scene.rect("steer");
    const glm::vec2 corner = r.min + glm::vec2(radius * 0.1f);
    EXPECT_EQ(scene.ui().find_widget_at(corner), nullptr);
    scene.down(1, corner);
    scene.step();
    EXPECT_FALSE(stick->held());
    // Just inside the rim, along the diagonal, it is.
    const glm::vec2 rim = c + glm::normalize(glm::vec2(-1, -1)) * radius * 0.95f;
    EXPECT_EQ(scene.ui().find_widget_at(rim), &scene.get("steer"));
    scene.down(2, rim);
    scene.step();
    EXPECT_TRUE(stick->held());
    expect_value(stick->value(), glm::vec2(-0.95f, 0.95f) * 0.70711f, "on the rim, up left");
}

TEST_F(UiTouchStick, DeadZoneReadsZeroThenGrowsFromZero) {
    stick->dead_zone = 0.2f;
    scene.down(1, c + glm::vec2(radius * 0.1f, 0));
    scene.step();
    expect_value(stick->value(), {0, 0}, "inside the dead zone");
    scene.move(1, c + glm::vec2(radius * 0.6f, 0));
    scene.step();
    expect_value(stick->value(), {0.5f, 0}, "half way past it");
}

TEST_F(UiTouchStick, SteeringAndPedalAtOnce) {
    const glm::vec2 gas = scene.center("gas");
    scene.down(10, c);
    scene.down(11, gas);
    scene.step();
    scene.move(10, c + glm::vec2(radius, 0));
    scene.step();
    EXPECT_TRUE(pedal->held());
    expect_value(stick->value(), {1, 0}, "steering right with the pedal down");
    // A third finger landing on the pad does not take it over.
    scene.down(12, c + glm::vec2(-radius * 0.5f, 0));
    scene.step();
    expect_value(stick->value(), {1, 0}, "still the first finger's");
    // Lifting the pedal finger leaves the steering alone, and the other way round.
    scene.up(11, gas);
    scene.step();
    EXPECT_FALSE(pedal->held());
    expect_value(stick->value(), {1, 0}, "pedal up");
    scene.down(11, gas);
    scene.up(10, c);
    scene.step();
    EXPECT_TRUE(pedal->held());
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(scene.ui().pointer_owner(11), pedal);
}

}  // namespace
}  // namespace talmesa
