// People in the real city: placed around the player out of sight, on the
// pavements, and walking.
#include <gtest/gtest.h>

#include <map>

#include "content/city/city_layout.hpp"
#include "content/scenes/city_navmesh.hpp"
#include "content/scenes/city_people.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "game/city/AICharacterControl.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// Accepts p if it or one of eight neighbours, 0.35 m away along each axis, is on a pavement,
// paving, a path or a crossing. The neighbours give the slack at kerbs, so the crossing rectangle
// itself needs no margin. Crossings are tested apart from the surface kinds because none of the
// three accepted kinds stands for one.
bool walkable_here(const CityLayout& c, glm::vec2 p) {
    for (int k = 0; k < 9; ++k) {
        const glm::vec2 q = p + 0.35f * glm::vec2(static_cast<float>(k % 3 - 1), static_cast<float>(k / 3 - 1));
        const SurfaceKind kind = sample_surface(c, q).kind;
        if (kind == SurfaceKind::sidewalk || kind == SurfaceKind::paving || kind == SurfaceKind::path) return true;
        for (const RoadCrossing& x : c.crossings) {
            const glm::vec2 f = heading_direction(x.heading_deg), d = q - x.center;
            if (std::abs(glm::dot(d, f)) <= 0.5f * x.depth && std::abs(glm::dot(d, right_of(f))) <= 0.5f * x.width)
                return true;
        }
    }
    return false;
}

TEST(CityPeople, PlacedAroundThePlayerOutOfSightOnceTheCityIsUpOnPavementsAndWalking) {
    testing::Harness h(3);
    h.load_scene(2);
    TrafficManager* m = h.scene().find_component<TrafficManager>();
    ASSERT_TRUE(m);
    ASSERT_TRUE(h.scene().find_system<NavCrowd>() && h.scene().find_system<NavCrowd>()->nav_mesh());
    auto layout = load_city_layout(city_layout_path());
    ASSERT_TRUE(layout.ok());
    // Holds where each person was first noticed, not the latest position: an object already in the
    // map is skipped. Both the view check and the walking check depend on that.
    std::map<const GameObject*, glm::vec3> first_seen;
    int seen_when_placed = 0;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        h.step();
        // Looks on every sixth step, 120 times in 720 steps, so a person is noticed at most five
        // steps after being placed.
        if (frame % 6 != 0) continue;
        for (AICharacterControl* p : h.scene().find_components<AICharacterControl>()) {
            const GameObject* o = &p->game_object();
            if (first_seen.count(o)) continue;
            const glm::vec3 at = o->transform().position();
            first_seen[o] = at;
            // The first ones are put down while the city fades in from black.
            if (h.time() > 1.0 && m->in_view(at + glm::vec3(0, 0.9f, 0), 0.5f, 1e9f)) ++seen_when_placed;
        }
    }
    EXPECT_EQ(seen_when_placed, 0) << "people appeared in view";
    const auto people = h.scene().find_components<AICharacterControl>();
    EXPECT_GE(m->live_pedestrians(), 40);
    // The manager's own counter must agree with the components really in the scene, or its idea of
    // how many people to keep would drift.
    EXPECT_EQ(static_cast<int>(people.size()), m->live_pedestrians()) << "the count is not who is there";
    const glm::vec3 player = m->player_position();
    int near = 0, walked = 0;
    for (AICharacterControl* p : people) {
        const glm::vec3 at = p->transform().position();
        // Measured on the ground plane, so a difference in height does not count.
        near += glm::distance(glm::vec2(at.x, at.z), glm::vec2(player.x, player.z)) <= 150.0f ? 1 : 0;
        EXPECT_TRUE(walkable_here(*layout.layout, {at.x, at.z}))
            << "off the pavement at " << at.x << "," << at.z << ": "
            << surface_kind_name(sample_surface(*layout.layout, {at.x, at.z}).kind);
        // The lookup comes first because operator[] would insert a default position for a missing
        // person. That can happen: the last look is at frame 714, and someone may be placed in the
        // five steps after it. The 3 m are in a straight line from the first sighting, so pacing
        // on the spot does not count.
        if (first_seen.count(&p->game_object()) && glm::distance(first_seen[&p->game_object()], at) > 3.0f) ++walked;
    }
    EXPECT_GE(near, 40) << "within 150 m of the player";
    // Integer division rounds down: with 41 people, at least 21 must have walked.
    EXPECT_GT(walked, static_cast<int>(people.size()) / 2) << "most should be walking";
}

}  // namespace
}  // namespace talmesa
