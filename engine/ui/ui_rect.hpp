#pragma once
// A rectangle in window pixels: origin top left, y down (what the draw list
// and the pointers use).
#include <glm/glm.hpp>

namespace talmesa {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Half-open, so two rects that share an edge never both take a tap on it.
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace talmesa
