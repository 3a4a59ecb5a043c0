// Icons drawn from vector shapes: anti-aliased, the right colours, cached.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/ui/icons.hpp"
#include "engine/ui/vector_raster.hpp"

namespace talmesa {
namespace {

// Draws shapes and icons into images in memory and judges them by their bytes, with no stored
// reference pictures. Total alpha serves as the covered area, the count of half-covered pixels
// shows how soft the edges are, and single sampled points give colours and holes. The first tests
// drive the rasteriser directly. The later ones go through the icon cache, whose entries are
// compared by address as well as by content.
constexpr float kPi = 3.14159265f;

// Channels are widened to int, so sums and margins such as coin.r + 60 are ordinary arithmetic.
struct Rgba {
    int r, g, b, a;
};

// Reads the pixel under a point given as fractions of the image. On a 64-pixel image, 0.5 gives
// column and row 32, hence byte (32 * 64 + 32) * 4 = 8320. The min keeps 1.0 on the last pixel;
// there is no lower bound, so u and v must not be negative.
Rgba pixel(const Image& img, float u, float v) {
    const int x = std::min(img.width - 1, static_cast<int>(u * static_cast<float>(img.width)));
    const int y = std::min(img.height - 1, static_cast<int>(v * static_cast<float>(img.height)));
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Adds up every fourth byte as a fraction, which gives the covered area in pixels: one full pixel
// and one at alpha 51 make 1.2.
double alpha_sum(const Image& img) {
    double sum = 0.0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i] / 255.0;
    return sum;
}

TEST(UiVectorRaster, CircleCoversItsAreaWithSoftEdges) {
    VectorRaster r(100);
    r.fill(shapes::circle({0.5f, 0.5f}, 0.3f), glm::vec4(1.0f));
    const Image img = r.image();
    // A radius of 0.3 on a 100-pixel raster is 30 pixels, so the area is about 2827 pixels, give
    // or take 28.
    EXPECT_NEAR(alpha_sum(img), kPi * 30.0 * 30.0, kPi * 30.0 * 30.0 * 0.01);
    int partial = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) partial += img.rgba[i] > 0 && img.rgba[i] < 255;
    // Roughly one ring of edge pixels, neither none (aliased) nor a blur.
    EXPECT_GT(partial, 100);
    // The circumference is about 188 pixels, which lies well between the two bounds.
    EXPECT_LT(partial, 400);
    EXPECT_EQ(pixel(img, 0.5f, 0.5f).a, 255);
    EXPECT_EQ(pixel(img, 0.1f, 0.1f).a, 0);
}

TEST(UiVectorRaster, PolygonsFillEvenOddAndEraseCutsHoles) {
    VectorRaster r(64);
    r.fill(shapes::polygon({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}), glm::vec4(1, 0, 0, 1));
    r.erase(shapes::rounded_rect({0.4f, 0.4f}, {0.6f, 0.6f}, 0.0f));
    const Image img = r.image();
    // The square is 0.8 on a side and the hole 0.2, leaving 0.64 - 0.04 = 0.6 of the 4096 pixels,
    // about 2458.
    EXPECT_NEAR(alpha_sum(img), 64.0 * 64.0 * (0.64 - 0.04), 64.0 * 64.0 * 0.005);
    EXPECT_EQ(pixel(img, 0.5f, 0.5f).a, 0);
    const Rgba solid = pixel(img, 0.2f, 0.2f);
    EXPECT_EQ(solid.r, 255);
    EXPECT_EQ(solid.g, 0);
    EXPECT_EQ(solid.a, 255);
    // Painting half-transparent blue over red mixes them.
    r.fill(shapes::circle({0.2f, 0.2f}, 0.05f), glm::vec4(0, 0, 1, 0.5f));
    // The image is taken again because img is a copy made before the blue was painted.
    const Rgba mixed = pixel(r.image(), 0.2f, 0.2f);
    // Half of 255 from each colour is 127.5, and the tolerance covers rounding. Alpha stays full
    // because the red beneath was opaque.
    EXPECT_NEAR(mixed.r, 128, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
    EXPECT_EQ(mixed.a, 255);
}

class UiIcons : public ::testing::TestWithParam<IconKind> {};

TEST_P(UiIcons, DrawnAntiAliasedWithinTheSquare) {
    const Image& img = icon(GetParam(), 96);
    // These are ASSERTs because the corner samples further down index the buffer by this size.
    ASSERT_EQ(img.width, 96);
    ASSERT_EQ(img.height, 96);
    ASSERT_EQ(img.rgba.size(), 96u * 96u * 4u);
    const double coverage = alpha_sum(img) / (96.0 * 96.0);
    // Of 9216 pixels, between about 1106 and 7373 must be covered, so neither a blank icon nor a
    // filled square passes.
    EXPECT_GT(coverage, 0.12) << icon_name(GetParam());
    EXPECT_LT(coverage, 0.8) << icon_name(GetParam());
    int partial = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) partial += img.rgba[i] > 0 && img.rgba[i] < 255;
    EXPECT_GT(partial, 40) << icon_name(GetParam());
    // A margin: nothing touches the very corners.
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {0.999f, 0.0f}, {0.0f, 0.999f}, {0.999f, 0.999f}})
        EXPECT_EQ(pixel(img, u, v).a, 0) << icon_name(GetParam());
}

