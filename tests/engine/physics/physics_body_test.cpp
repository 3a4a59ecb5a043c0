// Rigid bodies: added at run time, settings that change how they move, and
// static colliders following their objects.
#include <gtest/gtest.h>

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

// Runs `action` once, in the update of the given frame.
class AtFrame : public Component {
public:
    // Updates are counted from one, so a frame of 10 means the tenth update this component gets.
    // The count goes on past that number and the test is for equality, so the action cannot run
    // twice. Passing zero or less would mean it does not run at all.
    AtFrame(int frame, std::function<void(Scene&)> action) : frame_(frame), action_(std::move(action)) {}
    void update() override {
        if (++seen_ == frame_) action_(scene());
    }

private:
    // Number of the update to act in, compared with `seen_` after that has been raised.
    int frame_;
    int seen_ = 0;
    std::function<void(Scene&)> action_;
};

// Both orders of building a crate while the scene runs have to end the same way: body before
// collider on a new object, and a body added to a collider that has already stood as static. Each
// case runs in its own harness and is checked before, during and after the change.
TEST(PhysicsRigidbody, BodyAddedAtRunTimeFallsAndRests) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> fixture;
        std::function<void(Scene&)> at_frame_10;
    };
    const std::vector<Case> cases = {
        {"new object with a body",
         [](Scene&) {},
         [](Scene& s) {
             GameObject& crate = s.create_object("crate");
             // The crate is 1 m high, so from a centre at y = 3 it drops 2.5 m and rests with its
             // centre at 0.5.
             crate.transform().set_position({0.0f, 3.0f, 0.0f});
             crate.add_component<Rigidbody>(5.0f);
             crate.add_component<BoxCollider>(glm::vec3(1.0f));
         }},
        {"collider first, body added later",
         [](Scene& s) { add_box(s, "crate", {0.0f, 3.0f, 0.0f}); },
         [](Scene& s) { s.find("crate")->add_component<Rigidbody>(5.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.load_fixture([&](Scene& s) {
            add_ground(s);
            c.fixture(s);
            s.create_object("spawner").add_component<AtFrame>(10, c.at_frame_10);
        });
        // Nine updates leave the spawner one short of its tenth, so the action has not run yet. In
        // the first case there is no crate at this point and `find` gives null, which is why the
        // check is conditional.
        h.step(9);
        if (GameObject* early = h.find("crate")) {
            EXPECT_NEAR(early->transform().position().y, 3.0f, 1e-6f) << "static until then";
        }
        // The fall of 2.5 m takes about 0.7 s, so most of these four seconds are left for the
        // crate to settle before its speed is checked.
        h.step_seconds(4.0);
        GameObject& crate = h.get("crate");
        EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
        Rigidbody* rb = crate.get_component<Rigidbody>();
        ASSERT_TRUE(rb);
        EXPECT_LT(glm::length(rb->velocity()), 0.01f);
        // Ground and crate make two. If the static body of the second case stayed behind next to
        // the new moving one, the count would be three.
        EXPECT_EQ(h.scene().system<PhysicsWorld>().body_count(), 2u) << "the static crate became the moving one";
    }
}

// Each case applies one group of settings to a 2 kg ball at y = 10 and compares its place after a
// second with the closed formula. There is no ground, so nothing but the settings, gravity and
// drag acts on the ball.
TEST(PhysicsRigidbody, SettingsChangeHowItMoves) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> set;
        glm::vec3 expected_after_one_second;
    };
    const std::vector<Case> cases = {
        {"falls under gravity", [](Rigidbody&) {}, {0.0f, 10.0f - 0.5f * 9.81f, 0.0f}},
        {"kinematic stays put", [](Rigidbody& rb) { rb.set_kinematic(true); }, {0.0f, 10.0f, 0.0f}},
        {"no gravity floats", [](Rigidbody& rb) { rb.set_use_gravity(false); }, {0.0f, 10.0f, 0.0f}},
        {"no gravity keeps its velocity",
         [](Rigidbody& rb) {
             // Gravity is off here so that the height stays at 10 and the sideways motion can be
             // checked alone.
             rb.set_use_gravity(false);
             rb.set_velocity({2.0f, 0.0f, 0.0f});
         },
         {2.0f, 10.0f, 0.0f}},
        {"impulse over mass",
         [](Rigidbody& rb) {
             rb.set_use_gravity(false);
             rb.add_impulse({0.0f, 0.0f, 6.0f});  // 2 kg: 3 m/s
         },
         {0.0f, 10.0f, 3.0f}},
        {"drag slows it by e^-drag per second",
         [](Rigidbody& rb) {
             rb.set_use_gravity(false);
             rb.set_drag(1.0f);
             rb.set_velocity({0.0f, 0.0f, 1.0f});
         },
         // Distance is the integral of e^-t over a second.
         {0.0f, 10.0f, 1.0f - std::exp(-1.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.load_fixture([&](Scene& s) {
            GameObject& o = s.create_object("body");
            o.transform().set_position({0.0f, 10.0f, 0.0f});
            o.add_component<SphereCollider>(0.5f);
            // The settings are applied while the scene is being built, before the first step.
            // Velocities and impulses given this early must therefore be kept until the simulation
            // starts.
            c.set(o.add_component<Rigidbody>(2.0f));
        });
        // Sixty steps of 1/60 s make the one second the expected values are worked out for.
        h.step(60);
        const glm::vec3 p = h.get("body").transform().position();
        EXPECT_NEAR(p.x, c.expected_after_one_second.x, 0.1f);
        // The margin leaves room for stepping in time. Adding gravity to the speed before moving,
        // 60 steps fall 9.81 * (60 * 61 / 2) / 3600 = 4.99 m, where the formula gives 4.905 m, so
        // about 0.08 m of the allowed 0.1 is already used.
        EXPECT_NEAR(p.y, c.expected_after_one_second.y, 0.1f);
        // Drag is the tight case along z: 1 - 1/e is about 0.632 m, while a ball without drag
        // would reach 1.0 m, far outside the margin.
        EXPECT_NEAR(p.z, c.expected_after_one_second.z, 0.05f);
    }
}

// A sleeping body is not moved by the simulation, so a new velocity has no effect unless it also
// wakes the body.
TEST(PhysicsRigidbody, SettingVelocityWakesASleepingBody) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        // With a radius of 0.5 the ball starts out touching the ground, so it has nearly the whole
        // wait to fall asleep.
        add_ball(s, "ball", {0.0f, 0.5f, 0.0f});
    });
    h.step_seconds(4.0);
    Rigidbody& rb = *h.get("ball").get_component<Rigidbody>();
    // Stops the test here if the ball is still awake, since waking it would then prove nothing.
    ASSERT_TRUE(rb.is_sleeping());
    rb.set_velocity({0.0f, 5.0f, 0.0f});
    // Checked before the next step, so the waking has to happen in `set_velocity` itself.
    EXPECT_FALSE(rb.is_sleeping());
    h.step(6);
    // Six steps are 0.1 s: 0.5 m up at 5 m/s, less about 0.06 m for gravity, puts the centre near
    // 0.94. A ball that slept on would still be at 0.5.
    EXPECT_GT(h.get("ball").transform().position().y, 0.9f);
}

