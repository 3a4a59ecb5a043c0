#pragma once
// Shared by the city tests: the shipped layout and its geometry, built once
// per test run, and oriented-rectangle checks on the ground plane.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"

namespace talmesa::city_test {

inline const CityLayout& shipped_city() {
    static const CityLayoutResult result = load_city_layout(city_layout_path());
    if (!result.ok()) {
        ADD_FAILURE() << result.error;
        static const CityLayout empty;
        return empty;
    }
    return *result.layout;
}

inline const CityGeometry& shipped_geometry() {
    static const CityGeometry geometry = build_city_geometry(shipped_city());
    return geometry;
}

// A rectangle turned about its centre: u is its unit x axis, v = right angle to it.
struct Obb2 {
    glm::vec2 center{0.0f};
    glm::vec2 u{1.0f, 0.0f};
    glm::vec2 half{0.0f};
    glm::vec2 v() const { return {-u.y, u.x}; }
    std::array<glm::vec2, 4> corners() const {
        const glm::vec2 a = u * half.x, b = v() * half.y;
        return {center - a - b, center + a - b, center + a + b, center - a + b};
    }
};

inline Obb2 obb_of(const Rect2& r) { return {r.center(), {1.0f, 0.0f}, r.size() * 0.5f}; }

inline Obb2 obb_of(const BuildingPart& p) {
    return {p.center, right_of(heading_direction(p.heading_deg)), p.size * 0.5f};
}

// Separating axes: true when the interiors overlap by more than eps.
inline bool overlaps(const Obb2& a, const Obb2& b, float eps = 1e-3f) {
    const std::array<glm::vec2, 4> axes = {a.u, a.v(), b.u, b.v()};
    for (glm::vec2 axis : axes) {
        auto range = [&](const Obb2& o) {
            float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
            for (glm::vec2 c : o.corners()) {
                lo = std::min(lo, glm::dot(c, axis));
                hi = std::max(hi, glm::dot(c, axis));
            }
            return std::pair{lo, hi};
        };
        const auto [a0, a1] = range(a);
        const auto [b0, b1] = range(b);
        if (a1 <= b0 + eps || b1 <= a0 + eps) return false;
    }
    return true;
}

inline float distance(const Obb2& o, glm::vec2 p) {
    const glm::vec2 d = p - o.center;
    const glm::vec2 local{glm::dot(d, o.u), glm::dot(d, o.v())};
    const glm::vec2 out = glm::max(glm::abs(local) - o.half, glm::vec2(0.0f));
    return glm::length(out);
}

inline std::vector<Rect2> road_areas(const CityLayout& c) {
    std::vector<Rect2> out;
    for (const RoadEdge& e : c.edges) out.push_back(e.area);
    for (std::size_t n = 0; n < c.nodes.size(); ++n) {
        const Rect2 j = c.junction_area(static_cast<int>(n));
        if (j.size().x > 0.0f && j.size().y > 0.0f) out.push_back(j);
    }
    return out;
}

}  // namespace talmesa::city_test
