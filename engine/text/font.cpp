/*
 * Loads an outline font through FreeType and serves glyph boxes, advances, kerning and atlas
 * bitmaps from it. Glyphs are cached by character and pixel size in two stages: glyph() only
 * measures, while rasterized_glyph() also renders into the atlas the first time. All work goes
 * through one face with one current size and one glyph slot, so each load overwrites the previous
 * outline and has to be read straight away. Public calls clamp sizes before they reach the caches.
 */
#include "engine/text/font.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace talmesa {
namespace {

// FreeType's own message table (it is compiled out of FT_Error_String on many builds).
const char* freetype_message(FT_Error error) {
#undef FTERRORS_H_
// FreeType's error header is a list of macro calls. Defining them this way and including it again,
// after clearing its include guard, expands the list into a switch that returns each message.
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "unknown FreeType error";
}

std::string describe(const std::filesystem::path& path, std::string_view what) {
    return "font " + path.string() + ": " + std::string(what);
}

// Light hinting keeps the shapes true to the design and only snaps them
// vertically; embedded bitmaps are skipped so every glyph comes out as 8-bit coverage.
constexpr FT_Int32 load_flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Metrics of glyphs that never reach the atlas (best-fit probing at many sizes)
// are dropped past this many entries; they are cheap to measure again.
constexpr std::size_t cache_trim_threshold = 16384;

// The size fills the upper 32 bits and the character the lower, so (32, 'A') and (33, 'A') get
// separate entries. The size must not be negative, which clamp_size sees to.
std::uint64_t cache_key(char32_t code_point, int size_px) {
    return (static_cast<std::uint64_t>(size_px) << 32) | code_point;
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::filesystem::path path;
    std::string family;
    std::shared_ptr<GlyphAtlas> atlas;
    FT_UInt fallback_index = 0;
    int current_size = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<int, FontMetrics> metrics;

    // The face goes first, because closing the library also frees its faces. Either may be null
    // when load() gave up halfway.
    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    bool set_size(int size_px) {
        if (current_size == size_px) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_px)) != 0) return false;
        // Recorded only on success, so a failed change is tried again next time.
        current_size = size_px;
        return true;
    }

    // Loads (hints) the glyph into the face's slot; false leaves `glyph` inkless.
    bool load_outline(Glyph& glyph, int size_px) {
        if (!set_size(size_px)) return false;
        if (FT_Load_Glyph(face, glyph.index, load_flags) != 0) return false;
        return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    }

    Glyph measure(char32_t code_point, int size_px) {
        Glyph glyph;
        glyph.code_point = code_point;
        glyph.index = FT_Get_Char_Index(face, code_point);
        if (glyph.index == 0) {
            glyph.missing = true;
            glyph.index = fallback_index;
        }
        if (!load_outline(glyph, size_px)) return glyph;
        const FT_GlyphSlot slot = face->glyph;
        // FreeType counts in 1/64 pixel: an advance of 640 is 10 pixels.
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // The grid-fitted control box is the box the rasteriser fills.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // Rounds outwards to whole pixels, the minimum down and the maximum up: xMin = -10 gives
        // -1 and xMax = 130 gives 193 >> 6 = 3, so the box is 4 wide.
        const FT_Pos x0 = box.xMin >> 6;
        const FT_Pos y0 = box.yMin >> 6;
        const FT_Pos x1 = (box.xMax + 63) >> 6;
        const FT_Pos y1 = (box.yMax + 63) >> 6;
        // A space has no outline points: it keeps its advance but gets no box, and rasterize()
        // later skips it by its zero width.
        if (slot->outline.n_points > 0 && x1 > x0 && y1 > y0) {
            glyph.left = static_cast<int>(x0);
            // Font coordinates grow upwards, while top grows downwards from the baseline: ink
            // reaching 12 pixels up gives -12.
            glyph.top = static_cast<int>(-y1);
            glyph.width = static_cast<int>(x1 - x0);
            glyph.height = static_cast<int>(y1 - y0);
        }
        return glyph;
    }

    void rasterize(Glyph& glyph, int size_px) {
        // Set before anything can fail, so a glyph without ink or without room in the atlas is not
        // rendered again on each request. in_atlas tells whether there is something to draw.
        glyph.rasterized = true;
        // The outline is loaded again because the slot may by now hold another glyph or size.
        if (glyph.width == 0 || !load_outline(glyph, size_px)) return;
        const FT_GlyphSlot slot = face->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
        // The rendered bitmap's own box replaces the measured one, so that the size matches the
        // pixels put in the atlas.
        glyph.left = slot->bitmap_left;
        glyph.top = -slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        // A negative pitch means the rows are stored bottom up.
        const std::uint8_t* top_row =
            bitmap.pitch >= 0 ? bitmap.buffer
                              : bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1) * -bitmap.pitch;
        if (auto placed = atlas->insert(glyph.width, glyph.height, top_row, bitmap.pitch)) {
            glyph.in_atlas = true;
            glyph.slot = *placed;
        }
    }

    void trim_cache() {
        if (glyphs.size() < cache_trim_threshold) return;
        // Glyphs in the atlas stay: without their entry, the next request would insert the same
        // picture a second time.
        std::erase_if(glyphs, [](const auto& entry) { return !entry.second.in_atlas; });
    }

    Glyph& cached(char32_t code_point, int size_px) {
        const std::uint64_t key = cache_key(code_point, size_px);
        if (auto found = glyphs.find(key); found != glyphs.end()) return found->second;
        // Trims before inserting, so the new entry cannot be dropped before its reference is
        // returned. That reference holds until a later trim, as unordered_map does not move its
        // elements when it grows.
        trim_cache();
        return glyphs.emplace(key, measure(code_point, size_px)).first->second;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

// Each failure returns a null font with a message naming the path; the unique_ptr to Impl releases
// whatever was opened up to then.
FontLoadResult Font::load(const std::filesystem::path& path, std::shared_ptr<GlyphAtlas> atlas) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {nullptr, describe(path, "no such file")};
    if (!std::filesystem::is_regular_file(path, ec)) return {nullptr, describe(path, "not a file")};

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    if (FT_Error error = FT_Init_FreeType(&impl->library); error != 0) {
        return {nullptr, describe(path, std::string("cannot start FreeType: ") + freetype_message(error))};
    }
    if (FT_Error error = FT_New_Face(impl->library, path.c_str(), 0, &impl->face); error != 0) {
        // Keeps the destructor from closing a face that was never opened.
        impl->face = nullptr;
        return {nullptr, describe(path, freetype_message(error))};
    }
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face)) return {nullptr, describe(path, "not a scalable (outline) font")};
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        return {nullptr, describe(path, "has no Unicode character map")};
    }
    impl->family = face->family_name != nullptr ? face->family_name : "";

    // Missing characters show the font's own box (.notdef) when it draws one,
    // else a question mark.
    bool notdef_has_ink = FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE) == 0 &&
                          face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0;
    // A font with neither a drawn box nor a question mark ends up at index 0 again, and its
    // missing characters show nothing.
    impl->fallback_index = notdef_has_ink ? 0 : FT_Get_Char_Index(face, U'?');

    // Fonts given the same atlas share its space; without one, the font makes its own.
    impl->atlas = atlas ? std::move(atlas) : std::make_shared<GlyphAtlas>();
    return {std::unique_ptr<Font>(new Font(std::move(impl))), {}};
}

