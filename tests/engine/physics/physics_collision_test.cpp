// Collisions: reported once per newly touching pair to both sides, with the
// other body's speed; compound bodies act as one; layers filter; worlds stay apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixtures.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using namespace physics_test;
using testing::Harness;

// Free fall from 5 m: sqrt(2 * 9.81 * 5).
const float kFiveMetreImpact = std::sqrt(2.0f * 9.81f * 5.0f);

TEST(PhysicsCollision, DropOntoStaticBoxReportsTheImpactToBothSidesOnce) {
    // Declared before the harness, so it is destroyed after it: the recorders in the scene keep a
    // reference to this log.
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // The crate is 1 m high with its centre at -0.5, which puts its top at y = 0.
        GameObject& box = add_box(s, "crate", {0.0f, -0.5f, 0.0f}, glm::vec3(4.0f, 1.0f, 4.0f));
        box.set_tag("Scenery");
        box.add_component<ContactRecorder>(log);
        // Bottom of the ball 5 m above the crate's top.
        GameObject& ball = add_ball(s, "ball", {0.0f, 5.5f, 0.0f});
        ball.set_tag("Ball");
        ball.add_component<ContactRecorder>(log);
    });
    h.step_seconds(3.0);  // falls for about a second, then lies still

    const auto crate = log.collisions_of("crate");
    ASSERT_EQ(crate.size(), 1u) << "one pair, one report, however long it rests";
    EXPECT_EQ(crate[0].other, "ball");
    EXPECT_EQ(crate[0].other_tag, "Ball");
    // This is the ball's velocity on arrival, about 9.9 m/s downwards, not what is left once the
    // contact has stopped it. Gravity adds 9.81 / 60 = 0.16 m/s in one step, so the margin of 0.2
    // covers being a step off.
    EXPECT_NEAR(crate[0].other_velocity.y, -kFiveMetreImpact, 0.2f);
    EXPECT_NEAR(crate[0].other_velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(crate[0].relative_speed, kFiveMetreImpact, 0.2f);

    const auto ball = log.collisions_of("ball");
    ASSERT_EQ(ball.size(), 1u);
    EXPECT_EQ(ball[0].other, "crate");
    EXPECT_EQ(ball[0].other_tag, "Scenery");
    EXPECT_EQ(ball[0].other_velocity, glm::vec3(0.0f)) << "static scenery does not move";
    // Both reports come from one contact, so the two sides must agree on the speed whatever the
    // exact step of impact.
    EXPECT_FLOAT_EQ(ball[0].relative_speed, crate[0].relative_speed);
    EXPECT_NEAR(h.get("ball").transform().position().y, 0.5f, 0.02f);
}

// Two equal balls fly at each other without gravity, and each side must be told the other's
// velocity from before the hit.
TEST(PhysicsCollision, TwoMovingBodiesMeetAtTheirClosingSpeed) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        for (float side : {-1.0f, 1.0f}) {
            // The centres are 6 m apart and the radii take 1 m, which leaves 5 m to close at 8
            // m/s. They meet after about 0.63 s, inside the second that is simulated.
            GameObject& ball = add_ball(s, side < 0 ? "left" : "right", {3.0f * side, 0.0f, 0.0f});
            Rigidbody* rb = ball.get_component<Rigidbody>();
            rb->set_use_gravity(false);
            // The sign turns each ball towards the middle: the left one moves at +4 m/s, the right
            // one at -4 m/s.
            rb->set_velocity({-4.0f * side, 0.0f, 0.0f});
            ball.add_component<ContactRecorder>(log);
        }
    });
    h.step_seconds(1.0);
    const auto left = log.collisions_of("left");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].other, "right");
    // Nothing speeds up or slows down the balls on the way, so the margin can be much smaller than
    // in the drop test. A velocity read after the hit would not match.
    EXPECT_NEAR(left[0].other_velocity.x, -4.0f, 1e-3f);
    EXPECT_NEAR(left[0].relative_speed, 8.0f, 1e-3f);
    ASSERT_EQ(log.collisions_of("right").size(), 1u);
    EXPECT_NEAR(log.collisions_of("right")[0].other_velocity.x, 4.0f, 1e-3f);
}

