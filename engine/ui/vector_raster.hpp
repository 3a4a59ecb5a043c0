#pragma once
// A tiny anti-aliased rasteriser for icons: shapes given as signed distance
// functions (negative inside) in a unit square (0..1, y down), painted over
// each other or cut out, with coverage taken from the distance at each
// pixel's centre (a one-pixel soft edge).
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

struct VectorShape {
    std::function<float(glm::vec2)> distance;  // unit-square units
    glm::vec2 min{0.0f};                       // a box that holds all of the inside
    glm::vec2 max{1.0f};
};

namespace shapes {
VectorShape circle(glm::vec2 center, float radius);
// A band of `width` centred on the circle of `radius`.
VectorShape ring(glm::vec2 center, float radius, float width);
VectorShape rounded_rect(glm::vec2 min, glm::vec2 max, float radius);
// Even-odd filled; any number of points in either winding.
VectorShape polygon(std::vector<glm::vec2> points);
// A stroke from a to b with round ends.
VectorShape capsule(glm::vec2 a, glm::vec2 b, float width);
// A stroke along a circle from angle a0 to a1 (radians, a0 < a1; 0 is +x and
// angles grow towards +y, so clockwise on the screen), with round ends.
VectorShape arc(glm::vec2 center, float radius, float a0, float a1, float width);
// A cog: `teeth` trapezoid teeth between the two radii.
VectorShape gear(glm::vec2 center, int teeth, float outer_radius, float inner_radius);
}  // namespace shapes

class VectorRaster {
public:
    explicit VectorRaster(int size);

    int size() const { return size_; }
    // Source-over with a straight-alpha colour.
    void fill(const VectorShape& shape, glm::vec4 color);
    // Removes coverage: holes in what was painted.
    void erase(const VectorShape& shape);

    // Straight alpha, top row first.
    Image image() const;
    glm::vec4 premultiplied(int x, int y) const { return pixels_[index(x, y)]; }

private:
    template <class F>
    void cover(const VectorShape& shape, F&& paint);
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x);
    }

    int size_;
    std::vector<glm::vec4> pixels_;  // premultiplied
};

}  // namespace talmesa
