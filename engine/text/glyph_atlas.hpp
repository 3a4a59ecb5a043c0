#pragma once
// Glyph bitmaps packed into fixed-size pages of 8-bit coverage, ready for a
// single-channel texture (GL_R8 / GL_RED, rows top first, tightly packed; the
// page width is a multiple of 4 so the default unpack alignment works).
//
// Pages never move or grow once made: a glyph keeps its page, pixels and UVs
// for the atlas's life, so laid-out text stays valid. When a page is full a new
// one starts, up to a fixed number of pages; past that, insertions fail and the
// glyph is drawn as nothing (counted in rejected_count()).
//
// Each page's version goes up whenever its pixels change; a renderer keeps the
// version it last uploaded and re-uploads only pages that moved on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace talmesa {

class GlyphAtlas {
public:
    struct Page {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;  // width * height, row 0 is v = 0
        std::uint64_t version = 0;

        std::uint8_t at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        }
    };

    struct Slot {
        int page = 0;
        int x = 0;  // top-left of the bitmap in page pixels
        int y = 0;
    };

    static constexpr int default_page_size = 1024;
    static constexpr int default_max_pages = 4;
    // Empty texels kept around every glyph so linear filtering never picks up a
    // neighbour.
    static constexpr int padding = 1;

    // page_size: at least 16 and a multiple of 4; max_pages at least 1.
    explicit GlyphAtlas(int page_size = default_page_size, int max_pages = default_max_pages);

    // Copies a width x height coverage bitmap (row r starts at rows + r * pitch)
    // into free space. An empty bitmap takes no space and gets slot {0, 0, 0}.
    // Returns nothing when no page has room and no new page may be made.
    std::optional<Slot> insert(int width, int height, const std::uint8_t* rows, std::ptrdiff_t pitch);

    int page_size() const { return page_size_; }
    int max_pages() const { return max_pages_; }
    std::size_t page_count() const { return pages_.size(); }
    const Page& page(std::size_t index) const { return pages_.at(index).page; }
    // Changes with any page's version: one number to check before looking closer.
    std::uint64_t version() const { return version_; }
    std::size_t rejected_count() const { return rejected_; }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int next_x = 0;
    };
    struct PackedPage {
        Page page;
        std::vector<Shelf> shelves;
        int next_shelf_y = 0;
    };

    std::optional<Slot> place(std::size_t page_index, int width, int height);

    int page_size_;
    int max_pages_;
    std::vector<PackedPage> pages_;
    std::uint64_t version_ = 0;
    std::size_t rejected_ = 0;
};

}  // namespace talmesa