// Colliders on child objects without bodies of their own belong to the body on the root. They must
// add no bodies to the world, move with the root and count as one partner in collisions.
TEST(PhysicsCollision, CompoundBodyCollidesAsOne) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        add_ground(s).add_component<ContactRecorder>(log);
        // A dumbbell: the body on the root, two boxes on child objects, nothing in the middle.
        GameObject& bell = s.create_object("bell");
        bell.transform().set_position({0.0f, 3.0f, 0.0f});
        // The root has a body but no collider, so all of its shape comes from the two children
        // added below.
        bell.add_component<Rigidbody>(2.0f);
        bell.add_component<ContactRecorder>(log);
        // The left box gets a recorder of its own to see what a child hears, the right one does
        // not.
        add_box(s, "left", {-1.0f, 3.0f, 0.0f}, glm::vec3(0.5f), &bell).add_component<ContactRecorder>(log);
        add_box(s, "right", {1.0f, 3.0f, 0.0f}, glm::vec3(0.5f), &bell);
    });
    h.step_seconds(3.0);

    EXPECT_EQ(h.scene().system<PhysicsWorld>().body_count(), 2u) << "the ground and one dumbbell";
    const Transform& bell = h.get("bell").transform();
    // The boxes are 0.5 m high and level with the root, so the root comes to rest at half of that,
    // 0.25.
    EXPECT_NEAR(bell.position().y, 0.25f, 0.02f) << "rests on its boxes, not on its middle";
    // A quaternion and its negative stand for the same rotation, so the absolute value of the
    // product with the identity is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(bell.rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-3f) << "level";
    // The children stayed where the body holds them.
    EXPECT_NEAR(glm::distance(h.get("left").transform().position(), bell.position() + glm::vec3(-1, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(h.get("right").transform().position(), bell.position() + glm::vec3(1, 0, 0)), 0.0f, 1e-3f);

    // Both boxes land at once: still one report per pair of bodies.
    const auto ground = log.collisions_of("ground");
    ASSERT_EQ(ground.size(), 1u);
    // The other side is named after the object with the body, not after the child box that touched
    // the ground.
    EXPECT_EQ(ground[0].other, "bell");
    ASSERT_EQ(log.collisions_of("bell").size(), 1u);
    EXPECT_EQ(log.collisions_of("bell")[0].other, "ground");
    // Whether the child is told as well is left open, but it may not hear of the landing more than
    // once.
    EXPECT_LE(log.collisions_of("left").size(), 1u);
}

// Two balls drop side by side onto one shelf. One is on a layer that ignores the shelf, the other
// keeps the default layer and shows that the shelf is solid.
TEST(PhysicsCollision, LayersThatDoNotCollidePassThrough) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // Set for this scene's world alone, before any object on these layers exists. Layer 3 can
        // still touch the ground, which stays on layer 0.
        s.system<PhysicsWorld>().set_layers_collide(3, 4, false);
        add_ground(s).add_component<ContactRecorder>(log);
        GameObject& shelf = add_box(s, "shelf", {0.0f, 2.0f, 0.0f}, glm::vec3(3.0f, 0.2f, 3.0f));
        shelf.set_layer(4);
        shelf.add_component<ContactRecorder>(log);
        GameObject& ghost = add_ball(s, "ghost", {0.0f, 4.0f, 0.0f});
        ghost.set_layer(3);
        // The shelf reaches 1.5 m from its centre, so at x = 1 this ball still comes down on it.
        // The balls have no recorders, so contact between the two does not enter the log.
        add_ball(s, "solid", {1.0f, 4.0f, 0.0f});
    });
    h.step_seconds(3.0);
    EXPECT_NEAR(h.get("ghost").transform().position().y, 0.5f, 0.02f) << "fell through the shelf";
    // The shelf's top is at 2.0 + 0.1 = 2.1 and the radius adds 0.5.
    EXPECT_NEAR(h.get("solid").transform().position().y, 2.1f + 0.5f, 0.02f) << "layer 0 still lands on it";
    // Exactly one report, so the shelf heard nothing of the ball that passed through it.
    ASSERT_EQ(log.collisions_of("shelf").size(), 1u);
    EXPECT_EQ(log.collisions_of("shelf")[0].other, "solid");
    ASSERT_EQ(log.collisions_of("ground").size(), 1u);
    EXPECT_EQ(log.collisions_of("ground")[0].other, "ghost");
}

