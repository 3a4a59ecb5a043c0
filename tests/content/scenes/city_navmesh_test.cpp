/*
 * Checks the baked city navmesh against the layout it was baked from. The first test to run loads
 * both from disk through one shared function, and the later ones reuse the result, so no test may
 * change it. One test compares hashes to catch a stale bake, one snaps random points onto the
 * walkable mesh and looks up the surface and buildings beneath them, and one samples a whole route
 * to see where it enters the road. Each test first asserts that the mesh loaded and prints the
 * load error if it did not.
 */
#include <gtest/gtest.h>

#include <random>

#include "content/city/city_layout.hpp"
#include "content/scenes/city_navmesh.hpp"

namespace talmesa {
namespace {

// On any load failure mesh is null and error says why. A failed layout also leaves mesh null, so a
// test needs to check only mesh before it uses either.
struct RealCity {
    CityLayout layout;
    std::shared_ptr<NavMesh> mesh;
    std::string error;
};

const RealCity& real_city() {
    // A function-local static runs the loader once, on first call. A failure is kept too: later
    // tests see the same error instead of trying again.
    static const RealCity city = [] {
        RealCity c;
        CityLayoutResult loaded = load_city_layout(city_layout_path());
        if (!loaded.ok()) {
            c.error = loaded.error;
            return c;
        }
        c.layout = std::move(*loaded.layout);
        NavMesh::LoadResult mesh = NavMesh::load(city_navmesh_path());
        c.mesh = mesh.mesh;
        c.error = mesh.error;
        return c;
    }();
    return city;
}

// Tells which side of each edge p lies on; a point inside a convex outline is on the same side of
// all four, whichever way the corners run. With corners (0,0), (1,0), (1,1), (0,1), the point (2,
// 0.5) gives +0.5 on the first edge and -1 on the second, so it is outside.
bool in_part(const BuildingPart& part, glm::vec2 p) {
    const auto c = part_corners(part);
    bool left = false, right = false;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = c[static_cast<std::size_t>(i)], b = c[static_cast<std::size_t>((i + 1) % 4)];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        (cross < 0.0f ? left : right) = true;
    }
    return !(left && right);
}

// Splits the offset from the centre into parts along and across the heading, so a turned crossing
// is tested as a plain rectangle. The margin is added on every side: with a depth of 4 and a
// margin of 0.3, p may be 2.3 from the centre along the heading.
bool on_crossing(const CityLayout& layout, glm::vec2 p, float margin) {
    for (const RoadCrossing& x : layout.crossings) {
        const glm::vec2 f = heading_direction(x.heading_deg);
        const glm::vec2 d = p - x.center;
        if (std::abs(glm::dot(d, f)) <= 0.5f * x.depth + margin && std::abs(glm::dot(d, right_of(f))) <= 0.5f * x.width + margin)
            return true;
    }
    return false;
}

TEST(CityNavMesh, BakeIsThereAndMatchesTheCityData) {
    const RealCity& city = real_city();
    ASSERT_TRUE(city.mesh) << city.error;
    EXPECT_EQ(city.mesh->input_hash(), city_nav_hash(city.layout))
        << city_navmesh_path() << " is stale: the city changed since it was baked; run scripts/bake_navmesh";
}

TEST(CityNavMesh, RandomWalkPointsLieOnPavementNeverInBuildingsOrTheSea) {
    const RealCity& city = real_city();
    ASSERT_TRUE(city.mesh) << city.error;
    const CityLayout& c = city.layout;
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    // The layout is flat, so the y of its bounds is the world's z.
    std::uniform_real_distribution<float> x(c.bounds.min.x, c.bounds.max.x), z(c.bounds.min.y, c.bounds.max.y);
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto p = city.mesh->nearest_point({x(rng), c.heights.sidewalk, z(rng)}, 8.0f, kNavWalkMask);
        if (!p) continue;
        ++found;
        const glm::vec2 g{p->x, p->z};
        // The mesh's edges follow a 0.3 m grid: a point on its rim may lie a
        // little past the kerb, never a body's width.
        bool paved = false;
        for (int k = 0; k < 9 && !paved; ++k) {
            // k runs over a 3 by 3 grid of offsets: k = 4 is the point itself and k = 5 is (0.3,
            // 0). One paved hit is enough.
            const glm::vec2 o{0.3f * static_cast<float>(k % 3 - 1), 0.3f * static_cast<float>(k / 3 - 1)};
            const SurfaceKind kind = sample_surface(c, g + o).kind;
            paved |= kind == SurfaceKind::sidewalk || kind == SurfaceKind::paving || kind == SurfaceKind::path;
        }
        EXPECT_TRUE(paved) << surface_kind_name(sample_surface(c, g).kind) << " at " << g.x << "," << g.y;
        EXPECT_NEAR(p->y, c.heights.sidewalk, 0.2f) << g.x << "," << g.y;
        for (const Building& b : c.buildings)
            for (BuildingPart part : b.parts) {
                // part is a copy, so the shared layout keeps its size. Shrinking it gives the
                // walls the same tolerance for rim points as the kerb has.
                part.size -= glm::vec2(0.6f);
                EXPECT_FALSE(in_part(part, g)) << "inside a building at " << g.x << "," << g.y;
            }
    }
    // Points with no mesh nearby are skipped above, so without this floor an almost empty mesh
    // would pass.
    EXPECT_GT(found, 1000) << "most of the city is near a pavement";
}

TEST(CityNavMesh, StationSquareToTheParkGoesOverCrossings) {
    const RealCity& city = real_city();
    ASSERT_TRUE(city.mesh) << city.error;
    const CityLayout& c = city.layout;
    const Landmark* square = c.find_landmark("station_square");
    const Landmark* park = c.find_landmark("park");
    ASSERT_TRUE(square && park);
    // The park's middle is the fountain: aim at the walk beside it.
    const auto from = city.mesh->nearest_point({square->center.x, c.heights.sidewalk, square->center.y}, 15.0f, kNavWalkMask);
    const auto to = city.mesh->nearest_point({park->center.x, c.heights.sidewalk, park->center.y}, 15.0f, kNavWalkMask);
    ASSERT_TRUE(from && to);
    // The same two ends are tried with both masks. The walk mask must fail, which proves that the
    // pedestrian route below needs the areas only its own mask allows.
    EXPECT_FALSE(city.mesh->find_path(*from, *to, kNavWalkMask).complete) << "the square and the park are across a road";
    const NavPath path = city.mesh->find_path(*from, *to, kNavPedestrianMask);
    ASSERT_TRUE(path.complete);
    int road_samples = 0;
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const glm::vec2 a{path.points[i - 1].x, path.points[i - 1].z}, b{path.points[i].x, path.points[i].z};
        // At least one step, so a leg of no length does not divide by zero. A leg of 1.1 m gives 4
        // steps, hence 5 samples 0.275 m apart.
        const int steps = std::max(1, static_cast<int>(glm::distance(a, b) / 0.25f));
        for (int k = 0; k <= steps; ++k) {
            const glm::vec2 p = glm::mix(a, b, static_cast<float>(k) / static_cast<float>(steps));
            if (sample_surface(c, p).kind != SurfaceKind::road) continue;
            ++road_samples;
            EXPECT_TRUE(on_crossing(c, p, 0.3f)) << "on the road off a crossing at " << p.x << "," << p.y;
        }
    }
    // If no sample fell on the road, the crossing check above never ran and would prove nothing.
    EXPECT_GT(road_samples, 0) << "the way must cross a street";
}

}  // namespace
}  // namespace talmesa
