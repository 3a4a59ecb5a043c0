// Rects from anchors, pivots and offsets, scaled from the 1920x1080
// reference to the screens the game must look right on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::placed;
using ui_test::UiScene;

// Compares all four edges in window pixels, where y grows downwards and min is the top-left
// corner. The tolerance absorbs float rounding from the scaling, and `what` tells which rect
// failed when a test checks several.
void expect_rect(const UiRect& got, glm::vec2 min, glm::vec2 max, const std::string& what) {
    constexpr float kTol = 0.01f;
    EXPECT_NEAR(got.min.x, min.x, kTol) << what;
    EXPECT_NEAR(got.min.y, min.y, kTol) << what;
    EXPECT_NEAR(got.max.x, max.x, kTol) << what;
    EXPECT_NEAR(got.max.y, max.y, kTol) << what;
}

// A window size with the scale expected for it. The scale is written out by hand instead of being
// asked from the canvas, so a wrong canvas scale can't hide by appearing on both sides of a
// comparison.
struct Screen {
    glm::ivec2 size;
    float scale;  // by height
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as Screen.
void PrintTo(const Screen& s, std::ostream* os) { *os << s.size.x << "x" << s.size.y; }

class UiRectLayout : public ::testing::TestWithParam<Screen> {};

TEST_P(UiRectLayout, CornerButtonsKeepTheirCornersAtTheScaledSize) {
    const Screen screen = GetParam();
    const float w = static_cast<float>(screen.size.x);
    const float h = static_cast<float>(screen.size.y);
    const float s = screen.scale;
    UiScene scene;
    scene.load(
        [](Scene& sc, GameObject& canvas) {
            // y up: +y offsets move up, so the bottom corners sit 40 above the edge.
            placed(sc, "bottom_right", canvas, anchors::bottom_right, {-40, 40}, {200, 120});
            placed(sc, "top_left", canvas, anchors::top_left, {40, -40}, {200, 120});
            placed(sc, "bottom_left", canvas, anchors::bottom_left, {40, 40}, {300, 300});
            placed(sc, "center", canvas, anchors::center, {100, 50}, {400, 200});
        },
        screen.size);
    // Offsets and sizes scale, but the corner itself stays at the real window edge. At 1920x1080
    // this is x 1680 to 1880 and y 920 to 1040; at 1024x768, with a scale of about 0.711, the left
    // edge is at 1024 - 170.67 = 853.33.
    expect_rect(scene.rect("bottom_right"), {w - 240 * s, h - 160 * s}, {w - 40 * s, h - 40 * s}, "bottom right");
    expect_rect(scene.rect("top_left"), {40 * s, 40 * s}, {240 * s, 160 * s}, "top left");
    expect_rect(scene.rect("bottom_left"), {40 * s, h - 340 * s}, {340 * s, h - 40 * s}, "bottom left");
    // Pivot at the centre: +50 up is -50 in window pixels.
    const glm::vec2 c{w / 2 + 100 * s, h / 2 - 50 * s};
    expect_rect(scene.rect("center"), c - glm::vec2(200, 100) * s, c + glm::vec2(200, 100) * s, "center");
}

TEST_P(UiRectLayout, StretchedPanelFillsItsParentMinusItsInsets) {
    const Screen screen = GetParam();
    const float w = static_cast<float>(screen.size.x);
    const float h = static_cast<float>(screen.size.y);
    const float s = screen.scale;
    UiScene scene;
    scene.load(
        [](Scene& sc, GameObject& canvas) {
            // Each child is laid out against the panel, not the canvas, so an error in the panel's
            // rect shows up in all three of them.
            GameObject& panel = sc.create_object("panel", &canvas);
            // left 50, bottom 60, right 70, top 80
            panel.add_component<RectTransform>().stretch({0, 0}, {1, 1}, {50, 60}, {70, 80});
            GameObject& inner = sc.create_object("inner", &panel);
            inner.add_component<RectTransform>().stretch({0, 0}, {1, 1}, {10, 10}, {10, 10});
            GameObject& half = sc.create_object("right_half", &panel);
            // With no insets given, the rect must fill its anchor range exactly.
            half.add_component<RectTransform>().stretch({0.5f, 0}, {1, 1});
            placed(sc, "panel_corner", panel, anchors::top_right, {-20, -20}, {100, 100});
        },
        screen.size);
    // Insets are given y up as left and bottom, then right and top, while window rects run from
    // the top left. The min corner therefore takes left 50 and top 80, the max corner right 70 and
    // bottom 60. At 1920x1080 that is (50, 80) to (1850, 1020).
    const glm::vec2 pmin{50 * s, 80 * s};
    const glm::vec2 pmax{w - 70 * s, h - 60 * s};
    expect_rect(scene.rect("panel"), pmin, pmax, "panel");
    expect_rect(scene.rect("inner"), pmin + 10 * s, pmax - 10 * s, "inner");
    expect_rect(scene.rect("right_half"), {(pmin.x + pmax.x) / 2, pmin.y}, pmax, "right half");
    // Measured from the panel's own top-right corner: at 1920x1080, x runs from 1730 to 1830 and y
    // from 100 to 200.
    expect_rect(scene.rect("panel_corner"), {pmax.x - 120 * s, pmin.y + 20 * s}, {pmax.x - 20 * s, pmin.y + 120 * s},
                "corner of the panel");
}

// The second screen is wider at the same height, so edges move while sizes stay put. The third
// changes both the scale and the aspect ratio.
INSTANTIATE_TEST_SUITE_P(UiScreens, UiRectLayout,
                         ::testing::Values(Screen{{1920, 1080}, 1.0f}, Screen{{2340, 1080}, 1.0f},
                                           Screen{{1024, 768}, 768.0f / 1080.0f}),
                         [](const auto& info) {
                             return std::to_string(info.param.size.x) + "x" + std::to_string(info.param.size.y);
                         });

// A match of 1 follows the height and 0 the width; the first three checks also pin height as the
// default.
TEST(UiCanvasScale, MatchesHeightWidthOrABlendOfBoth) {
    Canvas c;
    EXPECT_FLOAT_EQ(c.scale_factor({1920, 1080}), 1.0f);
    EXPECT_FLOAT_EQ(c.scale_factor({2340, 1080}), 1.0f);
    EXPECT_FLOAT_EQ(c.scale_factor({1024, 768}), 768.0f / 1080.0f);
    c.match = 0.0f;
    EXPECT_FLOAT_EQ(c.scale_factor({1024, 768}), 1024.0f / 1920.0f);
    EXPECT_FLOAT_EQ(c.scale_factor({2340, 1080}), 2340.0f / 1920.0f);
    c.match = 0.5f;
    // The blend is a geometric mean: sqrt(0.5333 * 0.7111) is about 0.6158. A plain average would
    // give 0.6222, well outside the tolerance.
    EXPECT_NEAR(c.scale_factor({1024, 768}), std::sqrt(1024.0f / 1920.0f * 768.0f / 1080.0f), 1e-5);
    // A minimised window still gives a positive scale.
    c.match = 1.0f;
    // A plain ratio would be 0 here.
    EXPECT_GT(c.scale_factor({0, 0}), 0.0f);
}

TEST(UiRectScale, OwnScaleWorksAboutThePivotAndCarriesToChildren) {
    UiScene scene;
    scene.load([](Scene& s, GameObject& canvas) {
        // The pivot is the point that stays fixed under scaling, so the box grows only up and to
        // the right. Its top-right corner ends at (500, 780), which is where the child is
        // anchored.
        RectTransform& box = placed(s, "box", canvas, anchors::bottom_left, {100, 100}, {200, 100});
        box.set_local_scale({2.0f, 2.0f});
        placed(s, "child", box.game_object(), anchors::top_right, {-10, -10}, {20, 20});
    });
    // Pivot at the bottom-left corner (100 up from the bottom, y down 980).
    expect_rect(scene.rect("box"), {100, 980 - 200}, {100 + 400, 980}, "box");
    // The child's offsets and size are doubled too.
    expect_rect(scene.rect("child"), {500 - 60, 780 + 20}, {500 - 20, 780 + 60}, "child");
}

// Works on a bare RectTransform, as offsets need no canvas. The pivot is away from every corner
// and differs per axis, so a setter that changed only the size would shift the opposite corner too
// and fail.
TEST(UiRectOffsets, SettingOffsetsKeepsTheOtherCorner) {
    RectTransform rt;
    rt.anchor_min = {0.2f, 0.1f};
    rt.anchor_max = {0.6f, 0.9f};
    rt.pivot = {0.3f, 0.8f};
    rt.anchored_position = {15, -7};
    rt.size_delta = {40, 20};
    const glm::vec2 max_before = rt.offset_max();
    rt.set_offset_min({-5, 12});
    EXPECT_NEAR(rt.offset_min().x, -5, 1e-4);
    EXPECT_NEAR(rt.offset_min().y, 12, 1e-4);
    EXPECT_NEAR(rt.offset_max().x, max_before.x, 1e-4);
    EXPECT_NEAR(rt.offset_max().y, max_before.y, 1e-4);
    rt.set_offset_max({8, -3});
    EXPECT_NEAR(rt.offset_max().x, 8, 1e-4);
    EXPECT_NEAR(rt.offset_max().y, -3, 1e-4);
    EXPECT_NEAR(rt.offset_min().x, -5, 1e-4);
    EXPECT_NEAR(rt.offset_min().y, 12, 1e-4);
}

TEST(UiRectScreenRect, OnlyObjectsUnderACanvasHaveOne) {
    UiScene scene;
    scene.load([](Scene& s, GameObject& canvas) {
        s.create_object("loose").add_component<RectTransform>();
        // A grouping object without a rect passes its parent's rect on.
        GameObject& group = s.create_object("group", &canvas);
        placed(s, "in_group", group, anchors::top_left, {0, 0}, {10, 10});
    });
    // Asked directly because the scene helper's rect() reports a failure when there is no rect,
    // and here having none is the expected result.
    EXPECT_FALSE(scene.ui().screen_rect(scene.get("loose")).has_value());
    expect_rect(scene.rect("canvas"), {0, 0}, {1920, 1080}, "canvas");
    // The group has no RectTransform, so it reports the canvas's full rect, and its child's
    // top-left anchor lands on the window's own corner.
    expect_rect(scene.rect("group"), {0, 0}, {1920, 1080}, "group");
    expect_rect(scene.rect("in_group"), {0, 0}, {10, 10}, "in group");
}

}  // namespace
}  // namespace talmesa
