// The renderer drawing UI draw lists: solid rounded quads, clip rectangles,
// images and text from the glyph atlas. Needs a display: run under `xvfb-run -a`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/text/font.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/platform/driver_allocations.hpp"
#include "tests/support/gl_context.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

constexpr glm::ivec2 kSize{320, 240};

// Bytes are stored four to a pixel, row after row with the top row first. In a 320-wide image,
// pixel (120, 90) starts at byte (90 * 320 + 120) * 4 = 115680. Alpha is dropped and nothing
// checks the range, so callers must keep x and y inside the image.
glm::vec3 pixel(const Image& im, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]) / 255.0f;
}

::testing::AssertionResult near_colour(glm::vec3 got, glm::vec3 want, float tolerance = 3.5f / 255.0f) {
    // Channels are compared one by one. The default tolerance of 3.5 steps out of 255 accepts a
    // difference of three 8-bit steps and refuses four.
    const glm::vec3 d = glm::abs(got - want);
    if (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

UiQuad solid(glm::vec2 lo, glm::vec2 hi, glm::vec4 color, float radius = 0.0f) {
    UiQuad q;
    q.min = lo;
    q.max = hi;
    q.color = color;
    q.corner_radius = radius;
    return q;
}

// Gives each test a renderer, a scene and a log. A test fills a UiDrawList and reads the result of
// draw(). The log is kept for the whole test, so TearDown can also fail a test whose pixels were
// right.
class RenderGLUi : public testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before the context is used.
        if (IsSkipped()) return;
        log.set_echo(false);
        ASSERT_TRUE(context().bind_target(kSize));
        const DriverAllocations driver;
        ASSERT_TRUE(renderer.init(log));
        h.load_fixture([](Scene&) {});  // no camera: the frame starts black
    }
    // Every test's frames must leave the driver without complaints.
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too, and then the renderer was never
        // initialised.
        if (IsSkipped()) return;
        // The message is built only on failure, when the log holds at least the matching line, so
        // back() has something to return.
        EXPECT_FALSE(log.contains("renderer: GL error")) << log.lines().back();
        const DriverAllocations driver;
        renderer.shutdown();
    }
    // The scene goes first so that the UI blends over it. Each call renders a whole new frame, so
    // a test that draws several times doesn't see what its earlier lists left behind.
    Image draw(const UiDrawList& list) {
        const DriverAllocations driver;
        renderer.render(h.scene(), kSize);
        renderer.render_ui(list, kSize);
        return renderer.read_pixels();
    }

    // Declared before the renderer, which is given it in init(). Members are destroyed in reverse
    // order, so the log outlives the renderer.
    Log log;
    Harness h;
    Renderer renderer;
};

TEST_F(RenderGLUi, SolidQuadsAreRoundedAndBlendOverWhatIsThere) {
    UiDrawList list;
    // With radius 20 the top left arc is centred on (60, 50). Pixel (41, 31) has its centre at
    // (41.5, 31.5), about 26 px away, and so falls outside the shape.
    list.quads.push_back(solid({40, 30}, {200, 150}, {0.2f, 0.6f, 1.0f, 1.0f}, 20.0f));
    list.quads.push_back(solid({220, 30}, {300, 110}, {1.0f, 1.0f, 1.0f, 0.5f}));
    const Image im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 120, 90), {0.2f, 0.6f, 1.0f}));
    EXPECT_TRUE(near_colour(pixel(im, 120, 30), {0.2f, 0.6f, 1.0f}));  // the straight top edge
    EXPECT_TRUE(near_colour(pixel(im, 40, 90), {0.2f, 0.6f, 1.0f}));   // the straight left edge
    EXPECT_TRUE(near_colour(pixel(im, 41, 31), {0, 0, 0}));             // cut away by the corner
    EXPECT_TRUE(near_colour(pixel(im, 198, 148), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 39, 90), {0, 0, 0}));             // just outside
    // On the corner's arc the edge is smoothed: partly covered.
    const float arc = pixel(im, 46, 35).b;  // its centre is 19.8 px from the arc centre, radius 20
    // The fill's blue is 1 and the background is black, so the blue channel reads directly as
    // coverage.
    EXPECT_GT(arc, 0.05f);
    EXPECT_LT(arc, 0.95f);
    EXPECT_TRUE(near_colour(pixel(im, 260, 70), glm::vec3(0.5f), 4.5f / 255.0f));  // half white over black
    // Quads of different colour, radius and opacity must still go out in a single call.
    EXPECT_EQ(renderer.stats().ui_draw_calls, 1);
}

TEST_F(RenderGLUi, ClipRectangleCutsTheQuad) {
    UiDrawList list;
    UiQuad q = solid({0, 0}, {100, 100}, {1, 0, 0, 1});
    // Quad and clip overlap in x 50 to 100 and y 20 to 60. Of the samples below, only (75, 40)
    // lies in there; the others on this quad miss it to the left, above and below.
    q.clip_min = {50, 20};
    q.clip_max = {300, 60};
    list.quads.push_back(q);
    UiQuad gone = solid({150, 150}, {200, 200}, {0, 1, 0, 1});
    gone.clip_min = {0, 0};
    gone.clip_max = {10, 10};  // nowhere near: nothing drawn
    list.quads.push_back(gone);
    const Image im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 25, 40), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 75, 40), {1, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 75, 10), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 75, 80), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 175, 175), {0, 0, 0}));
}

