// Ray casts, sphere casts and overlaps: nearest first, triggers and masked
// layers skipped unless asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixtures.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using namespace physics_test;
using testing::Harness;
using ::testing::ElementsAre;

// The layer that the tests hide. A mask has one bit for each layer, so kAllLayers & ~(1u << 5)
// clears bit 5 and leaves the others set; a collider whose bit is clear is passed over by the
// query.
constexpr int kHiddenLayer = 5;

// Along +x from the origin: a trigger at 2, a box on layer 5 at 4, "near" at 6, "far" at 8.
void build_row(Scene& s) {
    // The tests count on these positions and on boxes 1 m across: each face lies half a metre
    // before its centre, so a ray from the origin meets faces at 1.5, 3.5, 5.5 and 7.5. Moving or
    // resizing one changes the expected distances below.
    add_trigger(s, "zone", {2.0f, 0.0f, 0.0f}, glm::vec3(1.0f));
    add_box(s, "masked", {4.0f, 0.0f, 0.0f}).set_layer(kHiddenLayer);
    add_box(s, "near", {6.0f, 0.0f, 0.0f});
    add_box(s, "far", {8.0f, 0.0f, 0.0f});
}

// Reduces hits to object names in their given order, so one ElementsAre checks both which objects
// were hit and how they were sorted. A hit without an object becomes "?", which shows up as a
// mismatch instead of a null dereference.
std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.game_object ? h.game_object->name() : "?");
    return out;
}

TEST(PhysicsQuery, RaycastHitsTheNearestColliderItMayHit) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        QueryTriggers triggers;
        float max_distance;
        const char* expected;  // null: no hit
        float distance;
    };
    const std::uint32_t without_hidden = kAllLayers & ~(1u << kHiddenLayer);
    // Distances run to the near face, not the centre: "near" at 6 gives 6 - 0.5 = 5.5. That is why
    // a reach of 5 finds nothing once "masked" is skipped. The empty mask runs with triggers asked
    // for, so it must silence triggers as well as solid boxes.
    const std::vector<Case> cases = {
        {"triggers and masked layers skipped", without_hidden, QueryTriggers::ignore, 100.0f, "near", 5.5f},
        {"every layer", kAllLayers, QueryTriggers::ignore, 100.0f, "masked", 3.5f},
        {"triggers asked for", kAllLayers, QueryTriggers::hit, 100.0f, "zone", 1.5f},
        {"too short", without_hidden, QueryTriggers::ignore, 5.0f, nullptr, 0.0f},
        {"no layer at all", 0u, QueryTriggers::hit, 100.0f, nullptr, 0.0f},
    };
    Harness h;
    h.load_fixture(build_row);
    // Before any step: queries see colliders as soon as they exist.
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RaycastHit> hit = world.raycast({0, 0, 0}, {1, 0, 0}, c.max_distance, c.mask, c.triggers);
        // A null name means that no hit is wanted, and the loop moves on because there is no hit
        // to read.
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        // Stops the test here, since the lines below dereference the optional.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->game_object->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +x, so the x of the hit point equals the
        // distance. The normal points back towards the start, hence -1.
        EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
        // The boxes of the row are plain colliders with no Rigidbody on them or on a parent, so
        // the body is null while the collider is set.
        EXPECT_EQ(hit->rigidbody, nullptr);
        EXPECT_NE(hit->collider, nullptr);
    }
}

TEST(PhysicsQuery, RaycastAllComesNearestFirst) {
    Harness h;
    h.load_fixture(build_row);
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    // The direction has length 2 on purpose: distances must still come out in world units, 7.5 for
    // "far" and not 3.75. With mask and triggers left at their defaults, "masked" is found and
    // "zone" is not.
    const auto hits = world.raycast_all({0, 0, 0}, {2, 0, 0}, 100.0f);
    EXPECT_THAT(names(hits), ElementsAre("masked", "near", "far"));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[2].distance, 7.5f, 1e-3f);
    // From the far end, back along the row.
    EXPECT_THAT(names(world.raycast_all({20, 0, 0}, {-1, 0, 0}, 100.0f, kAllLayers, QueryTriggers::hit)),
                ElementsAre("far", "near", "masked", "zone"));
}

