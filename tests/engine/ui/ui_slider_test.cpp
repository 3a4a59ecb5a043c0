// Slider values from drags, and the change event once per change.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/slider.hpp"
#include "engine/ui/ui_builders.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::UiScene;

class UiSlider : public ::testing::Test {
protected:
    void SetUp() override {
        scene.load([this](Scene& s, GameObject& canvas) {
            Slider& sl = make_slider(s, "volume", canvas);
            sl.on_value_changed.add([this](float v) { changes.push_back(v); });
        });
        slider = scene.get("volume").get_component<Slider>();
        track = scene.rect("volume");
    }
    glm::vec2 at(float t) const { return {track.min.x + track.width() * t, track.center().y}; }

    std::vector<float> changes;
    UiScene scene;
    Slider* slider = nullptr;
    UiRect track;
};

TEST_F(UiSlider, PressJumpsToTheFingerAndDragFollowsIt) {
    scene.down(1, at(0.25f));
    scene.step();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-3);
    scene.move(1, at(0.8f));
    scene.step();
    EXPECT_NEAR(slider->value(), 0.8f, 1e-3);
    // Past the end, and off the slider vertically: still follows, clamped.
    scene.move(1, at(1.4f) + glm::vec2(0, 300));
    scene.step();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    scene.up(1, at(-0.5f));
    scene.step();
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_FLOAT_EQ(changes.back(), 0.0f);
    // The fill ends and the handle sits at the value (drawn from their anchors).
    EXPECT_FLOAT_EQ(slider->fill_rect->anchor_max.x, 0.0f);
    EXPECT_FLOAT_EQ(slider->handle_rect->anchor_min.x, 0.0f);
}

TEST_F(UiSlider, FiresOncePerChangeOfAWholeNumberValue) {
    slider->set_range(0.0f, 10.0f);
    slider->set_whole_numbers(true);
    changes.clear();
    scene.down(1, at(0.0f));
    scene.step();
    // Small steps along the track: many frames land on the same whole number.
    for (int i = 1; i <= 40; ++i) {
        scene.move(1, at(static_cast<float>(i) / 40.0f));
        scene.step();
    }
    scene.up(1, at(1.0f));
    scene.step();
    ASSERT_EQ(changes.size(), 10u);
    for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_FLOAT_EQ(changes[i], static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
}

TEST_F(UiSlider, SeveralMovesInOneFrameAreOneChange) {
    scene.down(1, at(0.1f));
    scene.step();
    scene.move(1, at(0.3f));
    scene.move(1, at(0.6f));
    scene.step();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0], 0.1f, 1e-3);
    EXPECT_NEAR(changes[1], 0.6f, 1e-3);
    // Down and away within one frame: the press, then where the finger got to.
    scene.up(1, at(0.6f));
    scene.down(2, at(0.2f));
    scene.move(2, at(0.9f));
    scene.step();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_NEAR(changes[2], 0.2f, 1e-3);
    EXPECT_NEAR(changes[3], 0.9f, 1e-3);
}

TEST_F(UiSlider, SettingFromCodeClampsAndNotifiesUnlessAsked) {
    slider->set_value_without_notify(0.5f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->fill_rect->anchor_max.x, 0.5f);
    slider->set_value(7.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    slider->set_value(1.0f);  // no change, no event
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 1.0f);
    // The handle's drawn rect follows its anchor.
    scene.step();
    EXPECT_NEAR(scene.rect("handle").center().x, track.max.x, 0.01);
}

TEST_F(UiSlider, NotInteractableIgnoresDrags) {
    slider->interactable = false;
    scene.tap(at(0.7f));
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace talmesa
