/*
 * Checks measuring and laying out text with the real default font: widths, kerning, glyph quads,
 * alignment, wrapping and best-fit sizing. Tests build a TextStyle with style(), hand it to
 * layout_text() or measure(), and compare lines, rectangles and quads with font metrics or with a
 * second layout. The font is a static pointer shared by the tests of a suite, so glyphs that one
 * test puts into the atlas are still there for the next. Coordinates are pixels with y growing
 * downwards, and line ranges are byte offsets into the UTF-8 input.
 */
#include "engine/text/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/text/utf8.hpp"

namespace talmesa {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // Runs once per suite. The aliases below make separate suites out of this one class, so each
    // of them loads its own font and starts with a fresh atlas.
    static void SetUpTestSuite() {
        auto loaded = Font::load(std::string(Font::default_regular_path));
        ASSERT_TRUE(loaded) << loaded.error;
        // Takes ownership out of the load result, which would otherwise destroy the font at the
        // end of this function. TearDownTestSuite() deletes it.
        font_ = loaded.font.release();
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }

    // A width or height of 0 means no box in that direction: nothing wraps for lack of width, and
    // alignment is about the origin instead of within a box.
    static TextStyle style(int size, float width = 0.0f, float height = 0.0f) {
        TextStyle s;
        s.size_px = size;
        s.box_width = width;
        s.box_height = height;
        return s;
    }
    // Measured without a box, so wrapping can't shorten the result and it is the width of the text
    // on a single line.
    static float width_of(std::string_view text, int size) { return measure(*font_, text, style(size)).width; }

    // Cuts the lines out of the source text by their half-open byte ranges, so text must be the
    // very string that was laid out. Spaces and newlines dropped at a break lie between two ranges
    // and don't show up; a blank line has begin equal to end and gives "".
    static std::vector<std::string> line_texts(std::string_view text, const TextLayout& layout) {
        std::vector<std::string> out;
        for (const TextLine& line : layout.lines)
            out.emplace_back(text.substr(line.byte_begin, line.byte_end - line.byte_begin));
        return out;
    }

    static Font* font_;
};
Font* TextLayoutTest::font_ = nullptr;

using TextLayoutWidth = TextLayoutTest;

// Lays out longer and longer prefixes and wants both the advance width and the ink width to grow
// strictly. A letter that was dropped, or placed on top of the one before, would leave one of them
// unchanged.
TEST_F(TextLayoutWidth, GrowsWithEveryLetter) {
    for (const std::string text : {"Garage AV Wave", "мой гараж Ёё ₽"}) {
        const std::u32string cps = utf8::decode(text);
        float previous_advance = 0.0f;
        float previous_ink = 0.0f;
        for (std::size_t n = 1; n <= cps.size(); ++n) {
            if (cps[n - 1] == U' ') continue;  // trailing spaces don't count
            // The prefix is cut in code points and encoded again. Cutting the bytes would split
            // two-byte Cyrillic letters and measure replacement characters instead.
            const std::string prefix = utf8::encode(std::u32string_view(cps).substr(0, n));
            const TextLayout layout = layout_text(*font_, prefix, style(32));
            EXPECT_GT(layout.block.width(), previous_advance) << prefix;
            EXPECT_GT(layout.ink.width(), previous_ink) << prefix;
            // measure() and layout_text() must agree on width, since callers may size a box with
            // one and fill it with the other.
            EXPECT_NEAR(measure(*font_, prefix, style(32)).width, layout.block.width(), 1e-4) << prefix;
            previous_advance = layout.block.width();
            previous_ink = layout.ink.width();
        }
    }
}

TEST_F(TextLayoutWidth, KerningNarrowsPairs) {
    const int size = 64;
    // The sum of the plain advances is the width without kerning. The pair has to be over 2 pixels
    // narrower than that, yet wider than half of it, so that letters collapsed onto each other
    // don't pass for kerning.
    const float apart = font_->glyph(U'A', size).advance + font_->glyph(U'V', size).advance;
    EXPECT_LT(width_of("AV", size), apart - 2.0f);
    EXPECT_GT(width_of("AV", size), 0.5f * apart);
}

using TextLayoutGlyphs = TextLayoutTest;

