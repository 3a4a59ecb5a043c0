#pragma once
// Everything the renderer and physics need from the city layout, built on the
// CPU: static geometry merged into a few square chunks (one draw call each),
// one mesh per prop kind with the world transform of every copy (drawn
// instanced), the sea, and the collision data (the walkable and drivable
// ground as one triangle mesh, boxes for buildings, simple shapes for props,
// the sea as a zone).
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_layout.hpp"
#include "content/city/city_models.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

struct CityGeometryOptions {
    float tile_size = 150.0f;      // chunks are tiles of the ground plane, this many metres square
    float skirt = 60.0f;           // grass and beach beyond the bounds, so the city has no visible edge
    float collision_cell = 25.0f;  // ground triangles for physics are cut to at most this size
    // Street furniture (lamps, the fountain) is merged into the chunks: it
    // never moves, and a draw call per kind in every pass costs more than
    // the few triangles it adds to a tile.
    bool merge_furniture = true;
    // build_city_models fills in each kind's mesh (off: the placements alone).
    bool model_meshes = true;
};

// Whether a kind of prop is street furniture, merged into the chunks: what
// never moves. What falls over when run into is drawn instanced instead, so
// each copy can leave the drawing when it falls.
bool is_furniture(PropKind kind);
bool falls_over(PropKind kind);

// One tile of merged static geometry: roads with their marks, kerbs,
// sidewalks, grass, paths, buildings, the beach.
struct CityChunk {
    glm::ivec2 tile{0};  // tile index: floor(x / tile_size), floor(z / tile_size)
    glm::vec3 bounds_min{0.0f};
    glm::vec3 bounds_max{0.0f};
    MeshData mesh;
};

struct InstancedModel {
    PropKind kind = PropKind::tree_round;
    MeshData mesh;
    std::vector<glm::mat4> transforms;
    std::vector<int> props;  // the CityLayout::props entry of each transform
    bool in_chunks = false;  // already part of the chunks: needs no renderer of its own
};

// A building part as a solid box turned by `heading_deg` about the vertical.
struct BuildingCollider {
    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.0f};
    float heading_deg = 0.0f;
    int building = -1;
};

struct SeaZone {
    glm::vec3 min{0.0f};  // from the sea floor
    glm::vec3 max{0.0f};  // to a little above the water
    float level = 0.0f;
};

struct CityCollision {
    MeshData ground;  // roads, junctions, kerb sides, sidewalks, grass, paths, beach, sea floor
    std::vector<BuildingCollider> buildings;
    std::vector<PropCollider> props;
    SeaZone sea;
};

struct CityGeometry {
    std::vector<CityChunk> chunks;
    MeshData sea;     // the water surface (colours carry alpha)
    MeshData seabed;  // opaque, under the water
    std::vector<InstancedModel> models;
    CityCollision collision;

    // One call per chunk, per water and seabed mesh, per model kind with
    // copies drawn on its own.
    std::size_t draw_calls() const;
    std::size_t static_triangles() const;  // chunks, sea and seabed
    std::size_t instanced_triangles() const;  // every copy counted
};

CityGeometry build_city_geometry(const CityLayout& layout, const CityGeometryOptions& options = {});

// What is drawn of the static city and nothing else: chunks, water, seabed.
struct CityRender {
    std::vector<CityChunk> chunks;
    MeshData sea;
    MeshData seabed;
};
CityRender build_city_render(const CityLayout& layout, const CityGeometryOptions& options = {});

// Every tile a chunk can fall in, worked out from the layout alone (some may
// come out empty): scenes make their chunk objects before anything is built.
std::vector<glm::ivec2> city_chunk_tiles(const CityLayout& layout, const CityGeometryOptions& options = {});

// The pieces on their own, for callers that need only one of them.
std::vector<CityChunk> build_city_chunks(const CityLayout& layout, const CityGeometryOptions& options = {});
CityCollision build_city_collision(const CityLayout& layout, const CityGeometryOptions& options = {});
std::vector<InstancedModel> build_city_models(const CityLayout& layout, const CityGeometryOptions& options = {});

// One building's walls with windows, doors and shop fronts, and its roofs,
// standing on ground_y. `blind_sides` has a bit per side of each part
// (corner i to i + 1) for walls built plain: they face a neighbour across a
// narrow alley.
void add_building_mesh(MeshData& mesh, const Building& building, float ground_y, float storey_height,
                       bool shopfronts, const std::vector<unsigned>& blind_sides = {});
std::vector<BuildingCollider> building_colliders(const CityLayout& layout);

// Cuts `hole` out of `r`; the pieces do not overlap.
std::vector<Rect2> subtract_rect(const Rect2& r, const Rect2& hole);

}  // namespace talmesa