TEST(PhysicsRigidbody, NeverSleepKeepsTheBodyAwake) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        // Same ball and same wait as in the test before, where the ball does fall asleep, so this
        // flag is the one difference.
        add_ball(s, "ball", {0.0f, 0.5f, 0.0f}).get_component<Rigidbody>()->set_never_sleep(true);
    });
    h.step_seconds(4.0);
    EXPECT_FALSE(h.get("ball").get_component<Rigidbody>()->is_sleeping());
}

// Two equal boxes drop onto equal steps, one with its rotation locked and one free. The free one
// is the control: without it, an upright locked box could just mean that the step does not tip
// anything.
TEST(PhysicsRigidbody, FrozenRotationStaysUpright) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        // A tall box landing half on a step, its middle past the edge, would topple.
        for (bool frozen : {false, true}) {
            // The box covers x from -0.25 to 0.25 and its bottom is at y = 1. The pairs stand 6 m
            // apart in z, so the 2 m box that topples cannot reach the other pair.
            GameObject& o = add_box(s, frozen ? "frozen" : "free", {0.0f, 2.0f, frozen ? 3.0f : -3.0f}, {0.5f, 2.0f, 0.5f});
            // One flag fills all three axes, so the free box goes through the same call with the
            // lock off.
            o.add_component<Rigidbody>().set_freeze_rotation(glm::bvec3(frozen));
            // The step covers x from 0.05 to 0.55 with its top at y = 0.5. It holds the box from
            // 0.05 to 0.25, while the centre of mass at x = 0 has nothing under it.
            add_box(s, frozen ? "step frozen" : "step free", {0.3f, 0.25f, frozen ? 3.0f : -3.0f}, {0.5f, 0.5f, 1.0f});
        }
    });
    h.step_seconds(3.0);
    // The y part of the object's up vector is the cosine of its angle to the vertical. Rounding
    // can push it slightly past 1, where `acos` gives NaN and the comparison would fail for an
    // upright box, hence the clamp.
    auto tilt = [&](const char* name) { return glm::degrees(std::acos(glm::clamp(h.get(name).transform().up().y, -1.0f, 1.0f))); };
    EXPECT_GT(tilt("free"), 10.0f) << "without the lock it tips off the step";
    EXPECT_LT(tilt("frozen"), 0.01f);
}

