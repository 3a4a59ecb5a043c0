#pragma once
// Lays out UTF-8 text in a box: alignment, word wrapping, explicit line
// breaks and shrinking to fit. The result is what a renderer draws: one quad
// per inked glyph, in pixels with y down relative to the box's top-left
// corner, with UVs into a page of the font's atlas. Quads are placed on whole
// pixels and are exactly as big as their bitmaps, so texels map 1:1.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/font.hpp"

namespace talmesa {

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

struct TextStyle {
    int size_px = 32;
    // The box, from (0, 0). A width of 0 means no width: no wrapping, and
    // horizontal alignment is about x = 0 (centred text is centred on it).
    // Likewise a height of 0 aligns about y = 0.
    float box_width = 0.0f;
    float box_height = 0.0f;
    HAlign h_align = HAlign::left;
    VAlign v_align = VAlign::top;
    // Break lines at spaces to stay within box_width (a word longer than the
    // width breaks between characters).
    bool wrap = true;
    // Shrink the size, one pixel at a time down to min_size_px, until the text
    // fits the box; the text overflows at min_size_px if even that is too big.
    bool best_fit = false;
    int min_size_px = 8;
    float line_spacing = 1.0f;  // times the font's line height
};

struct TextRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

struct GlyphQuad {
    TextRect rect;  // screen pixels, y down
    TextRect uv;    // 0..1 in the atlas page; uv.top is the bitmap's top row
    int page = 0;
    char32_t code_point = 0;
};

struct TextLine {
    std::size_t byte_begin = 0;  // the line's text in the source string, without
    std::size_t byte_end = 0;    // the spaces or '\n' it was broken at
    float x = 0.0f;              // pen start after alignment
    float baseline = 0.0f;
    float width = 0.0f;          // advance width
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lines;
    TextRect ink;          // union of the quads; empty when nothing has ink
    TextRect block;        // the lines' advance boxes, positioned
    int size_px = 0;       // the size used (smaller than asked after best fit)
    bool fits = true;      // within the box (each dimension that has one)
    std::size_t line_count() const { return lines.size(); }
};

struct TextMeasure {
    float width = 0.0f;   // the widest line's advance
    float height = 0.0f;  // lines times line height
    std::size_t line_count = 0;
    int size_px = 0;
    bool fits = true;
};

TextLayout layout_text(Font& font, std::string_view text, const TextStyle& style);
// The same line breaking and fitting as layout_text, without quads or atlas space.
TextMeasure measure(Font& font, std::string_view text, const TextStyle& style);

}  // namespace talmesa
