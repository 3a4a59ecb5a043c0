/*
 * Loads the city layout, builds its geometry and writes a flat picture of it with the two start
 * places marked; the test skips itself unless TALMESA_CITY_MAP names the output file.
 */
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <gtest/gtest.h>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"
#include "content/city/city_map.hpp"

namespace talmesa {
namespace {

TEST(CityMap, WritesPngWhenAsked) {
    const char* out = std::getenv("TALMESA_CITY_MAP");
    if (out == nullptr) GTEST_SKIP();
    const CityLayoutResult r = load_city_layout(city_layout_path());
    ASSERT_TRUE(r.ok()) << r.error;
    const CityGeometry g = build_city_geometry(*r.layout);
    const float ppm = std::getenv("TALMESA_CITY_MAP_PPM") ? std::strtof(std::getenv("TALMESA_CITY_MAP_PPM"), nullptr) : 1.0f;
    // A negative inset grows the rectangle, which leaves a 20 m margin around the city.
    Rect2 area = r.layout->bounds.inset(-20.0f);
    if (const char* a = std::getenv("TALMESA_CITY_MAP_AREA")) {
        // Fewer than four numbers leave the remaining edges at the defaults set above.
        std::sscanf(a, "%f,%f,%f,%f", &area.min.x, &area.min.y, &area.max.x, &area.max.y);
    }
    CityMapImage img = render_city_map(g, area, ppm);
    // Mark the first-start places: the player red, the car blue, each with a tick along its heading.
    const CityLayout& c = *r.layout;
    for (const auto& [place, color] : {std::pair{c.player_start, glm::u8vec3(230, 40, 40)}, std::pair{c.car_start, glm::u8vec3(40, 80, 230)}}) {
        const glm::vec2 at{place.position.x, place.position.z};
        // Half-pixel steps keep the 3 m tick unbroken: at 2 pixels per metre it advances 0.25 m.
        for (float s = 0.0f; s <= 3.0f; s += 0.5f / ppm) img.set(img.pixel_of(at + heading_direction(place.heading_deg) * s), color);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) img.set(img.pixel_of(at) + glm::ivec2(dx, dy), color);
        }
    }
    EXPECT_TRUE(write_city_map_png(img, out));
}

}  // namespace
}  // namespace talmesa
