/*
 * Checks font loading, glyph measurement, kerning and rasterising against the DejaVu Sans faces. A
 * glyph can be measured alone or also rasterised, which copies its bitmap into a GlyphAtlas page
 * and gives it a slot; several tests then read the page back through that slot to see real ink.
 * Most tests share one font and therefore one atlas that keeps filling up, so they compare values
 * before and after a step and don't assume an empty atlas. The shared-atlas and full-atlas tests
 * create their own, and the load-error tests work on broken files in a temporary folder.
 */
#include "engine/text/font.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace talmesa {
namespace {

// Counts the non-zero texels of a glyph's bitmap in its atlas page.
int inked_texels(const GlyphAtlas& atlas, const Glyph& glyph) {
    // The slot gives the page and the top-left texel, the glyph gives the size. Every non-zero
    // texel counts as one however faint it is, so the result measures covered area, not darkness.
    // Call it only for a glyph with `in_atlas` set, as otherwise the slot points at no bitmap.
    const auto& page = atlas.page(static_cast<std::size_t>(glyph.slot.page));
    int count = 0;
    for (int y = glyph.slot.y; y < glyph.slot.y + glyph.height; ++y)
        for (int x = glyph.slot.x; x < glyph.slot.x + glyph.width; ++x) count += page.at(x, y) != 0;
    return count;
}

// The font is loaded once for the whole suite. Bitmaps rasterised by one test are still cached in
// the next, so no test may rely on being the first to ask for a glyph.
class TextFont : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto loaded = Font::load(std::string(Font::default_regular_path));
        ASSERT_TRUE(loaded) << loaded.error;
        // Ownership passes from the load result to the raw static pointer, and TearDownTestSuite
        // deletes it.
        font_ = loaded.font.release();
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    static Font* font_;
};
Font* TextFont::font_ = nullptr;

TEST_F(TextFont, MetricsArePlausibleAndScale) {
    const FontMetrics m32 = font_->metrics(32);
    const FontMetrics m64 = font_->metrics(64);
    EXPECT_GT(m32.ascender, 20.0f);
    EXPECT_LT(m32.descender, -4.0f);
    // The descender is negative, so subtracting it adds the depth below the baseline: an ascender
    // of 30 and a descender of -8 would need a line of at least 38.
    EXPECT_GE(m32.line_height, m32.ascender - m32.descender);
    // Doubling the size need not double the metrics exactly, so two pixels are allowed for
    // rounding.
    EXPECT_NEAR(m64.ascender, 2.0f * m32.ascender, 2.0f);
    EXPECT_NEAR(m64.line_height, 2.0f * m32.line_height, 2.0f);
    EXPECT_EQ(font_->family_name(), "DejaVu Sans");
}

TEST_F(TextFont, KernsPairsTheFontKerns) {
    ASSERT_TRUE(font_->has_kerning());
    const Glyph a = font_->glyph(U'A', 48);
    const Glyph v = font_->glyph(U'V', 48);
    const Glyph o = font_->glyph(U'o', 48);
    EXPECT_LT(font_->kerning(a, v, 48), -1.0f);
    // Kerning is per pair, and scales with the size.
    EXPECT_EQ(font_->kerning(o, o, 48), 0.0f);
    EXPECT_NEAR(font_->kerning(a, v, 96), 2.0f * font_->kerning(a, v, 48), 0.01f);
}