TEST_F(TextLayoutGlyphs, CyrillicLettersHaveInk) {
    const std::string text = "мой гараж";
    const TextLayout layout = layout_text(*font_, text, style(40));
    ASSERT_EQ(layout.quads.size(), 8u);  // one per letter, none for the space
    for (const GlyphQuad& quad : layout.quads) {
        EXPECT_FALSE(font_->glyph(quad.code_point, 40).missing) << std::hex << static_cast<std::uint32_t>(quad.code_point);
        EXPECT_GT(quad.rect.width(), 5.0f);
        EXPECT_GT(quad.rect.height(), 10.0f);
    }
    // From the breve of й to the tail of р: most of a line, never more.
    EXPECT_GT(layout.ink.height(), 0.6f * 40);
    EXPECT_LE(layout.ink.height(), font_->metrics(40).line_height);
    // The same text without its space. The space has no quad, so quad i belongs to letter i of
    // this string.
    const std::u32string cps = utf8::decode("мойгараж");
    for (std::size_t i = 0; i < cps.size(); ++i) EXPECT_EQ(layout.quads[i].code_point, cps[i]);
}

TEST_F(TextLayoutGlyphs, DiaeresisAndRoubleAreRealGlyphs) {
    // Ё is Е with dots: same base line, ink reaching higher.
    const TextLayout yo = layout_text(*font_, "Ё", style(48));
    const TextLayout ye = layout_text(*font_, "Е", style(48));
    // Smaller y is higher, so the dots put the top of Ё above the top of Е by more than 4 pixels.
    EXPECT_LT(yo.ink.top, ye.ink.top - 4.0f);
    // Compared exactly, which works because glyph quads lie on whole pixels and both strings have
    // the same size and style.
    EXPECT_EQ(yo.ink.bottom, ye.ink.bottom);
    EXPECT_EQ(ye.ink.bottom, ye.lines[0].baseline);  // sits on the baseline
    const TextLayout rouble = layout_text(*font_, "₽", style(48));
    ASSERT_EQ(rouble.quads.size(), 1u);
    EXPECT_FALSE(font_->glyph(U'₽', 48).missing);
}

TEST_F(TextLayoutGlyphs, MissingAndInvalidCharactersStillTakeRoom) {
    // The literal is split because b is a hex digit: written in one piece, the escape would run on
    // and swallow it.
    const std::string text = "a中\xFF" "b";
    const TextLayout layout = layout_text(*font_, text, style(32, 300, 100));
    EXPECT_EQ(layout.quads.size(), 4u);  // a, a box for 中, U+FFFD for the bad byte, b
    // The box and the replacement character stand between a and b, so they must push the ink at
    // least 20 pixels wider than that of "ab" alone.
    EXPECT_GT(layout.ink.width(), layout_text(*font_, "ab", style(32)).ink.width() + 20.0f);
    // Control characters take no room and draw nothing.
    EXPECT_EQ(layout_text(*font_, "a\r\x01" "b", style(32)).quads.size(), 2u);
    EXPECT_FLOAT_EQ(width_of("a\r\x01" "b", 32), width_of("ab", 32));
}

// Multiplying uv by the page size gives texels. If a quad is as many pixels wide and high as it
// has texels, and starts on a whole pixel, sampling hits texel centres and the glyph isn't
// blurred.
TEST_F(TextLayoutGlyphs, QuadsMapTexelsOneToOneOntoInkedPixels) {
    const TextLayout layout = layout_text(*font_, "Ёлка ₽ Garage", style(36, 500, 80));
    const GlyphAtlas& atlas = font_->atlas();
    const float page = static_cast<float>(atlas.page_size());
    ASSERT_EQ(layout.quads.size(), 11u);
    for (const GlyphQuad& q : layout.quads) {
        EXPECT_GE(q.uv.left, 0.0f);
        EXPECT_LE(q.uv.right, 1.0f);
        EXPECT_GE(q.uv.top, 0.0f);
        EXPECT_LE(q.uv.bottom, 1.0f);
        EXPECT_FLOAT_EQ(q.uv.width() * page, q.rect.width());
        EXPECT_FLOAT_EQ(q.uv.height() * page, q.rect.height());
        EXPECT_EQ(q.rect.left, std::floor(q.rect.left));  // whole pixels
        EXPECT_EQ(q.rect.top, std::floor(q.rect.top));
        const auto& pixels = atlas.page(static_cast<std::size_t>(q.page));
        // Reads the atlas page under the quad's uv rectangle. Sizes could match while the uv
        // pointed at an empty part of the page; at least one non-zero texel rules that out.
        int ink = 0;
        for (int y = static_cast<int>(q.uv.top * page); y < static_cast<int>(q.uv.bottom * page); ++y)
            for (int x = static_cast<int>(q.uv.left * page); x < static_cast<int>(q.uv.right * page); ++x)
                ink += pixels.at(x, y) != 0;
        EXPECT_GT(ink, 0) << std::hex << static_cast<std::uint32_t>(q.code_point);
    }
}

