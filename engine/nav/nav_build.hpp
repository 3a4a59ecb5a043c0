#pragma once
// Builds a tiled navigation mesh with Recast from triangles that carry an
// area each, and from volumes that re-mark what lies inside them (footprints
// made unwalkable, a crossing made its own area).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/nav_mesh.hpp"

namespace talmesa {

struct NavBuildSettings {
    float cell_size = 0.3f;
    float cell_height = 0.1f;
    float agent_height = 1.8f;
    float agent_radius = 0.3f;
    float agent_climb = 0.35f;  // kerbs are 0.2 m
    float max_slope_degrees = 40.0f;
    int tile_cells = 128;       // a tile is this many cells square
    int region_min_size = 8;    // cells; smaller islands are dropped
    int region_merge_size = 20;
    float edge_max_length = 12.0f;
    float edge_max_error = 0.6f;  // cells: kept small, so the mesh ends where the pavement does
    float detail_sample_distance = 3.0f;
    float detail_max_error = 0.1f;
};

struct NavVolume {
    std::vector<glm::vec2> outline;  // convex, x and z
    float min_y = 0.0f;
    float max_y = 0.0f;
    std::uint8_t area = 0;  // 0: unwalkable
};

struct NavInput {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;  // three indices each
    std::vector<std::uint8_t> areas;       // one per triangle; 0 is never walked
    // Applied in order after the ground is laid down.
    std::vector<NavVolume> volumes;
    // Areas that exist only so volumes can re-mark them: whatever is left of
    // them after the volumes becomes unwalkable.
    std::vector<std::uint8_t> scratch_areas;

    void add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, std::uint8_t area);
    // Over the geometry, the volumes and the settings, in a fixed order.
    std::uint64_t hash(const NavBuildSettings& settings) const;
};

struct NavBuildResult {
    std::shared_ptr<NavMesh> mesh;
    std::string error;
    int tiles = 0;
    int polygons = 0;
};

NavBuildResult build_nav_mesh(const NavInput& input, const NavBuildSettings& settings = {});

}  // namespace talmesa
