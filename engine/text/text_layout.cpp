/*
 * Breaks UTF-8 text into lines, picks a size that fits a box and places a textured quad for each
 * inked glyph. Text is decoded once into Chars; shape then fetches one glyph per Char at a given
 * size and break_lines sets pen positions and line spans. Best fit repeats shape at trial sizes
 * without touching the atlas, and layout_text shapes once more with rasterising on. measure takes
 * the same path but stops before atlas space or quads are needed.
 */
#include "engine/text/text_layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text/utf8.hpp"

namespace talmesa {
namespace {

// Slack in pixels for rounding in summed advances: in a box 100 wide, a line of 100.005 still fits
// and one of 100.02 does not.
constexpr float fit_epsilon = 0.01f;
constexpr std::size_t none = static_cast<std::size_t>(-1);

// Decides treatment in line breaking: spaces offer a break, newlines force one, invisible
// characters keep their index but take no width.
enum class Kind { normal, space, newline, invisible };

struct Char {
    char32_t code_point = 0;
    std::size_t byte_begin = 0;
    std::size_t byte_end = 0;
    Kind kind = Kind::normal;
};

Kind classify(char32_t cp) {
    if (cp == U'\n') return Kind::newline;
    if (cp == U' ' || cp == U'\t') return Kind::space;  // a no-break space is not a break: normal
    // Other control characters (a stray '\r' among them) take no room.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return Kind::invisible;
    return Kind::normal;
}

// Each Char keeps its byte range so that lines can be reported as positions in the source text.
// The byte count is an upper bound for the reserve, and the loop relies on decode_next moving `i`
// forward.
std::vector<Char> decode_chars(std::string_view text) {
    std::vector<Char> chars;
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Char c;
        c.byte_begin = i;
        c.code_point = utf8::decode_next(text, i);
        c.byte_end = i;
        c.kind = classify(c.code_point);
        chars.push_back(c);
    }
    return chars;
}

struct LineSpan {
    std::size_t begin = 0;  // char indices, end exclusive, trailing spaces dropped
    std::size_t end = 0;
    float width = 0.0f;
};

// Glyphs and pen positions for one size; `x` is each char's pen position within its line.
struct Shaped {
    std::vector<Glyph> glyphs;
    std::vector<float> x;
    std::vector<LineSpan> lines;
    FontMetrics metrics;
    float line_height = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Returns something for every kind, so `glyphs` stays parallel to the characters. A tab is
// measured as a single space, and spaces never ask for atlas room.
Glyph glyph_for(Font& font, const Char& c, int size_px, bool rasterize) {
    switch (c.kind) {
        case Kind::newline:
        case Kind::invisible:
            return Glyph{};
        case Kind::space:
            return font.glyph(U' ', size_px);
        case Kind::normal:
            break;
    }
    return rasterize ? font.rasterized_glyph(c.code_point, size_px) : font.glyph(c.code_point, size_px);
}

// Greedy line breaking: a line takes words while they fit; it breaks at the
// last run of spaces, or between characters when one word is wider than the box.
void break_lines(Font& font, const std::vector<Char>& chars, int size_px, float max_width, Shaped& out) {
    // `out.glyphs` must already hold one glyph per character at this same size.
    const std::size_t n = chars.size();
    out.x.assign(n, 0.0f);
    out.lines.clear();

    std::size_t line_start = 0;
    float pen = 0.0f;
    std::size_t prev = none;         // previous glyph on the line, for kerning
    std::size_t content_end = 0;     // just past the line's last non-space char
    float content_width = 0.0f;
    std::size_t break_end = none;    // content end at the latest space run
    float break_width = 0.0f;
    std::size_t resume = 0;          // first char after that space run

    // `break_width` and `resume` need no reset, because they are read only while `break_end` is
    // set.
    auto start_line = [&](std::size_t at) {
        line_start = at;
        pen = 0.0f;
        prev = none;
        content_end = at;
        content_width = 0.0f;
        break_end = none;
    };
    start_line(0);

    for (std::size_t i = 0; i < n;) {
        const Char& c = chars[i];
        // A newline closes the line even if it is empty, so two in a row leave a blank line.
        if (c.kind == Kind::newline) {
            out.lines.push_back({line_start, content_end, content_width});
            start_line(i + 1);
            ++i;
            continue;
        }
        // `prev` is left alone, so the glyphs on either side are still kerned as neighbours.
        if (c.kind == Kind::invisible) {
            out.x[i] = pen;
            ++i;
            continue;
        }
        const Glyph& glyph = out.glyphs[i];
        const float kern = prev != none ? font.kerning(out.glyphs[prev], glyph, size_px) : 0.0f;
        // Spaces are placed without a width check. They may hang past the box edge, but they never
        // cause a wrap or count in the line's width.
        if (c.kind == Kind::space) {
            // Only the first space of a run records the break, and leading spaces record none, as
            // there is no content before them. `resume` still moves past the whole run.
            if (content_end > line_start && break_end != content_end) {
                break_end = content_end;
                break_width = content_width;
            }
            out.x[i] = pen + kern;
            pen += kern + glyph.advance;
            prev = i;
            resume = i + 1;
            ++i;
            continue;
        }
        // The first character of a line is accepted even if wider than the box; otherwise the same
        // index would be retried forever.
        const bool has_content = content_end > line_start;
        if (max_width > 0.0f && has_content && pen + kern + glyph.advance > max_width + fit_epsilon) {
            // With 10-pixel advances, no kerning and a width of 50, "aaa bbb" overflows at the
            // second 'b' (60). The line is cut at "aaa" with width 30, and i goes back to 4 to lay
            // out "bbb" from pen 0.
            if (break_end != none) {
                out.lines.push_back({line_start, break_end, break_width});
                start_line(resume);
                i = resume;
            } else {
                // One unbroken word fills the line, so it is split before this character, which is
                // then tried again on the new line.
                out.lines.push_back({line_start, content_end, content_width});
                start_line(i);
            }
            continue;
        }
        out.x[i] = pen + kern;
        pen += kern + glyph.advance;
        prev = i;
        content_end = i + 1;
        content_width = pen;
        ++i;
    }
    // Always adds the last line, so empty text gives one line and "a\n" gives two.
    out.lines.push_back({line_start, content_end, content_width});
}

// Overwrites `out` in full, so one Shaped can be reused across sizes. Glyphs come first because
// break_lines reads their advances.
void shape(Font& font, const std::vector<Char>& chars, const TextStyle& style, int size_px, bool rasterize,
           Shaped& out) {
    out.glyphs.resize(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) out.glyphs[i] = glyph_for(font, chars[i], size_px, rasterize);
    const float max_width = style.wrap ? style.box_width : 0.0f;
    break_lines(font, chars, size_px, max_width, out);
    out.metrics = font.metrics(size_px);
    out.line_height = out.metrics.line_height * style.line_spacing;
    out.width = 0.0f;
    for (const LineSpan& line : out.lines) out.width = std::max(out.width, line.width);
    out.height = out.line_height * static_cast<float>(out.lines.size());
}

// A box side of zero or less sets no limit in that direction.
bool fits_box(const Shaped& shaped, const TextStyle& style) {
    return (style.box_width <= 0.0f || shaped.width <= style.box_width + fit_epsilon) &&
           (style.box_height <= 0.0f || shaped.height <= style.box_height + fit_epsilon);
}

// Picks the size: the asked one, or with best fit the largest from
// min_size_px up that fits. Fitting grows with size (nearly enough) so a
// binary search finds it in a few measurements.
int choose_size(Font& font, const std::vector<Char>& chars, const TextStyle& style, Shaped& scratch) {
    // `scratch` ends up holding whichever size was tried last, so the caller has to shape again at
    // the returned size.
    const int asked = Font::clamp_size(style.size_px);
    const bool has_box = style.box_width > 0.0f || style.box_height > 0.0f;
    if (!style.best_fit || !has_box) return asked;
    shape(font, chars, style, asked, false, scratch);
    if (fits_box(scratch, style)) return asked;
    int low = std::min(Font::clamp_size(style.min_size_px), asked);  // answer if nothing fits
    int high = asked - 1;
    while (low < high) {
        // Rounds up so that low = mid always makes progress; with low 12 and high 13, rounding
        // down would try 12 forever. For asked 20, minimum 10 and 13 the largest that fits, the
        // tries are 15, 12, 13 and 14, leaving 13.
        const int mid = low + (high - low + 1) / 2;
        shape(font, chars, style, mid, false, scratch);
        if (fits_box(scratch, style)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // This may be the minimum size without it having been measured, which is why callers work out
    // `fits` afterwards.
    return low;
}

// The share of the free space that goes before the text.
float align_factor(HAlign align) {
    switch (align) {
        case HAlign::left: return 0.0f;
        case HAlign::center: return 0.5f;
        case HAlign::right: return 1.0f;
    }
    return 0.0f;
}

float align_factor(VAlign align) {
    switch (align) {
        case VAlign::top: return 0.0f;
        case VAlign::middle: return 0.5f;
        case VAlign::bottom: return 1.0f;
    }
    return 0.0f;
}

// Halves round up on both sides of zero (-2.5 gives -2), so glyph spacing does not change where
// positions turn negative.
float snap(float value) { return std::floor(value + 0.5f); }

// The first rectangle replaces the box instead of joining it, or the default box would be counted
// as ink.
void include(TextRect& box, bool& first, const TextRect& rect) {
    if (first) {
        box = rect;
        first = false;
        return;
    }
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.right = std::max(box.right, rect.right);
    box.bottom = std::max(box.bottom, rect.bottom);
}

}  // namespace

TextLayout layout_text(Font& font, std::string_view text, const TextStyle& style) {
    const std::vector<Char> chars = decode_chars(text);
    Shaped shaped;
    TextLayout layout;
    layout.size_px = choose_size(font, chars, style, shaped);
    shape(font, chars, style, layout.size_px, true, shaped);
    layout.fits = fits_box(shaped, style);

    // A box 200 wide with a block of 80 puts centred text at 60. With no width the free space is
    // -80 and the block starts at -40, centred on the origin.
    const float block_x = (style.box_width - shaped.width) * align_factor(style.h_align);
    const float block_y = (style.box_height - shaped.height) * align_factor(style.v_align);
    layout.block = {block_x, block_y, block_x + shaped.width, block_y + shaped.height};

    const GlyphAtlas& atlas = font.atlas();
    const float page_size = static_cast<float>(atlas.page_size());
    bool first_ink = true;
    layout.lines.reserve(shaped.lines.size());
    layout.quads.reserve(chars.size());
    for (std::size_t l = 0; l < shaped.lines.size(); ++l) {
        const LineSpan& span = shaped.lines[l];
        TextLine line;
        // A last line with no characters starts past the end of `chars`, so it takes the text's
        // length. Empty lines get equal begin and end bytes.
        line.byte_begin = span.begin < chars.size() ? chars[span.begin].byte_begin : text.size();
        line.byte_end = span.end > span.begin ? chars[span.end - 1].byte_end : line.byte_begin;
        line.width = span.width;
        line.x = (style.box_width - span.width) * align_factor(style.h_align);
        // Whole-pixel baselines keep the vertically hinted glyphs sharp.
        line.baseline = snap(block_y + shaped.line_height * static_cast<float>(l) + shaped.metrics.ascender);
        layout.lines.push_back(line);

        for (std::size_t i = span.begin; i < span.end; ++i) {
            if (chars[i].kind != Kind::normal) continue;
            const Glyph& glyph = shaped.glyphs[i];
            if (glyph.width == 0 || glyph.height == 0) continue;
            // The pen is snapped before the whole-number bearing is added, so quad edges land on
            // whole pixels and kerning fractions do not blur glyphs.
            const float left = snap(line.x + shaped.x[i]) + static_cast<float>(glyph.left);
            const float top = line.baseline + static_cast<float>(glyph.top);
            const TextRect rect{left, top, left + static_cast<float>(glyph.width),
                                top + static_cast<float>(glyph.height)};
            // Done before the atlas check, so the ink box is the same whether or not the glyph got
            // space.
            include(layout.ink, first_ink, rect);
            if (!glyph.in_atlas) continue;  // the atlas was full: drawn as nothing
            GlyphQuad quad;
            quad.rect = rect;
            // One divisor serves both axes and every page, since pages are square and of one size.
            // On a 1024 page, a glyph 32 wide at x 256 spans u from 0.25 to 0.28125.
            quad.uv = {static_cast<float>(glyph.slot.x) / page_size, static_cast<float>(glyph.slot.y) / page_size,
                       static_cast<float>(glyph.slot.x + glyph.width) / page_size,
                       static_cast<float>(glyph.slot.y + glyph.height) / page_size};
            quad.page = glyph.slot.page;
            quad.code_point = chars[i].code_point;
            layout.quads.push_back(quad);
        }
    }
    return layout;
}

// Uses the same size choice and line breaking as layout_text, so size, line count and fit agree
// for the same font, text and style.
TextMeasure measure(Font& font, std::string_view text, const TextStyle& style) {
    const std::vector<Char> chars = decode_chars(text);
    Shaped shaped;
    TextMeasure result;
    result.size_px = choose_size(font, chars, style, shaped);
    shape(font, chars, style, result.size_px, false, shaped);
    result.width = shaped.width;
    result.height = shaped.height;
    result.line_count = shaped.lines.size();
    result.fits = fits_box(shaped, style);
    return result;
}

}  // namespace talmesa
