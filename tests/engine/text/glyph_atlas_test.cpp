#include "engine/text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace talmesa {
namespace {

struct Placed {
    GlyphAtlas::Slot slot;
    int width;
    int height;
    std::uint8_t value;
};

// A solid bitmap of one value, so each placement can be told apart in the page.
std::vector<std::uint8_t> solid(int width, int height, std::uint8_t value) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), value);
}

TEST(TextGlyphAtlas, PacksWithoutOverlapAndKeepsPadding) {
    GlyphAtlas atlas(128, 1);
    std::vector<Placed> placed;
    // Mixed sizes like a real string's glyphs; values 1.. mark each one.
    const int sizes[][2] = {{10, 14}, {7, 20}, {12, 12}, {3, 3}, {20, 9}, {9, 14}, {15, 22}, {1, 1}};
    // Fill the page right up, so the last ones go wherever a gap is left.
    std::uint8_t value = 1;
    int refused = 0;
    for (int round = 0; round < 30; ++round) {
        for (const auto& size : sizes) {
            const auto bitmap = solid(size[0], size[1], value);
            if (auto slot = atlas.insert(size[0], size[1], bitmap.data(), size[0])) {
                placed.push_back({*slot, size[0], size[1], value});
                value = static_cast<std::uint8_t>(value % 255 + 1);
            } else {
                ++refused;
            }
        }
    }
    ASSERT_EQ(atlas.page_count(), 1u);
    ASSERT_GT(refused, 0);
    ASSERT_GT(placed.size(), 60u);
    const GlyphAtlas::Page& page = atlas.page(0);
    // Each bitmap is intact (nothing drew over it) and its one-texel border is empty.
    for (const Placed& p : placed) {
        for (int y = p.slot.y - 1; y <= p.slot.y + p.height; ++y) {
            for (int x = p.slot.x - 1; x <= p.slot.x + p.width; ++x) {
                ASSERT_GE(x, 0);
                ASSERT_GE(y, 0);
                ASSERT_LT(x, page.width);
                ASSERT_LT(y, page.height);
                const bool inside = x >= p.slot.x && x < p.slot.x + p.width && y >= p.slot.y &&
                                    y < p.slot.y + p.height;
                ASSERT_EQ(page.at(x, y), inside ? p.value : 0)
                    << "bitmap " << int(p.value) << " at " << x << "," << y;
            }
        }
    }
}

TEST(TextGlyphAtlas, StartsNewPagesUpToTheLimitThenRejects) {
    GlyphAtlas atlas(32, 2);
    const auto bitmap = solid(12, 12, 200);
    // Four 12x12 bitmaps with their padding take a 32x32 page.
    std::vector<GlyphAtlas::Slot> slots;
    while (auto slot = atlas.insert(12, 12, bitmap.data(), 12)) slots.push_back(*slot);
    EXPECT_EQ(slots.size(), 8u);
    EXPECT_EQ(atlas.page_count(), 2u);
    EXPECT_EQ(slots.front().page, 0);
    EXPECT_EQ(slots.back().page, 1);
    EXPECT_EQ(atlas.rejected_count(), 1u);
    // A full atlas for one size is not full for all: small bitmaps still fit
    // in the space the big ones left, and earlier slots are untouched.
    const auto dot = solid(2, 2, 9);
    EXPECT_TRUE(atlas.insert(2, 2, dot.data(), 2).has_value());
    EXPECT_EQ(atlas.page(0).at(slots.front().x, slots.front().y), 200);
}

TEST(TextGlyphAtlas, LastGapsGoToShelvesTallEnough) {
    GlyphAtlas atlas(32, 1);
    // A short shelf on top, then two tall ones that use the rest of the page's height.
    const auto small = solid(4, 4, 1);
    const auto tall = solid(12, 12, 2);
    const auto mid = solid(6, 6, 3);
    const auto a = atlas.insert(4, 4, small.data(), 4);
    const auto b = atlas.insert(12, 12, tall.data(), 12);
    const auto c = atlas.insert(12, 12, tall.data(), 12);
    ASSERT_TRUE(a && b && c);
    // No room for a new shelf; the short one has width to spare but not height.
    const auto d = atlas.insert(6, 6, mid.data(), 6);
    ASSERT_TRUE(d);
    const auto& page = atlas.page(0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(page.at(b->x + x, b->y + y), 2) << x << "," << y;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(page.at(d->x + x, d->y + y), 3);
}

TEST(TextGlyphAtlas, OversizedBitmapIsRejectedWithoutUsingAPage) {
    GlyphAtlas atlas(32, 1);
    const auto big = solid(40, 5, 1);
    EXPECT_FALSE(atlas.insert(40, 5, big.data(), 40).has_value());
    EXPECT_EQ(atlas.page_count(), 0u);
    EXPECT_EQ(atlas.rejected_count(), 1u);
}

TEST(TextGlyphAtlas, VersionMovesOnlyWhenPixelsChange) {
    GlyphAtlas atlas(64, 2);
    const auto bitmap = solid(4, 4, 50);
    ASSERT_TRUE(atlas.insert(4, 4, bitmap.data(), 4));
    const std::uint64_t after_first = atlas.version();
    const std::uint64_t page_first = atlas.page(0).version;
    EXPECT_GT(after_first, 0u);

    // An empty bitmap (a space) changes nothing to upload.
    ASSERT_TRUE(atlas.insert(0, 0, nullptr, 0));
    EXPECT_EQ(atlas.version(), after_first);

    ASSERT_TRUE(atlas.insert(4, 4, bitmap.data(), 4));
    EXPECT_GT(atlas.version(), after_first);
    EXPECT_GT(atlas.page(0).version, page_first);
}

TEST(TextGlyphAtlas, CopiesRowsByPitch) {
    GlyphAtlas atlas(32, 1);
    // 3x2 bitmap inside rows of 5 bytes; the last two bytes of a row are not part of it.
    const std::uint8_t rows[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    const auto slot = atlas.insert(3, 2, rows, 5);
    ASSERT_TRUE(slot);
    const auto& page = atlas.page(0);
    EXPECT_EQ(page.at(slot->x, slot->y), 1);
    EXPECT_EQ(page.at(slot->x + 2, slot->y), 3);
    EXPECT_EQ(page.at(slot->x, slot->y + 1), 4);
    EXPECT_EQ(page.at(slot->x + 2, slot->y + 1), 6);
    EXPECT_EQ(page.at(slot->x + 3, slot->y), 0);
}

TEST(TextGlyphAtlas, RejectsBadConfiguration) {
    EXPECT_THROW(GlyphAtlas(30, 1), std::invalid_argument);  // rows must stay 4-byte aligned
    EXPECT_THROW(GlyphAtlas(8, 1), std::invalid_argument);
    EXPECT_THROW(GlyphAtlas(64, 0), std::invalid_argument);
}

}  // namespace
}  // namespace talmesa