// Covers hiding a static collider under a sleeping ball, showing it again, and moving a body while
// it is hidden.
TEST(PhysicsRigidbody, HiddenBodyLeavesTheWorldAndComesBack) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        add_box(s, "lid", {0.0f, 2.0f, 0.0f}, {3.0f, 0.2f, 3.0f});
        add_ball(s, "ball", {0.0f, 4.0f, 0.0f});
    });
    h.step_seconds(3.0);
    GameObject& ball = h.get("ball");
    // The lid's top is at 2.0 + 0.1 = 2.1, and the ball's radius brings its centre to 2.6.
    ASSERT_NEAR(ball.transform().position().y, 2.6f, 0.02f);
    GameObject& lid = h.get("lid");
    // The ball must be asleep first, so that its later fall shows that hiding the lid woke it.
    ASSERT_TRUE(ball.get_component<Rigidbody>()->is_sleeping());
    lid.set_active(false);
    h.step_seconds(2.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "nothing under it while the lid is hidden";
    // Shown again, the lid holds a ball dropped on it once more; the ball,
    // hidden while it is moved, comes back where it was put.
    ball.set_active(false);
    // By now the ball lies on the ground at y = 0.5, well below the lid's underside at 1.9, so the
    // lid does not come back inside it.
    lid.set_active(true);
    // If the body returned at its old place instead of this one, the ball would stay under the lid
    // at 0.5 rather than land at 2.6.
    ball.transform().set_position({0.0f, 4.0f, 0.0f});
    ball.set_active(true);
    h.step_seconds(2.0);
    EXPECT_NEAR(ball.transform().position().y, 2.6f, 0.02f) << "lands on the lid again";
}

// Parent and child each have a body, so the child's place must come from its own simulation and
// not be shifted again by the parent's motion.
TEST(PhysicsRigidbody, NestedBodiesMoveEachOnTheirOwn) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        // Two ragdoll bones, the lower one a child object of the upper, with
        // the child's body made first.
        GameObject& upper = add_box(s, "upper", {0.0f, 3.0f, 0.0f}, glm::vec3(0.5f));
        // The position is in world space although the object has a parent. At x = 1 the half-metre
        // boxes leave a gap of 0.5 m, so they fall and land without touching.
        GameObject& lower = add_box(s, "lower", {1.0f, 6.0f, 0.0f}, glm::vec3(0.5f), &upper);
        lower.add_component<Rigidbody>();
        upper.add_component<Rigidbody>();
    });
    h.step(30);
    // Half a second of free fall for both, whatever the parent does.
    const float fallen = 0.5f * 9.81f * 0.5f * 0.5f;
    EXPECT_NEAR(h.get("upper").transform().position().y, 3.0f - fallen, 0.1f);
    // A fall of about 1.23 m is expected. If the parent's movement were added on top, the child
    // would have dropped about 2.45 m, far outside the margin.
    EXPECT_NEAR(h.get("lower").transform().position().y, 6.0f - fallen, 0.1f);
    h.step_seconds(3.0);
    EXPECT_NEAR(h.get("upper").transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(h.get("lower").transform().position().y, 0.25f, 0.02f);
    // The child lands where it started in x, so the parent has not dragged it sideways either.
    EXPECT_NEAR(h.get("lower").transform().position().x, 1.0f, 0.02f);
}