TEST_F(TextFont, RasterisedGlyphHasInkInItsAtlasRect) {
    const GlyphAtlas& atlas = font_->atlas();
    for (char32_t cp : {U'Ж', U'Ё', U'₽', U'g'}) {
        const Glyph glyph = font_->rasterized_glyph(cp, 40);
        ASSERT_TRUE(glyph.in_atlas) << std::hex << static_cast<std::uint32_t>(cp);
        EXPECT_FALSE(glyph.missing);
        EXPECT_GT(glyph.width, 8);
        EXPECT_GT(glyph.height, 8);
        // Much of a solid letter's box is covered; an all-zero rect means a wrong copy.
        EXPECT_GT(inked_texels(atlas, glyph), glyph.width * glyph.height / 5) << std::hex << static_cast<std::uint32_t>(cp);
    }
    // Descenders hang below the baseline; flat-bottomed capitals sit exactly on
    // it (hinting snaps them) and reach cap height above it.
    const Glyph g = font_->rasterized_glyph(U'g', 40);
    // `top` is measured from the baseline and grows downward, the opposite of the ascender's sign.
    // `top + height` is thus the bottom edge: above 0 hangs below the baseline, 0 rests on it. For
    // the capitals, 0.73 * 40 = 29.2, so their height must lie within 2 pixels of that.
    EXPECT_GT(g.top + g.height, 4);
    for (char32_t cp : {U'Ж', U'Н', U'E'}) {
        const Glyph cap = font_->rasterized_glyph(cp, 40);
        EXPECT_EQ(cap.top + cap.height, 0) << std::hex << static_cast<std::uint32_t>(cp);
        EXPECT_NEAR(-cap.top, 0.73f * 40, 2.0f) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST_F(TextFont, AtlasVersionMovesOnlyForNewBitmaps) {
    // Puts the bitmap in the atlas first, whatever ran before, so the version read next already
    // includes it.
    font_->rasterized_glyph(U'Щ', 30);
    const std::uint64_t version = font_->atlas().version();
    font_->rasterized_glyph(U'Щ', 30);       // cached
    font_->glyph(U'Ю', 57);                  // measured only
    font_->rasterized_glyph(U' ', 30);       // no ink
    EXPECT_EQ(font_->atlas().version(), version);
    font_->rasterized_glyph(U'Щ', 31);       // a new size is a new bitmap
    EXPECT_GT(font_->atlas().version(), version);
}

TEST_F(TextFont, MissingCharacterFallsBackToAVisibleGlyph) {
    // The fallback must be something a player can see: it is flagged as missing, yet it has an
    // advance, an atlas slot and ink, and it takes no kerning.
    const char32_t han = U'中';  // DejaVu Sans has no CJK
    EXPECT_FALSE(font_->has_glyph(han));
    const Glyph glyph = font_->rasterized_glyph(han, 32);
    EXPECT_TRUE(glyph.missing);
    EXPECT_GT(glyph.advance, 0.0f);
    ASSERT_TRUE(glyph.in_atlas);
    EXPECT_GT(inked_texels(font_->atlas(), glyph), 0);
    EXPECT_EQ(font_->kerning(glyph, font_->glyph(U'V', 32), 32), 0.0f);
}

TEST_F(TextFont, SizesAreClamped) {
    // Out-of-range sizes are measured as the nearest limit and not refused: 0 gives the same
    // advance as the minimum, 100000 the same as the maximum.
    EXPECT_EQ(font_->glyph(U'a', 0).advance, font_->glyph(U'a', Font::min_size_px).advance);
    EXPECT_EQ(font_->glyph(U'a', 100000).advance, font_->glyph(U'a', Font::max_size_px).advance);
}

TEST(TextFontShared, RegularAndBoldShareOneAtlas) {
    auto atlas = std::make_shared<GlyphAtlas>();
    auto regular = Font::load(std::string(Font::default_regular_path), atlas);
    auto bold = Font::load(std::string(Font::default_bold_path), atlas);
    ASSERT_TRUE(regular) << regular.error;
    ASSERT_TRUE(bold) << bold.error;
    EXPECT_EQ(&regular.font->atlas(), &bold.font->atlas());

    const Glyph r = regular.font->rasterized_glyph(U'Ж', 48);
    const Glyph b = bold.font->rasterized_glyph(U'Ж', 48);
    EXPECT_GT(b.advance, r.advance);  // really the bold face
    ASSERT_TRUE(r.in_atlas && b.in_atlas);
    // The same character at the same size must get a separate slot for each face; a cache entry
    // shared by both fonts would draw one of them with the other's bitmap.
    EXPECT_FALSE(r.slot.page == b.slot.page && r.slot.x == b.slot.x && r.slot.y == b.slot.y);
    EXPECT_GT(inked_texels(*atlas, b), inked_texels(*atlas, r));
}

TEST(TextFontSmallAtlas, FullAtlasDrawsNothingButKeepsMetrics) {
    // Two pages of 64x64 texels can't hold the 32 capitals from А to Я at 30 pixels, so the atlas
    // runs out partway through the loop.
    auto atlas = std::make_shared<GlyphAtlas>(64, 2);
    auto loaded = Font::load(std::string(Font::default_regular_path), atlas);
    ASSERT_TRUE(loaded) << loaded.error;
    Font& font = *loaded.font;
    int placed = 0;
    int refused = 0;
    for (char32_t cp = U'А'; cp <= U'Я'; ++cp) {
        const Glyph glyph = font.rasterized_glyph(cp, 30);
        EXPECT_GT(glyph.advance, 10.0f);
        (glyph.in_atlas ? placed : refused) += 1;
    }
    EXPECT_EQ(atlas->page_count(), 2u);
    EXPECT_GT(placed, 4);
    EXPECT_GT(refused, 0);
    // Each letter is asked for once, so every refusal here matches exactly one rejected insert.
    EXPECT_EQ(atlas->rejected_count(), static_cast<std::size_t>(refused));
}

class TextFontLoadError : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and `pattern` holds
        // the real folder name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "talmesa_text_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(TextFontLoadError, BadFilesGiveAnErrorNamingTheFile) {
    // The start of a real TrueType header followed by nothing.
    const std::string truncated_ttf("\x00\x01\x00\x00\x00\x14\x00\x00", 8);
    // The write calls create their files while the list is being built. The truncated header is
    // constructed with an explicit length of 8 because it contains zero bytes, which would
    // otherwise end the string at once.
    const std::vector<std::filesystem::path> paths = {
        dir_ / "absent.ttf",
        dir_,  // a folder
        write("empty.ttf", ""),
        write("text.ttf", "this is not a font at all, just some words\n"),
        write("truncated.ttf", truncated_ttf),
    };
    for (const auto& path : paths) {
        const FontLoadResult result = Font::load(path);
        EXPECT_FALSE(result) << path;
        EXPECT_EQ(result.font, nullptr);
        EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace talmesa