// Static colliders left out: the same hits raycast_all gives on bodies (and
// triggers when asked), in the same order, layers, the ignored body and the
// length kept.
TEST(PhysicsQuery, RaycastAllExceptStaticIsRaycastAllWithoutTheScenery) {
    Harness h;
    h.load_fixture([](Scene& s) {
        build_row(s);
        for (int i = 0; i < 4; ++i) {
            // The cars stand at x = 3, 5, 7 and 9, in the gaps of the row and just past its end,
            // so static and moving hits alternate along the ray. At 0.5 m across and y = 0.2 they
            // span y -0.05 to 0.45, and the rays at y = 0.2 pass through their middle.
            GameObject& car = add_box(s, "car" + std::to_string(i), {3.0f + 2.0f * static_cast<float>(i), 0.2f, 0.0f},
                                      glm::vec3(0.5f));
            car.add_component<Rigidbody>().set_kinematic(true);
            if (i == 2) car.set_layer(kHiddenLayer);
        }
        // A compound body across the ray: two parts, both hit.
        GameObject& cart = s.create_object("cart");
        cart.transform().set_position({15.0f, 0.0f, 0.0f});
        cart.add_component<Rigidbody>().set_kinematic(true);
        // The part created first is the farther one from the origin, so a result in creation order
        // would differ from one sorted by distance.
        add_box(s, "front", {16.0f, 0.0f, 0.0f}, glm::vec3(0.5f), &cart);
        add_box(s, "back", {14.0f, 0.0f, 0.0f}, glm::vec3(0.5f), &cart);
        // Off the ray.
        add_box(s, "aside", {5.0f, 5.0f, 0.0f}).add_component<Rigidbody>().set_kinematic(true);
    });
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    // Used in one case only, where car1 must be missing from both results.
    const Rigidbody* ignored = h.get("car1").get_component<Rigidbody>();
    const std::uint32_t without_hidden = kAllLayers & ~(1u << kHiddenLayer);
    struct Case {
        glm::vec3 origin, direction;
        float reach;
        std::uint32_t mask;
        QueryTriggers triggers;
        const Rigidbody* ignore;
    };
    // The reach of 6 ends between car1, with its face at 4.75, and car2 at 6.75. The direction of
    // length 3 checks scaling again. The ray straight down at x = 5 meets "aside" after 2.5 m and
    // car1 after 7.55 m.
    const std::vector<Case> cases = {
        {{0, 0.2f, 0}, {1, 0, 0}, 100.0f, kAllLayers, QueryTriggers::ignore, nullptr},
        {{0, 0.2f, 0}, {1, 0, 0}, 100.0f, kAllLayers, QueryTriggers::hit, nullptr},
        {{0, 0.2f, 0}, {1, 0, 0}, 100.0f, without_hidden, QueryTriggers::hit, ignored},
        {{0, 0.2f, 0}, {1, 0, 0}, 6.0f, kAllLayers, QueryTriggers::ignore, nullptr},
        {{20, 0.2f, 0}, {-3, 0, 0}, 100.0f, kAllLayers, QueryTriggers::hit, nullptr},
        {{5, 8, 0}, {0, -1, 0}, 100.0f, kAllLayers, QueryTriggers::ignore, nullptr},
    };
    // One vector serves every call, so each call has to replace what the last one left; appended
    // hits would fail the size check.
    std::vector<RaycastHit> bodies;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.origin) + " reach " + std::to_string(c.reach));
        std::vector<RaycastHit> expected;
        // The expected list is the plain query's answer, keeping a hit if it has a body or if its
        // collider is a trigger. "zone" has no body and stays in through the second condition.
        for (const RaycastHit& hit : world.raycast_all(c.origin, c.direction, c.reach, c.mask, c.triggers, c.ignore))
            if (hit.rigidbody || (hit.collider && hit.collider->is_trigger())) expected.push_back(hit);
        world.raycast_all_except_static(bodies, c.origin, c.direction, c.reach, c.mask, c.triggers, c.ignore);
        EXPECT_EQ(names(bodies), names(expected));
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(bodies.size(), expected.size());
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_NEAR(bodies[i].distance, expected[i].distance, 1e-4f);
            EXPECT_EQ(bodies[i].rigidbody, expected[i].rigidbody);
            EXPECT_EQ(bodies[i].collider, expected[i].collider);
        }
    }
    world.raycast_all_except_static(bodies, {0, 0.2f, 0}, {1, 0, 0}, 100.0f, kAllLayers, QueryTriggers::hit);
    EXPECT_THAT(names(bodies), ElementsAre("zone", "car0", "car1", "car2", "car3", "back", "front"));

    // Between two rays bodies leave, change layer and join: the next ray knows.
    h.get("car3").destroy();
    // car2 leaves the hidden layer, and the next ray uses the mask without that layer: car2 is
    // listed only if the query sees its new layer.
    h.get("car2").set_layer(0);
    add_box(h.scene(), "late", {12.0f, 0.2f, 0.0f}, glm::vec3(0.5f)).add_component<Rigidbody>().set_kinematic(true);
    h.step();
    world.raycast_all_except_static(bodies, {0, 0.2f, 0}, {1, 0, 0}, 100.0f, without_hidden, QueryTriggers::hit);
    EXPECT_THAT(names(bodies), ElementsAre("zone", "car0", "car1", "car2", "late", "back", "front"));
}

