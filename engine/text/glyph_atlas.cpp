#include "engine/text/glyph_atlas.hpp"

#include <cstring>
#include <stdexcept>

namespace talmesa {

GlyphAtlas::GlyphAtlas(int page_size, int max_pages) : page_size_(page_size), max_pages_(max_pages) {
    if (page_size < 16 || page_size % 4 != 0) throw std::invalid_argument("GlyphAtlas: bad page size");
    if (max_pages < 1) throw std::invalid_argument("GlyphAtlas: needs at least one page");
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::place(std::size_t page_index, int width, int height) {
    PackedPage& packed = pages_[page_index];
    // Each bitmap keeps an empty column to its right and an empty row below;
    // the page's first column and row are left empty for the ones at the edge.
    const int w = width + padding;
    const int h = height + padding;
    // Shelf packing: the shortest shelf that is tall enough (but not wastefully
    // so) and has room, else a new shelf below the others.
    Shelf* best = nullptr;
    for (Shelf& shelf : packed.shelves) {
        if (shelf.height < h || shelf.height > h + h / 2 + 2) continue;
        if (shelf.next_x + w > page_size_) continue;
        if (best == nullptr || shelf.height < best->height) best = &shelf;
    }
    if (best == nullptr && packed.next_shelf_y + h <= page_size_) {
        packed.shelves.push_back({packed.next_shelf_y, h, padding});
        packed.next_shelf_y += h;
        best = &packed.shelves.back();
    }
    if (best == nullptr) {
        // No room for a new shelf: a taller one will do.
        for (Shelf& shelf : packed.shelves) {
            if (shelf.height >= h && shelf.next_x + w <= page_size_) {
                best = &shelf;
                break;
            }
        }
        if (best == nullptr) return std::nullopt;
    }
    Slot slot{static_cast<int>(page_index), best->next_x, best->y};
    best->next_x += w;
    return slot;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::insert(int width, int height, const std::uint8_t* rows,
                                                   std::ptrdiff_t pitch) {
    if (width < 0 || height < 0) throw std::invalid_argument("GlyphAtlas: negative bitmap size");
    if (width == 0 || height == 0) return Slot{};
    if (width + 2 * padding > page_size_ || height + 2 * padding > page_size_) {
        ++rejected_;  // could never fit: don't start a page for it
        return std::nullopt;
    }

    std::optional<Slot> slot;
    for (std::size_t i = 0; i < pages_.size() && !slot; ++i) slot = place(i, width, height);
    if (!slot && pages_.size() < static_cast<std::size_t>(max_pages_)) {
        PackedPage fresh;
        fresh.page.width = page_size_;
        fresh.page.height = page_size_;
        fresh.page.pixels.assign(static_cast<std::size_t>(page_size_) * static_cast<std::size_t>(page_size_), 0);
        // Row 0 is left empty as the top padding.
        fresh.next_shelf_y = padding;
        pages_.push_back(std::move(fresh));
        slot = place(pages_.size() - 1, width, height);
    }
    if (!slot) {
        ++rejected_;
        return std::nullopt;
    }

    Page& page = pages_[static_cast<std::size_t>(slot->page)].page;
    for (int r = 0; r < height; ++r) {
        std::memcpy(&page.pixels[static_cast<std::size_t>(slot->y + r) * static_cast<std::size_t>(page.width) +
                                 static_cast<std::size_t>(slot->x)],
                    rows + r * pitch, static_cast<std::size_t>(width));
    }
    ++page.version;
    ++version_;
    return slot;
}

}  // namespace talmesa
