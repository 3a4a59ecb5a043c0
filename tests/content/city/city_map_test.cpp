#include <cstdlib>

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
    Rect2 area = r.layout->bounds.inset(-20.0f);
    if (const char* a = std::getenv("TALMESA_CITY_MAP_AREA")) {
        std::sscanf(a, "%f,%f,%f,%f", &area.min.x, &area.min.y, &area.max.x, &area.max.y);
    }
    const CityMapImage img = render_city_map(g, area, ppm);
    EXPECT_TRUE(write_city_map_png(img, out));
}

}  // namespace
}  // namespace talmesa