// The hook's calls, its time step and the moment it runs are checked through a force that holds
// the ball up for the first 30 of 60 steps.
TEST(PhysicsRigidbody, PreStepHookRunsBeforeEachBulletStep) {
    Harness h;
    h.load_fixture([](Scene& s) { add_ball(s, "ball", {0.0f, 10.0f, 0.0f}); });
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    std::vector<std::uint64_t> seen_at;
    // Declared before the lambda and captured by reference, because the id is not known until
    // `add_pre_step` returns. The hook first runs in a later step, when the id has been stored.
    int hook = 0;
    hook = world.add_pre_step([&](double dt) {
        EXPECT_NEAR(dt, 1.0 / 60.0, 1e-9);
        // The first value must be 0, which means that the hook runs before the step is counted.
        seen_at.push_back(world.step_count());
        // Holds the ball up the way a vehicle's suspension pushes its chassis.
        h.get("ball").get_component<Rigidbody>()->add_force({0.0f, 9.81f, 0.0f});
        // The hook removes itself while it is being called, after the calls for steps 0 to 29. The
        // world has to allow this in the middle of running its hooks.
        if (seen_at.size() == 30) world.remove_pre_step(hook);
    });
    h.step(60);
    ASSERT_EQ(seen_at.size(), 30u);
    EXPECT_EQ(seen_at.front(), 0u);
    EXPECT_EQ(seen_at.back(), 29u);
    // Held for half a second, then half a second of free fall.
    EXPECT_NEAR(h.get("ball").transform().position().y, 10.0f - 0.5f * 9.81f * 0.25f, 0.1f);
}

// A collider without a body must go where its object is put, and a ball asleep on it must notice
// when it leaves.
TEST(PhysicsRigidbody, MovedStaticColliderFollowsItsObject) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        add_box(s, "table", {0.0f, 1.0f, 0.0f}, {2.0f, 0.2f, 2.0f});
    });
    // One step with the table at its first place, so the later change is a move and not part of
    // the setup.
    h.step();
    // Teleported after the fact, the ball then dropped where the table now is.
    h.get("table").transform().set_position({10.0f, 1.0f, 0.0f});
    GameObject& ball = h.scene().create_object("ball");
    ball.transform().set_position({10.0f, 3.0f, 0.0f});
    ball.add_component<SphereCollider>(0.5f);
    ball.add_component<Rigidbody>();
    h.step_seconds(3.0);
    // The table's top is at 1.0 + 0.1 = 1.1 and the radius adds 0.5. A collider left behind at x =
    // 0 would let the ball fall through to the ground at 0.5.
    EXPECT_NEAR(ball.transform().position().y, 1.1f + 0.5f, 0.02f);
    // Pulled out from under the sleeping ball, it lets the ball drop.
    ASSERT_TRUE(ball.get_component<Rigidbody>()->is_sleeping());
    // The table now covers x from 19 to 21, clear of the ball at x = 10, while the ground still
    // reaches from -20 to 20.
    h.get("table").transform().set_position({20.0f, 1.0f, 0.0f});
    h.step_seconds(2.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
}

// Static colliders are not looked at every step: their objects say when they
// move, directly or with a parent, however often between two steps.
TEST(PhysicsRigidbody, StaticColliderMovedWithItsParentFollows) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        GameObject& stand = s.create_object("stand");
        // The stand is still at the origin, so the table's offset from it is (0, 1, 0). With the
        // stand at x = 10 the table is at (10, 1, 0).
        add_box(s, "table", {0.0f, 1.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, &stand);
    });
    h.step();
    GameObject& stand = h.get("stand");
    // Moved twice between two steps, and only the second place counts.
    stand.transform().set_position({5.0f, 0.0f, 0.0f});
    stand.transform().set_position({10.0f, 0.0f, 0.0f});
    GameObject& ball = h.scene().create_object("ball");
    ball.transform().set_position({10.0f, 3.0f, 0.0f});
    ball.add_component<SphereCollider>(0.5f);
    ball.add_component<Rigidbody>();
    h.step_seconds(3.0);
    EXPECT_NEAR(ball.transform().position().y, 1.1f + 0.5f, 0.02f);
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    // The ball lies on the table in the path of this ray, so its body is left out to reach what is
    // under it.
    auto hit = world.raycast({10.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, kAllLayers, QueryTriggers::ignore,
                             ball.get_component<Rigidbody>());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object, h.find("table"));
    // Turned a quarter about the far end of the stand: the table swings out from under the ball.
    ASSERT_TRUE(ball.get_component<Rigidbody>()->is_sleeping());
    // The table sits straight above the stand's origin, so the quarter turn changes its heading
    // but not its place. The shift to z = 5 carries it to (10, 1, 5), covering z from 4 to 6 and
    // clear of the ball at z = 0.
    stand.transform().set_position({10.0f, 0.0f, 5.0f});
    stand.transform().set_euler_angles({0.0f, 90.0f, 0.0f});
    h.step_seconds(2.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(h.get("table").transform().position().x, 10.0f + 0.0f, 1e-3f);
    EXPECT_NEAR(h.get("table").transform().position().z, 5.0f, 1e-3f);
}