TEST_F(TextLayoutGlyphs, LayingOutCachedTextLeavesTheAtlasAlone) {
    const std::string text = "Купить за 500 ₽";
    layout_text(*font_, text, style(44));
    // Taken after the first layout, which may itself have added glyphs.
    const std::uint64_t version = font_->atlas().version();
    layout_text(*font_, text, style(44));
    // New letters at a new size, but only measured: measuring must not put glyphs into the atlas.
    measure(*font_, "Совсем другой текст", style(45));
    EXPECT_EQ(font_->atlas().version(), version);
    // The "!" is the one glyph not yet cached at size 44. This relies on no other test of this
    // suite laying it out at that size, because they share the font and its atlas.
    layout_text(*font_, text + "!", style(44));
    EXPECT_GT(font_->atlas().version(), version);
}

// Empty text still has a line with the full line height, so a label or text field doesn't collapse
// when its text is cleared. Its ink rectangle is empty, as there are no quads to enclose.
TEST_F(TextLayoutGlyphs, EmptyTextIsOneEmptyLine) {
    const TextLayout layout = layout_text(*font_, "", style(32, 200, 100));
    EXPECT_TRUE(layout.quads.empty());
    EXPECT_TRUE(layout.ink.empty());
    EXPECT_EQ(layout.line_count(), 1u);
    EXPECT_FLOAT_EQ(layout.block.height(), font_->metrics(32).line_height);
}

struct AlignCase {
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    HAlign h;
    VAlign v;
};

