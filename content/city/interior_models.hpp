#pragma once
// The rooms behind the shop and café doors, low-poly and vertex-coloured
// like the rest of the city. Built in the room's own frame: x to the right
// looking in, y up, z into the room; the origin is on the floor at the
// middle of the front door, on the inside face of the front wall.
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_zones_data.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

struct InteriorSolid {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
};

struct InteriorModel {
    MeshData room;   // walls, floor, furniture
    MeshData glow;   // what shines while the lamps are on: bulbs, light panels
    std::vector<InteriorSolid> solids;
    std::vector<glm::vec3> lamps;  // where the lamps' light comes from
    glm::vec3 lamp_color{1.0f};
    float lamp_range = 7.0f;
    float width = 12.0f, depth = 10.0f, height = 3.4f;
};

InteriorModel build_interior(InteriorKind kind);

}  // namespace talmesa