// The rules change while the ball sleeps on the shelf. The contact that already exists has to be
// dropped and the ball woken, whichever of the three ways makes the pair stop colliding.
TEST(PhysicsCollision, LayerChangeWhileRestingLetsGo) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> change;
    };
    // The ball starts on layer 2 and the shelf on layer 4, a pair that collides. The cases switch
    // off 2 with 4, move the ball to make the pair 3 with 4, or move the shelf to make it 2 with
    // 5. The last two pairs are switched off in the fixture.
    const std::vector<Case> cases = {
        {"matrix changed", [](Harness& h) { h.scene().system<PhysicsWorld>().set_layers_collide(2, 4, false); }},
        {"object moved to another layer", [](Harness& h) { h.get("ball").set_layer(3); }},
        {"the static shelf moved to another layer", [](Harness& h) { h.get("shelf").set_layer(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.load_fixture([](Scene& s) {
            s.system<PhysicsWorld>().set_layers_collide(3, 4, false);
            s.system<PhysicsWorld>().set_layers_collide(2, 5, false);
            add_ground(s);
            GameObject& shelf = add_box(s, "shelf", {0.0f, 2.0f, 0.0f}, glm::vec3(3.0f, 0.2f, 3.0f));
            shelf.set_layer(4);
            add_ball(s, "ball", {0.0f, 3.0f, 0.0f}).set_layer(2);
        });
        h.step_seconds(3.0);
        ASSERT_NEAR(h.get("ball").transform().position().y, 2.6f, 0.02f);
        // A ball still awake could fall without being woken by the change, so the test insists on
        // sleep first.
        ASSERT_TRUE(h.get("ball").get_component<Rigidbody>()->is_sleeping());
        c.change(h);
        h.step_seconds(2.0);
        EXPECT_NEAR(h.get("ball").transform().position().y, 0.5f, 0.02f) << "falls through the shelf";
    }
}

// Two scenes are stepped in turn in one process, and no contact may end up in the other's log or
// carry the other's speed.
TEST(PhysicsCollision, SeveralWorldsKeepTheirOwnContacts) {
    ContactLog log_a, log_b;
    Harness a, b;
    auto build = [](ContactLog& log, const std::string& suffix, float height) {
        // The returned function outlives this call, so the suffix and height are copied into it.
        // The log is captured by reference and belongs to the test.
        return [&log, suffix, height](Scene& s) {
            add_ground(s, "ground " + suffix).add_component<ContactRecorder>(log);
            add_ball(s, "ball " + suffix, {0.0f, height, 0.0f}).add_component<ContactRecorder>(log);
        };
    };
    a.load_fixture(build(log_a, "a", 2.0f));
    b.load_fixture(build(log_b, "b", 6.0f));
    // 150 steps are 2.5 s. The balls fall 1.5 m and 5.5 m, taking about 0.55 s and 1.06 s, so the
    // first impact happens while the other ball is still in the air.
    for (int i = 0; i < 150; ++i) {
        a.step();
        b.step();
    }
    // One meeting of ground and ball gives two entries, since both objects have a recorder.
    ASSERT_EQ(log_a.collisions.size(), 2u);
    ASSERT_EQ(log_b.collisions.size(), 2u);
    EXPECT_EQ(log_a.collisions_of("ground a")[0].other, "ball a");
    EXPECT_EQ(log_b.collisions_of("ground b")[0].other, "ball b");
    // Each at its own drop height.
    EXPECT_NEAR(log_a.collisions[0].relative_speed, std::sqrt(2.0f * 9.81f * 1.5f), 0.25f);
    // The ball's underside starts half a metre below its centre, so a height of 6 gives a drop of
    // 5.5 m and about 10.4 m/s. The other world's 1.5 m gives about 5.4 m/s.
    EXPECT_NEAR(log_b.collisions[0].relative_speed, std::sqrt(2.0f * 9.81f * 5.5f), 0.25f);
}

// The same heap is built and run twice in fresh harnesses, and the final places and rotations must
// be identical to the last bit.
TEST(PhysicsCollision, SameStepsGiveTheSameResult) {
    auto run = [] {
        auto h = std::make_unique<Harness>();
        h->load_fixture([](Scene& s) {
            add_ground(s);
            // A tumbling heap: offset boxes, balls and capsules dropped on each other.
            for (int i = 0; i < 12; ++i) {
                // The offsets in x and z repeat after three and two bodies, so neighbours land off
                // centre and topple. The height rises by 1.1 m per body, from 1.0 to 13.1.
                const glm::vec3 at(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2));
                GameObject& o = s.create_object("body" + std::to_string(i));
                o.transform().set_position(at);
                o.transform().set_euler_angles({10.0f * static_cast<float>(i), 0.0f, 5.0f});
                if (i % 3 == 0) o.add_component<BoxCollider>(glm::vec3(1.0f, 0.6f, 0.8f));
                if (i % 3 == 1) o.add_component<SphereCollider>(0.4f);
                if (i % 3 == 2) o.add_component<CapsuleCollider>(0.3f, 1.2f, 2);
                // Masses run from 1 to 4 kg and repeat after four bodies, so the heap mixes them
                // with the three shapes.
                o.add_component<Rigidbody>(1.0f + static_cast<float>(i % 4));
            }
        });
        h->step(180);
        std::vector<float> out;
        for (int i = 0; i < 12; ++i) {
            const Transform& t = h->get("body" + std::to_string(i)).transform();
            const glm::vec3 p = t.position();
            const glm::quat q = t.rotation();
            // Seven numbers per body, position first, so body i starts at index 7 * i.
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    // Compared without any margin. Even a last-digit difference counts, since small differences
    // grow quickly in a heap of contacts.
    EXPECT_EQ(first, second) << "bit for bit";
    // And the heap did move: the top body started 13.1 m up.
    EXPECT_LT(first[11 * 7 + 1], 8.0f);
}

}  // namespace
}  // namespace talmesa