// Gets the shared font from the fixture and the table row from the parameter interface.
class TextLayoutAlign : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextLayoutAlign, PlacesInkWhereAsked) {
    const AlignCase& c = GetParam();
    const float box_w = 400.0f;
    const float box_h = 120.0f;
    // Ё reaches the top of the line, р and g its bottom.
    for (const char* text : {"Garage", "Ёжик", "мой гараж"}) {
        TextStyle s = style(32, box_w, box_h);
        s.h_align = c.h;
        s.v_align = c.v;
        const TextLayout layout = layout_text(*font_, text, s);
        const TextRect& ink = layout.ink;
        // Side bearings are a pixel or two; the ink stays that close to the asked place.
        switch (c.h) {
            case HAlign::left: EXPECT_NEAR(ink.left, 0.0f, 3.0f) << text; break;
            // Compares the midpoint of the ink, not the line's advance width, so uneven side
            // bearings shift it a little and need the tolerance.
            case HAlign::center: EXPECT_NEAR((ink.left + ink.right) / 2, box_w / 2, 2.0f) << text; break;
            case HAlign::right: EXPECT_NEAR(ink.right, box_w, 3.0f) << text; break;
        }
        const float line_h = font_->metrics(32).line_height;
        switch (c.v) {
            case VAlign::top: EXPECT_FLOAT_EQ(layout.block.top, 0.0f); break;
            // Top and bottom are exact, but the middle may be half a pixel off, which leaves room
            // for moving the block to a whole pixel.
            case VAlign::middle: EXPECT_NEAR((layout.block.top + layout.block.bottom) / 2, box_h / 2, 0.5f); break;
            case VAlign::bottom: EXPECT_FLOAT_EQ(layout.block.bottom, box_h); break;
        }
        EXPECT_FLOAT_EQ(layout.block.height(), line_h);
        // Vertical alignment moves the block, not the ink. The ink only has to stay inside the
        // block, whatever accents or tails the text has.
        EXPECT_GE(ink.top, layout.block.top) << text;
        EXPECT_LE(ink.bottom, layout.block.bottom) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(TextTable, TextLayoutAlign,
                         ::testing::Values(AlignCase{"left_top", HAlign::left, VAlign::top},
                                           AlignCase{"center_middle", HAlign::center, VAlign::middle},
                                           AlignCase{"right_bottom", HAlign::right, VAlign::bottom},
                                           AlignCase{"center_top", HAlign::center, VAlign::top},
                                           AlignCase{"right_middle", HAlign::right, VAlign::middle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, CentresEachLineOnItsOwn) {
    TextStyle s = style(32, 500, 0);
    s.h_align = HAlign::center;
    const TextLayout layout = layout_text(*font_, "широкая первая строка\nузко", s);
    ASSERT_EQ(layout.line_count(), 2u);
    // Half of the 500 pixel box is 250, and both lines must have their own middle there. Centring
    // the block as a whole would give the short second line the x of the first.
    for (const TextLine& line : layout.lines) EXPECT_NEAR(line.x + line.width / 2, 250.0f, 0.01f);
    EXPECT_GT(layout.lines[0].width, 2 * layout.lines[1].width);
}

TEST_F(TextLayoutTest, WithoutABoxAlignsAboutTheOrigin) {
    TextStyle s = style(32);
    s.h_align = HAlign::center;
    s.v_align = VAlign::middle;
    const TextLayout layout = layout_text(*font_, "Меню", s);
    EXPECT_NEAR((layout.ink.left + layout.ink.right) / 2, 0.0f, 2.0f);
    // A block centred on the origin reaches as far above it as below, so top is the negative of
    // bottom.
    EXPECT_NEAR(layout.block.top, -layout.block.bottom, 0.01f);
}

struct WrapCase {
    const char* name;
    std::string text;
    bool boxed;  // a box as wide as the widest expected line plus a pixel; else no width
    // The expected lines, and for boxed cases also the source of the box width.
    std::vector<std::string> lines;
};

class TextLayoutWrap : public TextLayoutTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextLayoutWrap, SplitsIntoExpectedLines) {
    const WrapCase& c = GetParam();
    float width = 0.0f;
    if (c.boxed) {
        // For "buy the red car now" the box is as wide as the widest of "buy the", "red car" and
        // "now", plus one pixel. Each expected line fits, but "buy the red" doesn't, so the breaks
        // are forced without writing font-dependent widths into the table.
        for (const std::string& line : c.lines) width = std::max(width, width_of(line, 32) + 1.0f);
    }
    // Unboxed cases keep width 0, so only the newlines in the text can break it.
    const TextLayout layout = layout_text(*font_, c.text, style(32, width, 0));
    EXPECT_EQ(line_texts(c.text, layout), c.lines);
    const float line_h = font_->metrics(32).line_height;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (width > 0) {
            EXPECT_LE(layout.lines[i].width, width);
        }
        if (i > 0) {
            // Baselines may be rounded to whole pixels, so the distance can differ from the line
            // height by up to one.
            EXPECT_NEAR(layout.lines[i].baseline - layout.lines[i - 1].baseline, line_h, 1.0f);
        }
    }
    // measure() has to break lines just as layout_text() does, or a height computed from its line
    // count would be wrong.
    EXPECT_EQ(measure(*font_, c.text, style(32, width, 0)).line_count, layout.line_count());
}

// The rows fix how white space is treated: spaces at a break belong to neither line, trailing
// spaces are trimmed, leading spaces are kept, and a newline at the very end opens one more, empty
// line.
INSTANTIATE_TEST_SUITE_P(
    TextTable, TextLayoutWrap,
    ::testing::Values(
        WrapCase{"cyrillic_at_space", "мой гараж большой", true, {"мой гараж", "большой"}},
        WrapCase{"latin_three_lines", "buy the red car now", true, {"buy the", "red car", "now"}},
        WrapCase{"space_run_is_consumed", "один    два", true, {"один", "два"}},
        WrapCase{"wide_box_one_line", "мой гараж", true, {"мой гараж"}},
        WrapCase{"explicit_newlines", "верх\nниз", false, {"верх", "низ"}},
        WrapCase{"blank_line_kept", "a\n\nb", false, {"a", "", "b"}},
        WrapCase{"trailing_newline", "a\n", false, {"a", ""}},
        WrapCase{"trailing_spaces_trimmed", "гараж   ", false, {"гараж"}},
        WrapCase{"leading_spaces_kept", "  отступ", false, {"  отступ"}},
        WrapCase{"newline_and_wrap", "раз два\nтри", true, {"раз", "два", "три"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, LongWordKeepsEveryCharacterInOrder) {
    const std::string word = "Суперкалифрагилистический";
    // Leading spaces are no place to break: they'd leave an empty first line.
    for (const std::string& text : {word, "  " + word}) {
        const TextLayout layout = layout_text(*font_, text, style(32, 60, 0));
        for (const std::string& line : line_texts(text, layout)) EXPECT_FALSE(line.empty()) << text;
    }
    // The extra pixel lets five letters fit with a little slack while the sixth doesn't, so the
    // first line must be exactly "Супер".
    const float five_letters = width_of("Супер", 32) + 1.0f;
    for (float width : {5.0f, five_letters, 150.0f}) {  // narrower than one letter, too
        const TextLayout layout = layout_text(*font_, word, style(32, width, 0));
        ASSERT_GT(layout.line_count(), 1u);
        // Comparing floats for equality is fine here, as width is a copy of this same variable.
        if (width == five_letters) {
            EXPECT_EQ(line_texts(word, layout)[0], "Супер");
        }
        std::string joined;
        for (const std::string& line : line_texts(word, layout)) {
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        // Joining the lines gives back the word, so breaking inside it neither loses, repeats nor
        // reorders a letter, nor adds a hyphen.
        EXPECT_EQ(joined, word) << width;
        EXPECT_EQ(layout.quads.size(), utf8::code_point_count(word));
        for (const TextLine& line : layout.lines) {
            // Only a line of a single letter may be wider than the box.
            if (utf8::code_point_count(word.substr(line.byte_begin, line.byte_end - line.byte_begin)) > 1) {
                EXPECT_LE(line.width, width);
            }
        }
    }
}

using TextLayoutBestFit = TextLayoutTest;

TEST_F(TextLayoutBestFit, ShrinksALongLabelToTheLargestSizeThatFits) {
    const std::string label = "Турбонаддув и спортивная подвеска";
    for (bool wrap : {false, true}) {
        // Unwrapped, the label has a single line's height and must shrink until its width fits;
        // wrapped, it gets twice the height and may trade size for lines.
        TextStyle s = style(48, 300, wrap ? 120.0f : 60.0f);
        s.wrap = wrap;
        s.best_fit = true;
        s.min_size_px = 10;
        s.h_align = HAlign::center;
        s.v_align = VAlign::middle;
        const TextLayout layout = layout_text(*font_, label, s);
        EXPECT_TRUE(layout.fits);
        EXPECT_LT(layout.size_px, 48);
        EXPECT_GT(layout.size_px, 10);
        EXPECT_GE(layout.ink.left, -1.0f);
        EXPECT_LE(layout.ink.right, 301.0f);
        EXPECT_GE(layout.ink.top, -1.0f);
        EXPECT_LE(layout.ink.bottom, s.box_height + 1.0f);
        if (wrap) {
            EXPECT_GE(layout.line_count(), 2u);
        }
        // Not shrunk further than needed: one pixel more would not fit.
        TextStyle bigger = s;
        // With best fit off the size is taken as given. If the search settled on 20, say, then 21
        // must fail to fit in the same box; a search that stopped too early would be caught here.
        bigger.best_fit = false;
        bigger.size_px = layout.size_px + 1;
        EXPECT_FALSE(measure(*font_, label, bigger).fits) << "wrap " << wrap;
        // Measuring runs the same search and must end at the same size.
        EXPECT_EQ(measure(*font_, label, s).size_px, layout.size_px);
    }
}

TEST_F(TextLayoutBestFit, LeavesLabelsThatFitAlone) {
    // The requested size is the upper limit of the search, so a label that fits at 48 keeps it.
    TextStyle s = style(48, 300, 60);
    s.best_fit = true;
    const TextLayout layout = layout_text(*font_, "Гараж", s);
    EXPECT_EQ(layout.size_px, 48);
    EXPECT_TRUE(layout.fits);
}

TEST_F(TextLayoutBestFit, StopsAtTheMinimumWhenNothingFits) {
    // The box is 10 pixels high and the minimum size is 14, so no allowed size can fit. The search
    // ends at the minimum and reports that through fits, and doesn't drop the text.
    TextStyle s = style(48, 40, 10);
    s.best_fit = true;
    s.min_size_px = 14;
    const TextLayout layout = layout_text(*font_, "Очень длинная надпись", s);
    EXPECT_EQ(layout.size_px, 14);
    EXPECT_FALSE(layout.fits);
    EXPECT_FALSE(layout.quads.empty());  // still drawn, overflowing
}

}  // namespace
}  // namespace talmesa