// A small floor's tree is built when the world first needs it; a big one's
// (past 20,000 triangles, as the city's ground) on a worker thread from the
// moment its collider joins: either way both copies share it and hold balls.
TEST(PhysicsRigidbody, MeshColliderCopiesShareOneMeshAndHoldBodies) {
    struct Case {
        const char* name;
        int half;  // the floor is 2 * half metres square, two triangles a square metre
    };
    for (const Case& c : {Case{"small, built when needed", 10}, Case{"big, built on a worker", 110}}) {
        SCOPED_TRACE(c.name);
        auto ground = std::make_shared<MeshData>();
        for (int x = -c.half; x < c.half; ++x)
            for (int z = -c.half; z < c.half; ++z) {
                const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
                ground->add_quad({x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}, glm::vec4(1.0f));
            }
        const float apart = 3.0f * static_cast<float>(c.half);
        Harness h;
        h.load_fixture([&](Scene& s) {
            for (int i = 0; i < 2; ++i) {
                GameObject& floor = s.create_object("floor" + std::to_string(i));
                floor.transform().set_position({apart * static_cast<float>(i), 0.0f, 0.0f});
                floor.add_component<MeshCollider>(ground);
                add_ball(s, "ball" + std::to_string(i), {apart * static_cast<float>(i) + 0.3f, 2.0f, 0.2f});
            }
        });
        h.step_seconds(3.0);
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(h.get("ball" + std::to_string(i)).transform().position().y, 0.5f, 0.02f);
        PhysicsWorld& world = h.scene().system<PhysicsWorld>();
        const ColliderShape a = h.get("floor0").get_component<MeshCollider>()->make_shape(glm::vec3(1.0f), world);
        const ColliderShape b = h.get("floor1").get_component<MeshCollider>()->make_shape(glm::vec3(2.0f), world);
        EXPECT_NE(a.shared, nullptr);
        EXPECT_EQ(a.shared, b.shared) << "one Bullet mesh for both, even at another scale";
        const auto hit = world.raycast({apart + float(c.half) - 0.5f, 5.0f, -0.5f}, {0, -1, 0}, 10.0f);
        ASSERT_TRUE(hit.has_value()) << "the far corner of the second floor";
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// Many static colliders going in any order (a scene torn down, a street
// cleared): the rest stay where they are, hit by rays and counted, and new
// ones join after them.
TEST(PhysicsStatics, DestroyedInAnyOrderTheRestStayAndNewOnesJoin) {
    Harness h;
    std::vector<GameObject*> boxes;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 40; ++i) boxes.push_back(&add_box(s, "box" + std::to_string(i), {float(i) * 3.0f, 0.5f, 0.0f}));
    });
    h.step();
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    ASSERT_EQ(world.body_count(), 40u);
    // Every third, then most of the rest from the back: holes, then a compaction, then more holes.
    std::vector<bool> gone(40, false);
    for (int i = 0; i < 40; i += 3) gone[static_cast<std::size_t>(i)] = true;
    for (int i = 39; i >= 12; --i)
        if (i % 5 == 1) gone[static_cast<std::size_t>(i)] = true;
    for (int i = 0; i < 40; ++i)
        if (gone[static_cast<std::size_t>(i)]) boxes[static_cast<std::size_t>(i)]->destroy();
    h.step();
    GameObject& late = add_box(h.scene(), "late", {200.0f, 0.5f, 0.0f});
    h.step();
    std::size_t left = 1;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const auto hit = world.raycast({float(i) * 3.0f, 5.0f, 0.0f}, {0, -1, 0}, 10.0f);
        if (gone[static_cast<std::size_t>(i)]) {
            EXPECT_FALSE(hit.has_value());
        } else {
            ++left;
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->game_object, boxes[static_cast<std::size_t>(i)]);
        }
    }
    const auto hit = world.raycast({200.0f, 5.0f, 0.0f}, {0, -1, 0}, 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->game_object, &late);
    EXPECT_EQ(world.body_count(), left);
}

}  // namespace
}  // namespace talmesa
