/*
 * Reduces boxes to world-space bounding spheres and tests those against a frustum's planes and a
 * draw distance. The frustum test leans towards keeping things: a sphere just outside a corner can
 * still pass.
 */
#include "engine/render/culling.hpp"

#include <algorithm>
#include <cmath>

namespace talmesa {

Sphere world_sphere(glm::vec3 local_min, glm::vec3 local_max, const glm::mat4& world) {
    const glm::vec3 center = 0.5f * (local_min + local_max);
    const glm::vec3 half = 0.5f * (local_max - local_min);
    // The largest axis scale keeps the box covered when scaling is uneven: a half diagonal of 3
    // scaled by (1, 3, 1) gives radius 9.
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    return {glm::vec3(world * glm::vec4(center, 1.0f)), glm::length(half) * scale};
}

Sphere merge(const Sphere& a, const Sphere& b) {
    const glm::vec3 d = b.center - a.center;
    const float dist = glm::length(d);
    // These checks also catch coinciding centres, so dist is not zero in the division below. Radii
    // 1 and 2 set 5 apart give radius 4, centred 0.6 of the way to b.
    if (dist + b.radius <= a.radius) return a;
    if (dist + a.radius <= b.radius) return b;
    const float radius = 0.5f * (dist + a.radius + b.radius);
    const glm::vec3 center = a.center + d * ((radius - a.radius) / dist);
    return {center, radius};
}

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix (glm stores columns).
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Inside means -w <= x <= w, and likewise for y and z, so each pair is the lower and upper
    // bound of one axis.
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes_) {
        const float len = glm::length(glm::vec3(p));
        // Unit normals make the plane value a real distance, comparable with a radius.
        if (len > 0.0f) p /= len;
    }
}

bool Frustum::intersects(const Sphere& s) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), s.center) + p.w < -s.radius) return false;
    return true;
}

float layer_draw_distance(float layer_distance, float far_distance) {
    // Written as a negation so that NaN also falls back to far.
    if (!(layer_distance > 0.0f)) return far_distance;
    return std::min(layer_distance, far_distance);
}

bool beyond_distance(const Sphere& s, glm::vec3 eye, float distance) {
    return glm::length(s.center - eye) - s.radius > distance;
}

}  // namespace talmesa
