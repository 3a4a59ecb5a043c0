/*
 * Turns a city layout into the input of a navigation mesh build, and hands out the baked mesh read
 * from disk. Each ground triangle gets an area from the surface under its middle, and a list of
 * upright convex volumes then marks the crossings and the places nobody walks. The same input,
 * hashed with the settings, tells one state of the city from another. Loading is a separate half:
 * the file is read under a mutex and every caller shares the one result.
 */
#include "content/scenes/city_navmesh.hpp"

#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"
#include "engine/core/log.hpp"

namespace talmesa {

namespace {

// Road surface, kept only until the crossings are cut out of it.
constexpr std::uint8_t kNavAreaRoad = 3;

std::uint8_t area_of(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::sidewalk:
        case SurfaceKind::paving:
        case SurfaceKind::path: return kNavAreaWalk;
        // Road is not 0, because Recast leaves ground that is already unwalkable as it is when it
        // marks a volume, and crossings are marked on road.
        case SurfaceKind::road: return kNavAreaRoad;
        default: return 0;
    }
}

// half.x reaches along the right of the heading and half.y along the heading itself: a crossing 4
// wide and 10 deep comes in as {2, 5}.
NavVolume box_volume(glm::vec2 center, glm::vec2 half, float heading_deg, float min_y, float max_y,
                     std::uint8_t area) {
    const glm::vec2 f = heading_direction(heading_deg);
    const glm::vec2 r = right_of(f);
    NavVolume v;
    v.min_y = min_y;
    v.max_y = max_y;
    v.area = area;
    // Counter-clockwise seen from above does not matter to Recast; convex does.
    v.outline = {center - r * half.x - f * half.y, center + r * half.x - f * half.y,
                 center + r * half.x + f * half.y, center - r * half.x + f * half.y};
    return v;
}

NavVolume disc_volume(glm::vec2 center, float radius, float min_y, float max_y) {
    NavVolume v;
    v.min_y = min_y;
    v.max_y = max_y;
    v.area = 0;
    // With eight sides the corners lie at radius / cos(22.5 degrees): a radius of 0.5 puts them at
    // about 0.54, so the whole circle is covered.
    constexpr int sides = 8;
    // The octagon's sides touch the circle's outside.
    const float r = radius / std::cos(std::numbers::pi_v<float> / sides);
    for (int i = 0; i < sides; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / sides;
        v.outline.push_back(center + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return v;
}

}  // namespace

NavBuildSettings city_nav_settings() { return NavBuildSettings{}; }

NavInput city_nav_input(const CityLayout& layout) {
    const CityCollision collision = build_city_collision(layout);
    NavInput in;
    const MeshData& g = collision.ground;
    in.vertices.reserve(g.vertices.size());
    for (const Vertex& v : g.vertices) in.vertices.push_back(v.position);
    in.triangles = g.indices;
    in.areas.reserve(g.indices.size() / 3);
    // One area for each whole triangle, in index order, so that areas[n] belongs to the n-th
    // triangle. A triangle that spans two surfaces gets the one under its centroid.
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const glm::vec3 c =
            (g.vertices[g.indices[i]].position + g.vertices[g.indices[i + 1]].position +
             g.vertices[g.indices[i + 2]].position) /
            3.0f;
        in.areas.push_back(area_of(sample_surface(layout, {c.x, c.z}).kind));
    }
    // Starting 2 below the road puts the ground inside the volumes rather than on their bottom
    // face.
    const float low = layout.heights.road - 2.0f;
    for (const RoadCrossing& x : layout.crossings)
        in.volumes.push_back(box_volume(x.center, {0.5f * x.width, 0.5f * x.depth}, x.heading_deg, low,
                                        layout.heights.sidewalk + 1.0f, kNavAreaCrossing));
    for (const BuildingCollider& b : collision.buildings)
        in.volumes.push_back(box_volume({b.center.x, b.center.z}, {b.half_extents.x, b.half_extents.z}, b.heading_deg,
                                        low, b.center.y + b.half_extents.y, 0));
    for (const PropCollider& p : collision.props) {
        const float top = p.center.y + p.half_extents.y;
        if (p.shape == PropShape::box)
            in.volumes.push_back(
                box_volume({p.center.x, p.center.z}, {p.half_extents.x, p.half_extents.z}, p.heading_deg, low, top, 0));
        else
            in.volumes.push_back(disc_volume({p.center.x, p.center.z}, p.radius, low, top));
    }
    // What the game puts on its lots (houses, the realtor's stand, rating
    // terminals) and the garage stand where nobody walks; free lots stay open.
    for (const CityLot& lot : layout.lots) {
        // The text must match exactly; a lot with any other purpose is blocked.
        if (lot.purpose == "free lot") continue;
        const Rect2 r = lot.area();
        in.volumes.push_back(box_volume(r.center(), r.size() * 0.5f, 0.0f, low, layout.heights.sidewalk + 3.0f, 0));
    }
    in.volumes.push_back(box_volume(layout.garage.center, layout.garage.size * 0.5f, layout.garage.heading_deg, low,
                                    layout.heights.sidewalk + 3.0f, 0));
    // The sea has its own range of heights, since `low` is measured from the road and says nothing
    // of how deep the sea floor lies.
    const Rect2& sea = layout.sea.area;
    in.volumes.push_back(box_volume(sea.center(), sea.size() * 0.5f, 0.0f, layout.sea.floor_y - 1.0f,
                                    layout.sea.level + 1.0f, 0));
    in.scratch_areas = {kNavAreaRoad};
    return in;
}

std::uint64_t city_nav_hash(const CityLayout& layout) { return city_nav_input(layout).hash(city_nav_settings()); }

std::filesystem::path city_navmesh_path() { return city_data_dir() / "city_navmesh.bin"; }

namespace {
std::mutex g_nav_mutex;
std::optional<NavMesh::LoadResult> g_nav_loaded;  // the file is read once a run
bool g_nav_reported = false;

// Call with g_nav_mutex held. A failed load is kept as well, so a missing file is not tried again
// in the same run.
const NavMesh::LoadResult& loaded_navmesh() {
    if (!g_nav_loaded) g_nav_loaded = NavMesh::load(city_navmesh_path());
    return *g_nav_loaded;
}
}  // namespace

void preload_city_navmesh() {
    std::lock_guard lock(g_nav_mutex);
    loaded_navmesh();
}

// A call made while the preload is still reading waits for it. The preload has no log, so an error
// is reported here, by the first caller only.
std::shared_ptr<NavMesh> shared_city_navmesh(Log& log) {
    std::lock_guard lock(g_nav_mutex);
    const NavMesh::LoadResult& loaded = loaded_navmesh();
    if (!loaded.ok() && !g_nav_reported) {
        g_nav_reported = true;
        log.line("navigation: " + loaded.error + "; the city runs without passers-by (scripts/bake_navmesh makes it)");
    }
    return loaded.mesh;
}

}  // namespace talmesa
