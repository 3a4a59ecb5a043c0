#pragma once
// Visibility maths shared by every camera and the shadow pass: bounding
// spheres, view frustums and per-layer cull distances. No GL here.
#include <array>

#include <glm/glm.hpp>

namespace talmesa {

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

// The sphere around a local box once `world` has moved, turned and scaled it.
Sphere world_sphere(glm::vec3 local_min, glm::vec3 local_max, const glm::mat4& world);
// A sphere holding both.
Sphere merge(const Sphere& a, const Sphere& b);

// The six planes of a clip-space volume (-1..1 on every axis) seen through
// `view_proj`, normals pointing inwards.
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const glm::mat4& view_proj);

    // True when any part of the sphere may be inside.
    bool intersects(const Sphere& s) const;
    bool contains_point(glm::vec3 p) const { return intersects({p, 0.0f}); }

private:
    std::array<glm::vec4, 6> planes_{};
};

// How far a camera draws things of one layer: a layer distance of 0 (or
// less) means the camera's far distance; nothing is drawn beyond far.
float layer_draw_distance(float layer_distance, float far_distance);

// Whether a sphere lies wholly farther than `distance` from the eye.
bool beyond_distance(const Sphere& s, glm::vec3 eye, float distance);

}  // namespace talmesa
