#pragma once
// What the UI hands the renderer each frame: quads in window pixels (origin
// top left, y down), drawn in order after the 3D view.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

// A picture in memory (icons are drawn in code into one of these). The
// renderer uploads it once per `version` and keys its texture by address.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, straight alpha, top row first
    std::uint64_t version = 1;       // bump after changing pixels
};

class GlyphAtlas;

struct UiQuad {
    enum class Fill : std::uint8_t {
        solid,  // colour only (rounded by corner_radius)
        glyph,  // coverage from the glyph atlas page `page`, tinted by colour
        image,  // `image` tinted by colour
    };
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uv_min{0.0f};
    glm::vec2 uv_max{1.0f};
    glm::vec4 color{1.0f};     // straight alpha
    float corner_radius = 0;   // pixels; solid and image fills
    float border = 0;          // solid fills: only a ring this many pixels wide inside the edge (0 = filled)
    Fill fill = Fill::solid;
    int page = 0;
    const Image* image = nullptr;
    // Optional clip rectangle in pixels (text fields, scroll areas); empty = none.
    glm::vec2 clip_min{0.0f};
    glm::vec2 clip_max{0.0f};
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    const GlyphAtlas* atlas = nullptr;  // the atlas that glyph quads sample
    void clear() { quads.clear(); }
};

}  // namespace talmesa
