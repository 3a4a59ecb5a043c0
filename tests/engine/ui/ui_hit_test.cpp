// Which widget a tap reaches: the topmost raycast target, walked up to its
// widget; hidden objects and decorations let taps through.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::UiScene;

struct Clicks {
    int lower = 0;
    int upper = 0;
};

// Two buttons, the later one over the earlier, both at the screen centre.
class UiHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.load([this](Scene& s, GameObject& canvas) {
            Button& lower = make_button(s, "lower", canvas, "lower");
            lower.game_object().get_component<RectTransform>()->size_delta = {400, 200};
            lower.on_click.add([this] { ++clicks.lower; });
            Button& upper = make_button(s, "upper", canvas, "upper");
            upper.on_click.add([this] { ++clicks.upper; });
            // A decoration over both: drawn on top, takes no taps.
            UiImage& glow = make_image(s, "glow", canvas, glm::vec4(1, 1, 1, 0.2f));
            glow.game_object().get_component<RectTransform>()->size_delta = {1000, 1000};
            glow.raycast_target = false;
        });
    }
    GameObject* at_center() { return scene.ui().find_widget_at({960, 540}); }

    Clicks clicks;
    UiScene scene;
};

TEST_F(UiHitTest, TopmostWinsAndDecorationsDoNotBlock) {
    EXPECT_EQ(at_center(), &scene.get("upper"));
    scene.tap({960, 540});
    EXPECT_EQ(clicks.upper, 1);
    EXPECT_EQ(clicks.lower, 0);
    // Beside the upper button but on the lower one.
    scene.tap({960 - 190, 540});
    EXPECT_EQ(clicks.lower, 1);
    EXPECT_EQ(clicks.upper, 1);
}

TEST_F(UiHitTest, HiddenObjectsLetTapsThrough) {
    scene.get("upper").set_active(false);
    EXPECT_EQ(at_center(), &scene.get("lower"));
    scene.tap({960, 540});
    EXPECT_EQ(clicks.lower, 1);
    EXPECT_EQ(clicks.upper, 0);
}

TEST_F(UiHitTest, LabelsLeadToTheirButton) {
    // The label child sits over the button's image; the tap still reaches the button.
    GameObject* label = scene.get("upper").child("text");
    ASSERT_NE(label, nullptr);
    label->get_component<UiText>()->raycast_target = true;
    EXPECT_EQ(at_center(), &scene.get("upper"));
    EXPECT_EQ(scene.ui().widget_at({960, 540}), scene.get("upper").get_component<Button>());
}

// The UI keeps the tree it reads from the scene until the scene changes:
// moves between parents, components added and destroyed are all seen at once.
TEST_F(UiHitTest, ChangesToTheTreeAreSeenAtOnce) {
    EXPECT_EQ(at_center(), &scene.get("upper"));
    // Taken out from under the canvas, then put back.
    GameObject& away = scene.h.scene().create_object("away");
    scene.get("upper").set_parent(&away, false);
    EXPECT_EQ(at_center(), &scene.get("lower"));
    scene.get("upper").set_parent(&scene.get("canvas"), false);
    EXPECT_EQ(at_center(), &scene.get("upper"));
    // An image added to a plain object makes it take taps.
    GameObject& plain = scene.h.scene().create_object("plain", &scene.get("canvas"));
    plain.add_component<RectTransform>().size_delta = {50, 50};
    EXPECT_EQ(at_center(), &scene.get("upper"));
    plain.add_component<UiImage>();
    EXPECT_EQ(at_center(), &plain);
    // Its image destroyed: it lets taps through again, before the frame ends.
    plain.get_component<UiImage>()->destroy();
    EXPECT_EQ(at_center(), &scene.get("upper"));
    scene.step();
    EXPECT_EQ(at_center(), &scene.get("upper"));
    // A canvas added later but sorted above covers the first one.
    GameObject& top = scene.h.scene().create_object("top");
    top.add_component<Canvas>().sort_order = 5;
    GameObject& cover = make_image(scene.h.scene(), "cover", top).game_object();
    cover.get_component<RectTransform>()->size_delta = {300, 300};
    EXPECT_EQ(at_center(), &cover);
    top.get_component<Canvas>()->sort_order = -5;
    EXPECT_EQ(at_center(), &scene.get("upper"));
    top.get_component<Canvas>()->sort_order = 5;
    scene.tap({960, 540});
    EXPECT_EQ(clicks.upper + clicks.lower, 0);
    top.destroy();
    scene.step();
    scene.tap({960, 540});
    EXPECT_EQ(clicks.upper, 1);
}

TEST_F(UiHitTest, APanelOnTopBlocksWhatIsUnderIt) {
    GameObject& cover = make_image(scene.h.scene(), "cover", scene.get("canvas")).game_object();
    cover.get_component<RectTransform>()->size_delta = {600, 600};
    EXPECT_EQ(at_center(), &cover);
    EXPECT_EQ(scene.ui().widget_at({960, 540}), nullptr);
    scene.tap({960, 540});
    EXPECT_EQ(clicks.upper + clicks.lower, 0);
    EXPECT_TRUE(scene.ui().pointer_on_ui(1));  // still the UI's, not the world's
    // Off every UI element.
    EXPECT_EQ(scene.ui().find_widget_at({10, 10}), nullptr);
    scene.tap({10, 10}, 2);
    EXPECT_FALSE(scene.ui().pointer_on_ui(2));
}

TEST(UiHitTestCanvases, HigherSortOrderIsOnTopWhateverTheCreationOrder) {
    int top_clicks = 0;
    int bottom_clicks = 0;
    UiScene scene;
    scene.load([&](Scene& s, GameObject& canvas) {
        canvas.get_component<Canvas>()->sort_order = 5;
        make_button(s, "top", canvas, "top").on_click.add([&] { ++top_clicks; });
        GameObject& later = make_canvas(s, "later_canvas", 1);
        make_button(s, "bottom", later, "bottom").on_click.add([&] { ++bottom_clicks; });
    });
    EXPECT_EQ(scene.ui().find_widget_at({960, 540}), &scene.get("top"));
    scene.tap({960, 540});
    EXPECT_EQ(top_clicks, 1);
    EXPECT_EQ(bottom_clicks, 0);
    // Hiding the whole top canvas uncovers the other.
    scene.get("canvas").set_active(false);
    scene.tap({960, 540});
    EXPECT_EQ(bottom_clicks, 1);
}

}  // namespace
}  // namespace talmesa
