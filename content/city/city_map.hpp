#pragma once
// A top-down picture of the built city: every upward-facing triangle of the
// chunks, the sea and the props, seen from straight above with the sun on
// them. x runs to the right, z up the picture. It is how the layout is
// checked by eye, and the base a minimap can be drawn from.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"

namespace talmesa {

struct CityMapImage {
    int width = 0;
    int height = 0;
    Rect2 area;
    float pixels_per_metre = 1.0f;
    std::vector<std::uint8_t> rgb;  // sRGB, rows from the top (+z) down

    glm::ivec2 pixel_of(glm::vec2 world) const;
    glm::u8vec3 at(glm::vec2 world) const;  // black outside the picture
    void set(glm::ivec2 pixel, glm::u8vec3 color);
};

CityMapImage render_city_map(const CityGeometry& geometry, const Rect2& area, float pixels_per_metre);

// Writes the picture as PNG; false (and nothing written) when the file cannot be made.
bool write_city_map_png(const CityMapImage& image, const std::filesystem::path& path);

}  // namespace talmesa
