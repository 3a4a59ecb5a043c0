#pragma once
// A TrueType/OpenType font read with FreeType. Glyphs are measured and
// rasterised on first use at whole pixel sizes and kept; their bitmaps go into
// a GlyphAtlas that several fonts (regular and bold) may share.
//
// Not thread-safe: one thread (the main one) lays out and draws text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/glyph_atlas.hpp"

namespace talmesa {

// Pixel values at one size. Ascender is above the baseline (positive),
// descender below it (negative); line_height is baseline to baseline.
struct FontMetrics {
    float ascender = 0.0f;
    float descender = 0.0f;
    float line_height = 0.0f;
};

struct Glyph {
    char32_t code_point = 0;
    std::uint32_t index = 0;  // in the font; the fallback glyph's when missing
    bool missing = false;     // the font has no such character: a box or '?' stands in
    float advance = 0.0f;     // pen movement in pixels
    // The ink box relative to the pen on the baseline, in pixels with y down:
    // `top` is negative for ink above the baseline.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Set by Font::rasterized_glyph: whether the bitmap got atlas space (it has
    // none when it has no ink or the atlas is full) and where it is.
    bool rasterized = false;
    bool in_atlas = false;
    GlyphAtlas::Slot slot;
};

class Font;

struct FontLoadResult {
    std::unique_ptr<Font> font;
    std::string error;  // what went wrong, naming the file; empty on success
    explicit operator bool() const { return font != nullptr; }
};

class Font {
public:
    static constexpr std::string_view default_regular_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr std::string_view default_bold_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Sizes are clamped to this range: a canvas scaled to nothing still draws.
    static constexpr int min_size_px = 1;
    static constexpr int max_size_px = 512;

    // A missing, unreadable or non-scalable file, or one without a Unicode
    // character map, gives an error result. With no atlas given the font makes
    // its own.
    static FontLoadResult load(const std::filesystem::path& path, std::shared_ptr<GlyphAtlas> atlas = nullptr);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& path() const;
    const std::string& family_name() const;
    bool has_kerning() const;
    bool has_glyph(char32_t code_point) const;

    FontMetrics metrics(int size_px);
    // Measures without using atlas space (what fitting text to a box needs).
    Glyph glyph(char32_t code_point, int size_px);
    // Also puts the bitmap in the atlas the first time.
    Glyph rasterized_glyph(char32_t code_point, int size_px);
    // Extra pen movement between two glyphs of this font at this size (usually
    // negative, as in "AV"); 0 when the font has no kerning.
    float kerning(const Glyph& left, const Glyph& right, int size_px) const;

    GlyphAtlas& atlas();
    const std::shared_ptr<GlyphAtlas>& shared_atlas() const;
    std::size_t cached_glyph_count() const;

    static int clamp_size(int size_px);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace talmesa