TEST(PhysicsQuery, SphereCastAndOverlapSphere) {
    Harness h;
    h.load_fixture(build_row);
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    const std::uint32_t without_hidden = kAllLayers & ~(1u << kHiddenLayer);

    // A ball of 0.5 m stops half a metre short of the face a ray would hit.
    const auto swept = world.sphere_cast({0, 0.3f, 0}, 0.5f, {1, 0, 0}, 100.0f, without_hidden);
    ASSERT_TRUE(swept);
    EXPECT_EQ(swept->game_object->name(), "near");
    EXPECT_NEAR(swept->distance, 5.0f, 1e-2f);
    EXPECT_NEAR(swept->normal.x, -1.0f, 1e-2f);

    EXPECT_THAT(world.overlap_sphere({6, 0, 0}, 0.6f), ElementsAre(h.find("near")));
    // The sphere spans x 1.4 to 8.6 and so touches "zone" too, which is left out as a trigger.
    // "masked" and "near" are equally far from its centre, so distance cannot order them; the
    // expected order is that of their creation.
    EXPECT_THAT(world.overlap_sphere({5, 0, 0}, 3.6f), ElementsAre(h.find("masked"), h.find("near"), h.find("far")));
    EXPECT_THAT(world.overlap_sphere({5, 0, 0}, 3.6f, without_hidden), ElementsAre(h.find("near"), h.find("far")));
    // The sphere lies wholly inside the zone without touching its faces, and that counts as an
    // overlap.
    EXPECT_THAT(world.overlap_sphere({2, 0, 0}, 0.3f, kAllLayers, QueryTriggers::hit), ElementsAre(h.find("zone")));
    EXPECT_TRUE(world.overlap_sphere({2, 0, 0}, 0.3f).empty());
}

TEST(PhysicsQuery, HitOnACompoundNamesTheChildAndItsBody) {
    Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& car = s.create_object("car");
        car.transform().set_position({0.0f, 0.0f, 5.0f});
        car.add_component<Rigidbody>(1000.0f).set_kinematic(true);
        add_box(s, "hood", {0.0f, 0.0f, 4.0f}, glm::vec3(1.0f), &car);
        add_box(s, "trunk", {0.0f, 0.0f, 6.0f}, glm::vec3(1.0f), &car);
    });
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    const auto front = world.raycast({0, 0, 0}, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->game_object->name(), "hood");
    // The object is the child that owns the collider, while the rigidbody is the one on its
    // parent.
    EXPECT_EQ(front->rigidbody, h.get("car").get_component<Rigidbody>());
    EXPECT_NEAR(front->distance, 3.5f, 1e-3f);
    // From the other side the trunk's face at z = 6.5 comes first, so the named child depends on
    // where the ray lands.
    const auto back = world.raycast({0, 0, 10}, {0, 0, -1}, 20.0f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->game_object->name(), "trunk");
    // A body can be left out (a car looking past itself).
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 20.0f, kAllLayers, QueryTriggers::ignore,
                               h.get("car").get_component<Rigidbody>()));
}

