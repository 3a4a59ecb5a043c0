#pragma once
// A small navigation mesh for tests: 40 m of open pavement with a 10 m
// building in the middle (x and z 15 to 25), at height 0.2.
#include <memory>

#include "engine/nav/nav_build.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace talmesa::testing {

inline const std::shared_ptr<NavMesh>& open_square_mesh() {
    static const std::shared_ptr<NavMesh> mesh = [] {
        NavInput in;
        in.add_triangle({0, 0.2f, 0}, {0, 0.2f, 40}, {40, 0.2f, 40}, 1);
        in.add_triangle({0, 0.2f, 0}, {40, 0.2f, 40}, {40, 0.2f, 0}, 1);
        NavVolume building;
        building.outline = {{15, 15}, {25, 15}, {25, 25}, {15, 25}};
        building.min_y = -1.0f;
        building.max_y = 5.0f;
        in.volumes.push_back(building);
        NavBuildSettings s;
        s.tile_cells = 64;
        return build_nav_mesh(in, s).mesh;
    }();
    return mesh;
}

}  // namespace talmesa::testing