TEST_F(RenderGLUi, ImageQuadShowsThePictureTopRowFirstAndUpdatesWithItsVersion) {
    Image picture;
    picture.width = 2;
    picture.height = 2;
    picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255,  // top: red, green
                    0, 0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
    UiDrawList list;
    UiQuad q;
    q.min = {100, 100};
    q.max = {140, 140};
    q.fill = UiQuad::Fill::image;
    // The quad holds a pointer, so the picture must outlive the draws, and later edits to it reach
    // the renderer without rebuilding the list.
    q.image = &picture;
    list.quads.push_back(q);
    Image im = draw(list);
    // Each texel covers 20 px, with its centre 10 px in. Samples about 2 px from the corners lie
    // outside those centres, away from any blending between neighbours.
    EXPECT_TRUE(near_colour(pixel(im, 102, 102), {1, 0, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 137, 102), {0, 1, 0}));
    EXPECT_TRUE(near_colour(pixel(im, 102, 137), {0, 0, 1}));
    EXPECT_TRUE(near_colour(pixel(im, 137, 137), {1, 1, 1}));

    picture.rgba[0] = 0;
    picture.rgba[2] = 255;  // top left turns blue ...
    im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 102, 102), {1, 0, 0})) << "... but only counts once the version moves";
    ++picture.version;
    im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 102, 102), {0, 0, 1}));

    // A broken picture is skipped, not a crash.
    Image broken;
    broken.width = 50;
    broken.height = 50;
    // The size claims 50 x 50 pixels, which needs 10000 bytes, but rgba is empty. The quad keeps
    // its old bounds, so (120, 120) is its middle.
    q.image = &broken;
    list.quads = {q};
    im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 120, 120), {0, 0, 0}));
}

// The bounding box of pixels that differ from `background`.
TextRect ink_box(const Image& im, glm::vec3 background) {
    // Starts inside out so that the first differing pixel sets all four sides. If none differs, it
    // comes back with left greater than right.
    TextRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const glm::vec3 d = glm::abs(pixel(im, x, y) - background);
            if (std::max({d.r, d.g, d.b}) <= 2.5f / 255.0f) continue;
            r.left = std::min(r.left, float(x));
            r.top = std::min(r.top, float(y));
            // Right and bottom are the far edges of the pixel: a single one at x = 5 gives left 5
            // and right 6.
            r.right = std::max(r.right, float(x + 1));
            r.bottom = std::max(r.bottom, float(y + 1));
        }
    return r;
}

// Layout rectangles are relative to the text's origin, so it is added to both corners. The caller
// must set list.atlas itself, as the quads carry only a page and its coordinates.
void add_text(UiDrawList& list, const TextLayout& layout, glm::vec2 origin, glm::vec4 color) {
    for (const GlyphQuad& g : layout.quads) {
        UiQuad q;
        q.min = origin + glm::vec2(g.rect.left, g.rect.top);
        q.max = origin + glm::vec2(g.rect.right, g.rect.bottom);
        q.uv_min = {g.uv.left, g.uv.top};
        q.uv_max = {g.uv.right, g.uv.bottom};
        q.color = color;
        q.fill = UiQuad::Fill::glyph;
        q.page = g.page;
        list.quads.push_back(q);
    }
}

TEST_F(RenderGLUi, TextInkLandsWhereTheLayoutPutsIt) {
    FontLoadResult loaded = Font::load(std::string(Font::default_regular_path));
    ASSERT_TRUE(loaded) << loaded.error;
    Font& font = *loaded.font;
    const glm::vec3 background(0.1f, 0.1f, 0.15f);
    const glm::vec2 origin(20.0f, 60.0f);
    // Each text brings new glyphs into the atlas, so each also proves the page is uploaded again.
    for (const char* text : {"Talmesa garage", "Мой гараж, Ёё", "Mixed: Привет 42"}) {
        SCOPED_TRACE(text);
        TextStyle style;
        style.size_px = 30;
        const TextLayout layout = layout_text(font, text, style);
        // Without ink there would be no box to compare, so the test stops here.
        ASSERT_FALSE(layout.ink.empty());
        UiDrawList list;
        list.atlas = &font.atlas();
        // Fills the whole target and comes first, so the text lands on top and ink_box() finds
        // only glyph pixels.
        list.quads.push_back(solid({0, 0}, glm::vec2(kSize), glm::vec4(background, 1.0f)));
        add_text(list, layout, origin, {1, 1, 1, 1});
        const Image im = draw(list);
        const TextRect found = ink_box(im, background);
        EXPECT_NEAR(found.left, origin.x + layout.ink.left, 2.0f);
        EXPECT_NEAR(found.top, origin.y + layout.ink.top, 2.0f);
        EXPECT_NEAR(found.right, origin.x + layout.ink.right, 2.0f);
        EXPECT_NEAR(found.bottom, origin.y + layout.ink.bottom, 2.0f);
        // Background and text share one call.
        EXPECT_EQ(renderer.stats().ui_draw_calls, 1);
    }
}

TEST_F(RenderGLUi, GlyphQuadsWithoutAnAtlasAreSkipped) {
    UiDrawList list;
    // White on black: were the quad drawn as a plain one, its middle would show it.
    UiQuad q = solid({10, 10}, {50, 50}, {1, 1, 1, 1});
    q.fill = UiQuad::Fill::glyph;
    list.quads.push_back(q);
    const Image im = draw(list);
    EXPECT_TRUE(near_colour(pixel(im, 30, 30), {0, 0, 0}));
    EXPECT_TRUE(log.contains("without an atlas"));
}

}  // namespace
}  // namespace talmesa