TEST(PhysicsQuery, RaysLandExactlyOnLargeBoxes) {
    Harness h;
    h.load_fixture([](Scene& s) {
        // A long road slab, the kind a wheel or a camera rests on.
        add_box(s, "road", {0.0f, -0.25f, 0.0f}, {400.0f, 0.5f, 12.0f});
        // A ramp on a moving body: a tilted child box in a compound.
        GameObject& truck = s.create_object("truck");
        truck.transform().set_position({0.0f, 0.0f, 30.0f});
        truck.add_component<Rigidbody>().set_kinematic(true);
        GameObject& ramp = add_box(s, "ramp", {0.0f, 1.0f, 31.0f}, {6.0f, 0.3f, 2.0f}, &truck);
        // Turned after its collider was added, and queried without a step. A box still taken as
        // level would give a normal of (0, 1, 0), about 0.35 away from the ramp's up vector.
        ramp.transform().set_euler_angles({0.0f, 0.0f, 20.0f});
    });
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    // The slab reaches x = -200 to 200 with its top at y = 0, so every ray from y = 1.2 must
    // measure 1.2, near the ends as well as in the middle. The ball of 0.3 stops at 0.9.
    for (float x : {-150.0f, -3.0f, 0.0f, 71.5f, 190.0f}) {
        SCOPED_TRACE(x);
        const auto hit = world.raycast({x, 1.2f, 2.0f}, {0, -1, 0}, 5.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, 1.2f, 1e-4f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-6f);
        const auto swept = world.sphere_cast({x, 1.2f, 2.0f}, 0.3f, {0, -1, 0}, 5.0f);
        ASSERT_TRUE(swept);
        EXPECT_NEAR(swept->distance, 0.9f, 1e-3f);
    }
    const auto on_ramp = world.raycast({0.5f, 5.0f, 31.0f}, {0, -1, 0}, 10.0f);
    ASSERT_TRUE(on_ramp);
    EXPECT_EQ(on_ramp->game_object->name(), "ramp");
    EXPECT_NEAR(glm::distance(on_ramp->normal, h.get("ramp").transform().up()), 0.0f, 1e-5f);
}

TEST(PhysicsQuery, ColliderMovedOnItsBodyIsHitWhereItNowIs) {
    Harness h;
    h.load_fixture([](Scene& s) {
        // A car with a door that swings out from its side.
        GameObject& car = s.create_object("car");
        car.add_component<Rigidbody>().set_kinematic(true);
        add_box(s, "cabin", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f), &car);
        add_box(s, "door", {1.1f, 0.0f, 0.0f}, {0.1f, 1.0f, 1.0f}, &car);
    });
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    const glm::vec3 down(0, -1, 0);
    // Shows that the spot is empty at first: the door spans only x 1.05 to 1.15. Without this the
    // later hit would prove nothing about the move.
    ASSERT_FALSE(world.raycast({2.5f, 5.0f, 0.0f}, down, 10.0f));
    h.get("door").transform().set_local_position({2.5f, 0.0f, 0.0f});
    h.step();
    const auto hit = world.raycast({2.5f, 5.0f, 0.0f}, down, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object->name(), "door");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST(PhysicsQuery, DestroyedColliderIsNoLongerHit) {
    Harness h;
    h.load_fixture(build_row);
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    // Both boxes stand before "far" on the ray, so either one still present would be hit first.
    // One is destroyed and the other only deactivated, and the step comes before the ray.
    h.get("masked").destroy();
    h.get("near").set_active(false);
    h.step();
    const auto hit = world.raycast({0, 0, 0}, {1, 0, 0}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object->name(), "far");
}

}  // namespace
}  // namespace talmesa
