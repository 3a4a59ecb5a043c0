// What the UI hands the renderer: quads in order, text inside its rect,
// nothing of hidden panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/icons.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace talmesa {
namespace {

using ui_test::placed;
using ui_test::UiScene;

// The size has to be the screen the scene was loaded with. Tests that load another screen pass the
// same size to both calls, since they compare quads with rects laid out for that screen.
UiDrawList draw(UiScene& scene, glm::ivec2 size = {1920, 1080}) {
    UiDrawList list;
    scene.ui().build_draw_list(list, size);
    return list;
}

std::size_t count_fill(const UiDrawList& list, UiQuad::Fill fill) {
    return static_cast<std::size_t>(
        std::count_if(list.quads.begin(), list.quads.end(), [&](const UiQuad& q) { return q.fill == fill; }));
}

// Strict per-channel comparison, alpha included: one channel off by 1e-4 or more makes it a
// different colour.
bool is_color(const UiQuad& q, glm::vec4 c) { return glm::all(glm::lessThan(glm::abs(q.color - c), glm::vec4(1e-4f))); }

struct TextCase {
    // Becomes the test's name suffix, so it must be unique and hold only ASCII letters, digits and
    // underscores. The Cyrillic text itself could not serve.
    const char* name;
    glm::ivec2 screen;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case. Without it the struct would show up as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.screen.x << "x" << c.screen.y << " \"" << c.text << "\""; }

class UiTextDraw : public ::testing::TestWithParam<TextCase> {};

TEST_P(UiTextDraw, CentredGlyphsLieInsideTheRectAroundItsCentre) {
    const TextCase tc = GetParam();
    UiScene scene;
    scene.load(
        [&](Scene& s, GameObject& canvas) {
            UiText& t = make_text(s, "label", canvas, tc.text, 40);
            // In canvas units, not pixels. At 1024x768 the scale is 768 / 1080, so the rect on
            // screen is about 498 by 114 pixels, narrow enough for the long caption to need its
            // second line.
            t.game_object().get_component<RectTransform>()->size_delta = {700, 160};
        },
        tc.screen);
    const UiRect r = scene.rect("label");
    const UiDrawList list = draw(scene, tc.screen);
    // Stops here on an empty list, where the loop would check nothing and lo and hi would keep
    // their start values.
    ASSERT_GT(list.quads.size(), 3u);
    EXPECT_NE(list.atlas, nullptr);
    // The bounds start inverted, so the first quad sets both of them.
    glm::vec2 lo(1e9f);
    glm::vec2 hi(-1e9f);
    for (const UiQuad& q : list.quads) {
        ASSERT_EQ(q.fill, UiQuad::Fill::glyph);
        EXPECT_GE(q.min.x, r.min.x);
        EXPECT_GE(q.min.y, r.min.y);
        EXPECT_LE(q.max.x, r.max.x);
        EXPECT_LE(q.max.y, r.max.y);
        // Whole pixels, texels 1:1.
        EXPECT_EQ(q.min.x, std::round(q.min.x));
        EXPECT_EQ(q.min.y, std::round(q.min.y));
        EXPECT_LT(q.uv_min.x, q.uv_max.x);
        lo = glm::min(lo, q.min);
        hi = glm::max(hi, q.max);
    }
    const glm::vec2 ink_center = (lo + hi) * 0.5f;
    // A few pixels of slack, because the ink of the first and last letters need not fill their
    // advance widths evenly.
    EXPECT_NEAR(ink_center.x, r.center().x, 3.0f);
    // Ink is not the line box (descenders, accents), so only roughly centred in y.
    EXPECT_NEAR(ink_center.y, r.center().y, 0.2f * r.height());
}

INSTANTIATE_TEST_SUITE_P(UiScreens, UiTextDraw,
                         ::testing::Values(TextCase{"latin_1920x1080", {1920, 1080}, "Garage"},
                                           TextCase{"cyrillic_2340x1080", {2340, 1080}, "мой гараж"},
                                           TextCase{"cyrillic_digits_1024x768", {1024, 768}, "Купить за 500"},
                                           TextCase{"wrapping_1024x768", {1024, 768}, "wraps onto two lines when it is long"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scale follows the screen's height: 768 / 1080 is about 0.711, while the widths would give
// 1024 / 1920, about 0.533, well outside the 0.05 tolerance. That slack is for glyphs landing on
// whole pixels.
TEST(UiTextDrawScale, GlyphsScaleWithTheCanvas) {
    auto ink_height = [](glm::ivec2 screen) {
        UiScene scene;
        scene.load([](Scene& s, GameObject& canvas) { make_text(s, "label", canvas, "HHH", 60); }, screen);
        const UiDrawList list = draw(scene, screen);
        // With no quads at all both screens would return -2e9. Their ratio of 1 is still too far
        // from 0.711, so the test cannot pass on an empty list.
        float top = 1e9f;
        float bottom = -1e9f;
        for (const UiQuad& q : list.quads) {
            top = std::min(top, q.min.y);
            bottom = std::max(bottom, q.max.y);
        }
        return bottom - top;
    };
    const float full = ink_height({1920, 1080});
    const float small = ink_height({1024, 768});
    EXPECT_NEAR(small / full, 768.0f / 1080.0f, 0.05f);
}

TEST(UiTextDrawFit, BestFitShrinksLongTextIntoItsRect) {
    UiScene scene;
    scene.load([](Scene& s, GameObject& canvas) {
        UiText& t = make_text(s, "label", canvas, "a rather long caption for a small button", 48);
        // The upper limit equals the size the text asked for, so a laid-out size below 48 can only
        // come from fitting. On the default screen one canvas unit is one pixel, which lets
        // size_px be compared with 48 directly.
        t.best_fit = true;
        t.min_size = 10;
        t.max_size = 48;
        t.game_object().get_component<RectTransform>()->size_delta = {300, 80};
    });
    const UiRect r = scene.rect("label");
    const UiDrawList list = draw(scene);
    ASSERT_FALSE(list.quads.empty());
    for (const UiQuad& q : list.quads) {
        EXPECT_GE(q.min.y, r.min.y);
        EXPECT_LE(q.max.y, r.max.y);
        EXPECT_GE(q.min.x, r.min.x);
        EXPECT_LE(q.max.x, r.max.x);
    }
    const UiText& t = *scene.get("label").get_component<UiText>();
    EXPECT_LT(t.cached_layout().layout.size_px, 48);
    EXPECT_TRUE(t.cached_layout().layout.fits);
}

TEST(UiTextDrawShadow, ASoftShadowLiesUnderTheTextOffsetDownRight) {
    UiScene scene;
    scene.load([](Scene& s, GameObject& canvas) {
        UiText& t = make_text(s, "label", canvas, "Hi", 40);
        t.shadow = true;
    });
    const UiDrawList list = draw(scene);
    const UiText& t = *scene.get("label").get_component<UiText>();
    const std::size_t glyphs = t.cached_layout().layout.quads.size();
    ASSERT_EQ(glyphs, 2u);
    // Five shadow copies, then the text itself, last so it is on top.
    ASSERT_EQ(list.quads.size(), glyphs * 6);
    // With two glyphs, the shadow copies take quads 0 to 9 and the text starts at 10. Quads 0 and
    // 10 are therefore the same letter, H, and their difference is the pure shadow offset. Y grows
    // downwards, so (2, 2) is down and to the right.
    const UiQuad& letter = list.quads[glyphs * 5];
    EXPECT_TRUE(is_color(letter, t.color));
    const UiQuad& core = list.quads[0];
    EXPECT_EQ(core.min - letter.min, glm::vec2(2, 2));
    EXPECT_LT(core.color.a, t.shadow_color.a);
    EXPECT_EQ(glm::vec3(core.color), glm::vec3(t.shadow_color));
}

TEST(UiDrawList, SkipsHiddenPanelsAndKeepsHierarchyOrder) {
    const glm::vec4 back{0.1f, 0.1f, 0.1f, 0.8f};
    const glm::vec4 front{0.9f, 0.2f, 0.2f, 1.0f};
    const glm::vec4 hidden_color{0.2f, 0.9f, 0.2f, 1.0f};
    const glm::vec4 overlay{0.2f, 0.2f, 0.9f, 1.0f};
    UiScene scene;
    scene.load([&](Scene& s, GameObject& canvas) {
        UiImage& panel = make_image(s, "panel", canvas, back, 20);
        make_image(s, "on_panel", panel.game_object(), front);
        // The three objects of this branch would each add quads of their own, so a leak from the
        // parent, the text or the nested image shows in the count.
        UiImage& hidden = make_image(s, "hidden_panel", canvas, hidden_color);
        make_text(s, "hidden_text", hidden.game_object(), "secret");
        make_image(s, "hidden_child", hidden.game_object(), hidden_color);
        hidden.game_object().set_active(false);
        // A canvas drawn over the first, though made later with a lower number first.
        make_image(s, "overlay_image", make_canvas(s, "overlay", 10), overlay);
        make_image(s, "under_image", make_canvas(s, "under", -1), overlay);
        // A transparent hit area draws nothing.
        make_image(s, "hit_area", canvas, glm::vec4(0.0f));
    });
    // What remains, in order: under_image (canvas -1), panel, on_panel, overlay_image (canvas 10).
    // Canvases go by sort order, and inside a canvas a parent comes before its child.
    const UiDrawList list = draw(scene);
    ASSERT_EQ(list.quads.size(), 4u);
    EXPECT_EQ(count_fill(list, UiQuad::Fill::glyph), 0u);
    EXPECT_EQ(list.quads[0].min, scene.rect("under_image").min);
    EXPECT_TRUE(is_color(list.quads[1], back));
    EXPECT_FLOAT_EQ(list.quads[1].corner_radius, 20.0f);
    EXPECT_TRUE(is_color(list.quads[2], front));
    EXPECT_EQ(list.quads[3].min, scene.rect("overlay_image").min);
    for (const UiQuad& q : list.quads) EXPECT_FALSE(is_color(q, hidden_color));

    // Shown again, it draws with its children; hiding the canvas drops everything on it.
    for (const auto& o : scene.h.scene().objects())
        if (o->name() == "hidden_panel") o->set_active(true);
    // The four from before, the images of hidden_panel and hidden_child, and one glyph for each of
    // the six letters: 12 quads. There is no step in between, so the draw list has to pick up the
    // new active state by itself.
    EXPECT_EQ(draw(scene).quads.size(), 6u + std::string("secret").size());
    scene.get("canvas").set_active(false);
    // Only the images on the two other canvases are left.
    EXPECT_EQ(draw(scene).quads.size(), 2u);
}

TEST(UiDrawList, ImagesScaleRadiiAndKeepTheirPictureAspect) {
    UiScene scene;
    scene.load(
        [](Scene& s, GameObject& canvas) {
            UiImage& img = make_image(s, "icon", canvas, glm::vec4(1.0f), 30);
            img.set_sprite(icon(IconKind::coin, 64));
            img.preserve_aspect = true;
            img.game_object().get_component<RectTransform>()->size_delta = {300, 150};
        },
        {1024, 768});
    const UiDrawList list = draw(scene, {1024, 768});
    ASSERT_EQ(list.quads.size(), 1u);
    const UiQuad& q = list.quads[0];
    // About 0.711: the 300x150 rect becomes 213.3x106.7 pixels, the picture a square of 106.7, and
    // the radius of 30 about 21.3.
    const float s = 768.0f / 1080.0f;
    EXPECT_EQ(q.fill, UiQuad::Fill::image);
    // Compares addresses, not pixels: the same kind and size must give the same picture object
    // again, and the quad must point at it instead of a copy.
    EXPECT_EQ(q.image, &icon(IconKind::coin, 64));
    // A square picture in a 2:1 rect: the rect's height, centred.
    EXPECT_NEAR(q.max.x - q.min.x, 150 * s, 1e-3);
    EXPECT_NEAR(q.max.y - q.min.y, 150 * s, 1e-3);
    EXPECT_NEAR((q.min.x + q.max.x) / 2, 512.0f, 1e-3);
    EXPECT_NEAR(q.corner_radius, 30 * s, 1e-3);
}

// A picture drawn later is drawn by the first draw list that shows it, once,
// whoever shares it; a hidden panel's never is.
TEST(UiDrawList, PicturesDrawnLaterAreDrawnWhenFirstShownAndOnce) {
    int drawn = 0;
    const Picture shared = Picture::drawn_later([&] {
        ++drawn;
        auto im = std::make_shared<Image>();
        im->width = im->height = 4;
        // 4 x 4 pixels of four bytes each, all opaque white.
        im->rgba.assign(64, 255);
        return std::shared_ptr<const Image>(std::move(im));
    });
    UiImage* hidden = nullptr;
    UiScene scene;
    scene.load(
        [&](Scene& s, GameObject& canvas) {
            // Both images get the same Picture, so the one that is drawn first has to leave its
            // result to the other.
            for (const char* name : {"one", "two"}) make_image(s, name, canvas, glm::vec4(1.0f)).set_sprite(shared);
            hidden = &make_image(s, "hidden", canvas, glm::vec4(1.0f));
            // Raises the same counter, so running it by mistake would break the counts below even
            // though it returns no image.
            hidden->set_sprite(Picture::drawn_later([&] {
                ++drawn;
                return std::shared_ptr<const Image>();
            }));
            hidden->game_object().set_active(false);
        },
        {1024, 768});
    EXPECT_EQ(drawn, 0) << "building the screen draws nothing";
    EXPECT_FALSE(shared.drawn());
    const UiDrawList list = draw(scene, {1024, 768});
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(shared.drawn());
    EXPECT_EQ(count_fill(list, UiQuad::Fill::image), 2u);
    for (const UiQuad& q : list.quads) EXPECT_EQ(q.image, shared.get());
    // The list is thrown away; this second build only shows that the finished picture is reused.
    draw(scene, {1024, 768});
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(hidden->picture().drawn());
}

TEST(UiDrawList, AFocusedFieldDrawsItsCaretAfterTheTextAndClipsIt) {
    UiScene scene;
    scene.load([](Scene& s, GameObject& canvas) { make_text_field(s, "name", canvas, "name"); });
    TextField& field = *scene.get("name").get_component<TextField>();
    field.focus();
    // Three letters but six bytes in UTF-8, so the quad count below also shows that glyphs are
    // made per character, not per byte.
    field.set_text("Аня");
    scene.step();
    const UiDrawList list = draw(scene);
    const UiRect text_rect = scene.rect("text");
    // Background, three letters, the caret (the placeholder is off).
    ASSERT_EQ(list.quads.size(), 5u);
    const UiQuad& caret = list.quads.back();
    EXPECT_EQ(caret.fill, UiQuad::Fill::solid);
    float glyph_right = 0.0f;
    // Quad 0 is the background and the last one the caret, which leaves 1 to 3 for the letters.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(list.quads[i].clip_min, text_rect.min);
        EXPECT_EQ(list.quads[i].clip_max, text_rect.max);
        glyph_right = std::max(glyph_right, list.quads[i].max.x);
    }
    // The caret stands at the end of the last letter's advance, not of its ink, hence a range
    // instead of an exact place.
    EXPECT_GE(caret.min.x, glyph_right - 3.0f);
    EXPECT_LE(caret.min.x, glyph_right + 8.0f);
    EXPECT_GT(caret.max.y - caret.min.y, 30.0f);

    // Far too much text: the end stays in view, the start is clipped off.
    field.set_text(std::string(80, 'W'));
    scene.step();
    const UiDrawList long_list = draw(scene);
    // text_rect is still the one read with the short text: its edges stay the reference while the
    // glyphs scroll past them. The caret must end up within 20 pixels of the right edge.
    const UiQuad& long_caret = long_list.quads.back();
    EXPECT_LE(long_caret.max.x, text_rect.max.x + 1.5f);
    EXPECT_GT(long_caret.min.x, text_rect.max.x - 20.0f);
    // Quad 1 is still the first letter, because scrolled-out glyphs stay in the list and are cut
    // by their clip rect.
    EXPECT_LT(long_list.quads[1].min.x, text_rect.min.x);  // the first W is scrolled out
}

}  // namespace
}  // namespace talmesa
