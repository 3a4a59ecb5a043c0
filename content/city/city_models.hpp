#pragma once
// The city's instanced models: one low-poly mesh per prop kind, modelled at
// the origin standing on y = 0 and facing +z (a lamp's arm and a bench's
// sitter look along +z), and the simple shapes physics uses for each.
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_layout.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

MeshData build_prop_model(PropKind kind);

enum class PropShape { box, cylinder };

// A prop's solid part in world space. Boxes use `half_extents` and
// `heading_deg`; upright cylinders use `radius` and `half_extents.y`.
struct PropCollider {
    PropKind kind = PropKind::tree_round;
    PropShape shape = PropShape::cylinder;
    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.0f};
    float radius = 0.0f;
    float heading_deg = 0.0f;
    int prop = -1;  // index into CityLayout::props
};

// The colliders of one placed prop (a fountain has a basin and a column).
std::vector<PropCollider> prop_colliders(const PropPlacement& prop, int index);

}  // namespace talmesa