// The kinds are listed by hand, so a new one gets the drawing checks only once it is added here.
// The names become part of the test names, so icon_name must give unique ones made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(UiKinds, UiIcons,
                         ::testing::Values(IconKind::coin, IconKind::gold_part, IconKind::gear, IconKind::wrench,
                                           IconKind::wheel, IconKind::house, IconKind::car, IconKind::arrow,
                                           IconKind::close, IconKind::phone, IconKind::paint_can, IconKind::spoiler,
                                           IconKind::speedometer, IconKind::gas_pedal, IconKind::brake_pedal,
                                           IconKind::hand_brake, IconKind::boost, IconKind::horn),
                         [](const auto& info) { return std::string(icon_name(info.param)); });

TEST(UiIconSet, EveryKindIsItsOwnPicture) {
    std::set<std::vector<std::uint8_t>> seen;
    // Equal pictures collapse into one set entry, so the final size falls short of count if two
    // kinds look alike. The loop relies on the kinds being numbered from 0 up to count without
    // gaps.
    for (int k = 0; k < static_cast<int>(IconKind::count); ++k) seen.insert(icon(static_cast<IconKind>(k), 48).rgba);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(IconKind::count));
}

TEST(UiIconSet, CachedPerKindAndSizeWithSizesClamped) {
    const Image& a = icon(IconKind::wheel, 64);
    // Comparing addresses tells a cache hit from an equal picture drawn again.
    EXPECT_EQ(&a, &icon(IconKind::wheel, 64));
    EXPECT_NE(&a, &icon(IconKind::wheel, 65));
    EXPECT_NE(&a, &icon(IconKind::car, 64));
    EXPECT_EQ(icon(IconKind::close, 0).width, kMinIconSize);
    // Both requests reach the same entry, so out-of-range sizes do not add entries of their own.
    EXPECT_EQ(&icon(IconKind::close, -5), &icon(IconKind::close, kMinIconSize));
    EXPECT_EQ(icon(IconKind::close, 1 << 20).width, kMaxIconSize);
    // The cache hands out what a fresh drawing gives.
    EXPECT_EQ(a.rgba, draw_icon(IconKind::wheel, 64).rgba);
}

TEST(UiIconSet, MoneyIsGreenGoldPartsAmberTheRestWhite) {
    const Rgba coin = pixel(icon(IconKind::coin, 96), 0.3f, 0.5f);
    // Full alpha comes first, so the colour is read inside the shape and not on a blended edge.
    EXPECT_EQ(coin.a, 255);
    EXPECT_GT(coin.g, coin.r + 60);
    EXPECT_GT(coin.g, coin.b + 60);
    // Sampled above the middle, because the centre of this icon is a hole.
    const Rgba gold = pixel(icon(IconKind::gold_part, 96), 0.5f, 0.2f);
    EXPECT_EQ(gold.a, 255);
    EXPECT_GT(gold.r, gold.b + 100);
    EXPECT_GT(gold.g, gold.b + 60);
    EXPECT_GT(gold.r, gold.g);
    const Rgba close = pixel(icon(IconKind::close, 96), 0.5f, 0.5f);
    EXPECT_EQ(close.a, 255);
    // The sum reaches 765 only if all three channels are 255.
    EXPECT_EQ(close.r + close.g + close.b, 3 * 255);
    // Through the hole of a gear, and the open spaces of a wheel.
    EXPECT_EQ(pixel(icon(IconKind::gear, 96), 0.5f, 0.5f).a, 0);
    EXPECT_EQ(pixel(icon(IconKind::gold_part, 96), 0.5f, 0.5f).a, 0);
    EXPECT_EQ(pixel(icon(IconKind::wheel, 96), 0.5f, 0.5f).a, 0);
    // The arrow points right: more ink at its head's base than at its tail.
    const Image& arrow = icon(IconKind::arrow, 96);
    // Both samples lie at the same height above the middle line, so only the distance along the
    // arrow differs.
    EXPECT_EQ(pixel(arrow, 0.6f, 0.25f).a, 255);
    EXPECT_EQ(pixel(arrow, 0.15f, 0.25f).a, 0);
}

}  // namespace
}  // namespace talmesa