const std::filesystem::path& Font::path() const { return impl_->path; }
const std::string& Font::family_name() const { return impl_->family; }
bool Font::has_kerning() const { return FT_HAS_KERNING(impl_->face); }
bool Font::has_glyph(char32_t code_point) const { return FT_Get_Char_Index(impl_->face, code_point) != 0; }

int Font::clamp_size(int size_px) { return std::clamp(size_px, min_size_px, max_size_px); }

FontMetrics Font::metrics(int size_px) {
    size_px = clamp_size(size_px);
    if (auto found = impl_->metrics.find(size_px); found != impl_->metrics.end()) return found->second;
    FontMetrics result;
    if (impl_->set_size(size_px)) {
        const FT_Size_Metrics& m = impl_->face->size->metrics;
        result.ascender = static_cast<float>(m.ascender) / 64.0f;
        result.descender = static_cast<float>(m.descender) / 64.0f;
        // The descender is normally negative, so the difference is the full height: 30 and -8 need
        // 38, which wins over a stated height of 36 and keeps lines from overlapping.
        result.line_height = std::max(static_cast<float>(m.height) / 64.0f, result.ascender - result.descender);
    }
    impl_->metrics.emplace(size_px, result);
    return result;
}

Glyph Font::glyph(char32_t code_point, int size_px) { return impl_->cached(code_point, clamp_size(size_px)); }

// Returns a copy. One taken earlier from glyph() does not learn of the atlas slot filled in here.
Glyph Font::rasterized_glyph(char32_t code_point, int size_px) {
    size_px = clamp_size(size_px);
    Glyph& glyph = impl_->cached(code_point, size_px);
    if (!glyph.rasterized) impl_->rasterize(glyph, size_px);
    return glyph;
}

float Font::kerning(const Glyph& left, const Glyph& right, int size_px) const {
    if (!FT_HAS_KERNING(impl_->face) || left.missing || right.missing) return 0.0f;
    // Unscaled units need no current size, so no switching sizes mid-line.
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(impl_->face, left.index, right.index, FT_KERNING_UNSCALED, &delta) != 0) return 0.0f;
    // Scales font units to pixels: a delta of -100 at size 32 with 1000 units per em is -3.2.
    return static_cast<float>(delta.x) * static_cast<float>(clamp_size(size_px)) /
           static_cast<float>(impl_->face->units_per_EM);
}

GlyphAtlas& Font::atlas() { return *impl_->atlas; }
const std::shared_ptr<GlyphAtlas>& Font::shared_atlas() const { return impl_->atlas; }
std::size_t Font::cached_glyph_count() const { return impl_->glyphs.size(); }

}  // namespace talmesa
