#pragma once
// What a renderer's surface looks like beyond its vertex colours. Materials
// are shared between renderers unless one asks for a copy of its own, so
// tinting one car never paints the others.
#include <glm/glm.hpp>

namespace talmesa {

struct Material {
    // Multiplies the vertex colours; alpha below 1 draws the surface see-through.
    glm::vec4 color{1.0f};
    // 0 = lit by sun and ambient, 1 = shows its own colour whatever the light
    // (lamps, car lights that glow).
    float emission = 0.0f;

    bool transparent() const { return color.a < 0.999f; }
};

}  // namespace talmesa
