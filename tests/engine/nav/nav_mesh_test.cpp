/*
 * Builds a navigation mesh from a small hand-made plaza and checks it on its own, then lets agents
 * walk on it. The first tests query the mesh for holes, areas and paths, and cover its saved form
 * and the hash of its input. The crowd tests hand the same mesh to a scene's NavCrowd, add agents
 * to objects at run time and step the harness until they should have arrived. The mesh is built
 * once and shared by these tests, so none of them may change it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_build.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// These are area numbers, not masks. Queries and agents take a mask, so a number goes through
// nav_area_flag() first, and several are joined with |.
constexpr std::uint8_t kWalk = 1, kCross = 2, kRoad = 3;

// The outline is seen from above, so the y of each vec2 is a world z. The height range from -1 to
// 5 takes in both ground levels of the plaza, 0.0 and 0.2.
NavVolume rect(glm::vec2 lo, glm::vec2 hi, std::uint8_t area) {
    NavVolume v;
    v.outline = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    v.min_y = -1.0f;
    v.max_y = 5.0f;
    v.area = area;
    return v;
}

// A 40 m square of pavement with a 10 m building in the middle and, along
// z = 30..34, a road that is only walkable on a crossing at x = 18..22.
NavInput plaza() {
    NavInput in;
    auto quad = [&](glm::vec2 lo, glm::vec2 hi, float y, std::uint8_t area) {
        // Both triangles share the diagonal from lo to hi and are wound so that their normals
        // point up.
        in.add_triangle({lo.x, y, lo.y}, {lo.x, y, hi.y}, {hi.x, y, hi.y}, area);
        in.add_triangle({lo.x, y, lo.y}, {hi.x, y, hi.y}, {hi.x, y, lo.y}, area);
    };
    quad({0, 0}, {40, 30}, 0.2f, kWalk);
    quad({0, 30}, {40, 34}, 0.0f, kRoad);
    quad({0, 34}, {40, 40}, 0.2f, kWalk);
    // Area 0 cuts the building out of the pavement drawn above: the mesh has no ground there.
    in.volumes.push_back(rect({15, 10}, {25, 20}, 0));
    // The crossing spans the full width of the road, z = 30 to 34. If it were shorter, a strip of
    // road would stay between it and the pavement and cut the way over.
    in.volumes.push_back(rect({18, 30}, {22, 34}, kCross));
    in.scratch_areas = {kRoad};
    return in;
}

// Over the ground: the mesh's heights are within a cell of the surface.
float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

NavBuildSettings small_tiles() {
    NavBuildSettings s;
    s.tile_cells = 48;  // several tiles, so paths cross tile seams
    return s;
}

const std::shared_ptr<NavMesh>& plaza_mesh() {
    // Built on first use and kept for the rest of the run. Callers assert on the pointer first, so
    // that a failed build ends the test instead of dereferencing null.
    static const std::shared_ptr<NavMesh> mesh = build_nav_mesh(plaza(), small_tiles()).mesh;
    return mesh;
}

TEST(NavMesh, BuildingFootprintIsAHoleAndPathsGoAroundIt) {
    const auto& mesh = plaza_mesh();
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->tile_count(), 1);
    const std::uint16_t walk = nav_area_flag(kWalk);
    // The nearest wall is 5 m from this point, so a search of 2 m must come back empty.
    EXPECT_FALSE(mesh->nearest_point({20, 0.2f, 15}, 2.0f, walk)) << "the middle of the building is not walkable";
    const auto open = mesh->nearest_point({5, 0.2f, 5}, 0.5f, walk);
    ASSERT_TRUE(open);
    EXPECT_NEAR(open->y, 0.2f, 0.15f);

    const NavPath path = mesh->find_path({5, 0.2f, 15}, {35, 0.2f, 15}, walk);
    ASSERT_TRUE(path.complete);
    // Start and end make two points, so a third means at least one corner on the way round.
    ASSERT_GE(path.points.size(), 3u) << "a straight line would go through the building";
    for (glm::vec3 p : path.points) {
        const bool inside = p.x > 15.0f && p.x < 25.0f && p.z > 10.0f && p.z < 20.0f;
        EXPECT_FALSE(inside) << p.x << "," << p.z;
    }
}

TEST(NavMesh, RoadIsCrossedOnlyOnTheCrossing) {
    const auto& mesh = plaza_mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->area_at({20, 0.0f, 32}, 0.5f), kCross);
    // The point lies 2 m from the pavement on either side. With every area allowed, a reach of 1 m
    // still finds nothing.
    EXPECT_FALSE(mesh->nearest_point({5, 0.0f, 32}, 1.0f, 0xFFFF)) << "road outside the crossing is left out";

    // Both ends are at x = 5, far to the side of the crossing, so the straight line between them
    // runs over closed road.
    const glm::vec3 a{5, 0.2f, 25}, b{5, 0.2f, 38};
    EXPECT_FALSE(mesh->find_path(a, b, nav_area_flag(kWalk)).complete) << "without the crossing there is no way over";
    const NavPath over = mesh->find_path(a, b, nav_area_flag(kWalk) | nav_area_flag(kCross));
    ASSERT_TRUE(over.complete);
    bool on_crossing = false;
    // The box is a little larger than the crossing, by 0.5 m in x and 1 m in z, because path
    // corners need not lie exactly on its outline.
    for (glm::vec3 p : over.points) on_crossing |= p.x >= 17.5f && p.x <= 22.5f && p.z >= 29.0f && p.z <= 35.0f;
    EXPECT_TRUE(on_crossing);
}

TEST(NavMesh, SavedBytesLoadBackAndDamageIsNamed) {
    const auto& mesh = plaza_mesh();
    ASSERT_TRUE(mesh);
    const std::vector<std::uint8_t> bytes = mesh->to_bytes();
    NavMesh::LoadResult back = NavMesh::from_bytes(bytes, "plaza.bin");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.mesh->polygon_count(), mesh->polygon_count());
    EXPECT_EQ(back.mesh->input_hash(), plaza().hash(small_tiles()));
    EXPECT_EQ(back.mesh->vertices().size(), mesh->vertices().size());

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    std::vector<std::uint8_t> flipped = bytes;
    // 0x40 has a single bit set, so the XOR changes exactly one bit, in the middle of the data.
    flipped[bytes.size() / 2] ^= 0x40;
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 3));
    std::vector<std::uint8_t> other = bytes;
    other[0] = 'X';
    const Case cases[] = {{"one bit flipped", flipped, "checksum"},
                          {"cut short", cut, "checksum"},
                          {"not ours", other, "not a navigation mesh"},
                          {"empty", {}, "too short"}};
    for (const Case& c : cases) {
        NavMesh::LoadResult r = NavMesh::from_bytes(c.bytes, "plaza.bin");
        EXPECT_FALSE(r.ok()) << c.what;
        // Each message must carry the name passed in as well as the cause, so that a log line
        // tells which file is bad.
        EXPECT_NE(r.error.find("plaza.bin"), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
    const auto missing = std::filesystem::temp_directory_path() / "talmesa-no-such-navmesh.bin";
    NavMesh::LoadResult none = NavMesh::load(missing);
    EXPECT_FALSE(none.ok());
    EXPECT_NE(none.error.find(missing.string()), std::string::npos);
}

TEST(NavMesh, InputHashFollowsTheGeometryAndTheSettings) {
    const NavInput base = plaza();
    NavInput moved = plaza();
    moved.volumes[0].outline[0].x += 0.5f;
    NavBuildSettings wider = small_tiles();
    wider.agent_radius = 0.4f;
    // The two inputs are built separately, so equal hashes show that the hash depends on the
    // values and not on the object.
    EXPECT_EQ(base.hash(small_tiles()), plaza().hash(small_tiles()));
    EXPECT_NE(base.hash(small_tiles()), moved.hash(small_tiles()));
    EXPECT_NE(base.hash(small_tiles()), base.hash(wider));
}

// --- the crowd ---

class NavCrowdTest : public ::testing::Test {
protected:
    testing::Harness h;

    // Needs load() or another fixture first, as it creates the object in the current scene. The
    // object is put in place before the agent is added. Tests step once afterwards, before they
    // rely on the agent being on the mesh.
    NavMeshAgent& agent_at(glm::vec3 p, const char* name = "walker") {
        GameObject& o = h.scene().create_object(name);
        o.transform().set_position(p);
        NavMeshAgent& a = o.add_component<NavMeshAgent>();
        a.set_speed(1.5f);
        a.update_rotation = false;
        return a;
    }
    void load() {
        h.load_fixture([](Scene& s) { s.system<NavCrowd>().set_nav_mesh(plaza_mesh()); });
    }
};

TEST_F(NavCrowdTest, AgentWalksItsObjectAroundTheBuildingWithoutTurningIt) {
    load();
    NavMeshAgent& a = agent_at({5, 0.2f, 15});
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    a.transform().set_rotation(turned);
    h.step();
    ASSERT_TRUE(a.on_nav_mesh());
    EXPECT_TRUE(a.set_destination({35, 0.2f, 15}));
    EXPECT_TRUE(a.path_pending());
    float closest_to_middle = 1e9f;
    // The loop ends on arrival or after 2400 frames, which is 40 s. The straight 30 m would take
    // 20 s at 1.5 m/s, so the detour has ample time.
    for (int i = 0; i < 60 * 40 && flat_distance(a.transform().position(), glm::vec3(35, 0.2f, 15)) > 0.3f; ++i) {
        h.step();
        const glm::vec3 p = a.transform().position();
        // The larger of the two axis distances suits a square building with a half side of 5 m
        // around (20, 15): below 5 is inside. At (20, 21) it is max(0, 6) = 6, which is outside.
        closest_to_middle = std::min(closest_to_middle, std::max(std::abs(p.x - 20.0f), std::abs(p.z - 15.0f)));
    }
    h.step(120);  // it slows to a halt on the spot
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(35, 0.2f, 15)), 0.3f);
    EXPECT_GE(closest_to_middle, 5.0f) << "walked into the building";
    EXPECT_FALSE(a.path_pending());
    EXPECT_LT(a.remaining_distance(), 0.3f);
    EXPECT_LT(glm::length(a.desired_velocity()), 0.1f);
    EXPECT_LT(glm::angle(a.transform().rotation() * glm::inverse(turned)), 1e-4f) << "the agent turned its object";
}

TEST_F(NavCrowdTest, StoppedOrDisabledAgentStaysAndAStoppedOneKeepsItsDestination) {
    load();
    NavMeshAgent& a = agent_at({5, 0.2f, 5});
    h.step();
    a.set_destination({10, 0.2f, 5});
    a.set_stopped(true);
    h.step(60);
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(5, 0.2f, 5)), 0.05f);
    EXPECT_LT(glm::length(a.desired_velocity()), 0.01f);
    a.set_stopped(false);
    // 5 m at 1.5 m/s take about 3.3 s, so six seconds leave time to speed up and slow down. No new
    // destination is set, so arriving shows that the stop kept the old one.
    h.step(60 * 6);
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(10, 0.2f, 5)), 0.3f);

    a.set_destination({5, 0.2f, 5});
    // Disabling takes the agent off the mesh, and its position must then stay exactly equal. The
    // destination survives this too: after re-enabling it walks there without being told again.
    a.set_enabled(false);
    const glm::vec3 before = a.transform().position();
    h.step(60);
    EXPECT_EQ(a.transform().position(), before);
    EXPECT_FALSE(a.on_nav_mesh());
    a.set_enabled(true);
    h.step(60 * 6);
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(5, 0.2f, 5)), 0.3f) << "heads on after re-enabling";
}

TEST_F(NavCrowdTest, OffMeshDestinationLeavesNoDesiredVelocity) {
    load();
    NavMeshAgent& a = agent_at({5, 0.2f, 5});
    h.step();
    EXPECT_FALSE(a.set_destination({20, 0.2f, 15})) << "inside the building";
    // Infinite coordinates must be refused like a point off the mesh, and leave neither a pending
    // path nor a velocity.
    EXPECT_FALSE(a.set_destination({INFINITY, INFINITY, INFINITY}));
    h.step(10);
    EXPECT_FALSE(a.path_pending());
    EXPECT_LT(glm::length(a.desired_velocity()), 0.01f);
}

TEST_F(NavCrowdTest, AgentsPassingEachOtherKeepApart) {
    load();
    // The two start 10 m apart on the same line and swap places, so they meet head on unless one
    // gives way. The walk takes about 6.7 s of the 12 s allowed.
    NavMeshAgent& a = agent_at({3, 0.2f, 5}, "a");
    NavMeshAgent& b = agent_at({13, 0.2f, 5}, "b");
    h.step();
    a.set_destination({13, 0.2f, 5});
    b.set_destination({3, 0.2f, 5});
    float closest = 1e9f;
    for (int i = 0; i < 60 * 12; ++i) {
        h.step();
        closest = std::min(closest, glm::distance(a.transform().position(), b.transform().position()));
    }
    EXPECT_GT(closest, 0.45f) << "they walked through each other";
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(13, 0.2f, 5)), 0.5f);
    EXPECT_LT(flat_distance(b.transform().position(), glm::vec3(3, 0.2f, 5)), 0.5f);
}

TEST_F(NavCrowdTest, EachAgentKeepsToItsOwnAreas) {
    load();
    NavMeshAgent& walker = agent_at({5, 0.2f, 25}, "walker");
    walker.set_area_mask(nav_area_flag(kWalk));
    NavMeshAgent& crosser = agent_at({6, 0.2f, 25}, "crosser");
    crosser.set_area_mask(nav_area_flag(kWalk) | nav_area_flag(kCross));
    h.step();
    walker.set_destination({5, 0.2f, 38});
    crosser.set_destination({6, 0.2f, 38});
    // By way of the crossing the route is about 30 m, or 20 s at 1.5 m/s. The walker gets the same
    // time and must still be on the near side, below z = 30.
    h.step(60 * 30);
    EXPECT_LT(walker.transform().position().z, 30.0f) << "walked over the road without a crossing";
    EXPECT_GT(crosser.transform().position().z, 34.0f) << "the crossing was not used";
}

TEST_F(NavCrowdTest, WithoutAMeshAgentsWaitAndJoinWhenOneComes) {
    h.load_fixture([](Scene&) {});
    NavMeshAgent& a = agent_at({5, 0.2f, 5});
    // There is no mesh to check the point against yet. The agent keeps the destination and sets
    // off once a mesh arrives.
    a.set_destination({10, 0.2f, 5});
    h.step(30);
    EXPECT_FALSE(a.on_nav_mesh());
    EXPECT_EQ(a.transform().position(), glm::vec3(5, 0.2f, 5));
    h.scene().system<NavCrowd>().set_nav_mesh(plaza_mesh());
    // No step lies in between: setting the mesh puts waiting agents on it at once.
    EXPECT_TRUE(a.on_nav_mesh());
    h.step(60 * 6);
    EXPECT_LT(flat_distance(a.transform().position(), glm::vec3(10, 0.2f, 5)), 0.3f);
}

}  // namespace
}  // namespace talmesa
