// The walking capsule on Bullet: speeds, turning, jumps, the ground, walls
// and kerbs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "kits/character/character_motor.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Calls the motor every frame with whatever the test wants this frame.
class Driver : public Component {
public:
    std::function<void(CharacterMotor&)> each_frame;
    void update() override {
        if (auto* m = game_object().get_component<CharacterMotor>(); m && each_frame) each_frame(*m);
    }
};

void box(Scene& s, const char* name, glm::vec3 center, glm::vec3 size) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(center);
    o.add_component<BoxCollider>(size);
}

struct CharacterMotorTest : ::testing::Test {
    Harness h;
    CharacterMotor* motor = nullptr;
    Driver* driver = nullptr;
    Animator* animator = nullptr;

    // A 200 m square of flat ground with its top at y = 0, plus whatever else.
    void build(glm::vec3 start, std::function<void(Scene&)> more = {}) {
        h.load_fixture([&](Scene& s) {
            box(s, "ground", {0, -0.5f, 0}, {200, 1, 200});
            if (more) more(s);
            GameObject& p = s.create_object("player");
            p.transform().set_position(start);
            driver = &p.add_component<Driver>();
            motor = &p.add_component<CharacterMotor>();
            GameObject& model = s.create_object("model", &p);
            animator = &model.add_component<Animator>();
        });
    }
    void drive(std::function<void(CharacterMotor&)> f) { driver->each_frame = std::move(f); }
    glm::vec3 pos() const { return motor->transform().position(); }
};

TEST_F(CharacterMotorTest, WalksAndRunsTheirSpeedsOnFlatGround) {
    struct Case {
        float length;
        float distance_in_5s;
    };
    for (const Case c : {Case{0.5f, 8.0f}, Case{1.0f, 25.0f}, Case{0.25f, 4.0f}}) {
        SCOPED_TRACE(c.length);
        build({0, 0, 0});
        drive([&](CharacterMotor& m) { m.move({0, 0, c.length}, false, false); });
        h.step(2);
        const glm::vec3 from = pos();
        h.step_seconds(5.0);
        const glm::vec3 to = pos();
        EXPECT_NEAR(to.z - from.z, c.distance_in_5s, 0.02f * c.distance_in_5s + 0.1f);
        EXPECT_NEAR(to.x, 0.0f, 1e-3f);
        EXPECT_NEAR(to.y, 0.0f, 0.03f);
        EXPECT_TRUE(motor->grounded());
        EXPECT_NEAR(animator->get_float("speed"), c.distance_in_5s / 5.0f, 0.05f);
        EXPECT_TRUE(animator->get_bool("grounded"));
    }
}

TEST_F(CharacterMotorTest, TurnsSmoothlyTowardWhereItGoes) {
    build({0, 0, 0});
    EXPECT_NEAR(motor->transform().forward().z, 1.0f, 1e-4f);
    drive([](CharacterMotor& m) { m.move({1, 0, 0}, false, false); });
    h.step();
    // Not in one frame...
    const glm::vec3 early = motor->transform().forward();
    EXPECT_GT(early.x, 0.01f);
    EXPECT_GT(early.z, 0.5f);
    // ... but soon, and it stays upright.
    h.step_seconds(1.0);
    const glm::vec3 f = motor->transform().forward();
    EXPECT_GT(f.x, 0.999f);
    EXPECT_NEAR(motor->transform().up().y, 1.0f, 1e-4f);
    EXPECT_NEAR(motor->heading(), 90.0f, 0.5f);
    // It goes where it is told at once, turning or not.
    EXPECT_NEAR(pos().z, 0.0f, 0.02f);
    // Letting go keeps the facing.
    drive([](CharacterMotor& m) { m.move({0, 0, 0}, false, false); });
    h.step_seconds(1.0);
    EXPECT_GT(motor->transform().forward().x, 0.999f);
    EXPECT_NEAR(animator->get_float("speed"), 0.0f, 1e-3f);
}

TEST_F(CharacterMotorTest, JumpsOnceAPressLandsAndIsGroundedAgain) {
    build({0, 0, 0});
    h.step(5);
    ASSERT_TRUE(motor->grounded());
    bool jump = true;
    float top = 0.0f;
    bool left_ground = false;
    std::vector<bool> grounded_seen;
    drive([&](CharacterMotor& m) {
        m.move({0, 0, 0}, false, jump);
        top = std::max(top, m.transform().position().y);
        left_ground = left_ground || !m.grounded();
    });
    // Held for three seconds: one jump, no bunny hops.
    h.step_seconds(3.0);
    EXPECT_TRUE(left_ground);
    EXPECT_EQ(motor->jump_count(), 1);
    EXPECT_NEAR(top, motor->jump_height, 0.08f);
    EXPECT_TRUE(motor->grounded());
    EXPECT_NEAR(pos().y, 0.0f, 0.03f);
    EXPECT_TRUE(animator->get_bool("grounded"));
    // Let go and press again: a second jump.
    jump = false;
    h.step(2);
    jump = true;
    h.step(10);
    EXPECT_EQ(motor->jump_count(), 2);
    EXPECT_FALSE(motor->grounded());
    EXPECT_FALSE(animator->get_bool("grounded"));
    EXPECT_GT(animator->get_float("vertical_speed"), 0.5f);
    EXPECT_TRUE(animator->get_trigger("jump"));
}

TEST_F(CharacterMotorTest, APressJustBeforeLandingStillJumps) {
    build({0, 0, 0});
    h.step(5);
    int frame = 0;
    int landed_at = -1;
    drive([&](CharacterMotor& m) {
        ++frame;
        // Jump, then press again a few frames before coming down.
        const bool press = frame == 1 || (landed_at < 0 && m.velocity().y < -3.5f && m.transform().position().y < 0.25f);
        m.move({0, 0, 0}, false, press);
        if (frame > 5 && m.grounded() && landed_at < 0) landed_at = frame;
    });
    h.step_seconds(2.0);
    EXPECT_EQ(motor->jump_count(), 2);
}

// The jump buffer (a press just before landing still jumps) and the
// coyote time (a press just after walking off an edge still jumps) each
// close on the step in which whole-nanosecond game time reaches their end,
// whatever the step's length. Counted in float seconds, 1/60 s steps kept
// the buffer open a step too long, and 1/70 s steps (a float a little longer
// than their nanoseconds) closed the coyote time a step early.
struct JumpWindowCase {
    const char* name;
    float step;  // seconds, as the game's frames give them
};
const JumpWindowCase kJumpWindowCases[] = {
    {"sixtieths", 1.0f / 60.0f}, {"seven_ms", 0.007f}, {"seventieths", 1.0f / 70.0f}, {"ninetieths", 1.0f / 90.0f}};

// Steps the motor by hand, `press` on step `press_on` (0: never), until `steps`
// steps are done; `on_step` sees each step's number after it.
void run_steps(CharacterMotor& m, float step, int steps, glm::vec3 direction, int press_on,
               const std::function<void(int)>& on_step = {}) {
    for (int i = 1; i <= steps; ++i) {
        m.move(direction, false, i == press_on);
        m.step(step);
        if (on_step) on_step(i);
    }
}

TEST_F(CharacterMotorTest, JumpBufferClosesOnTheStepThatReachesItsEnd) {
    for (const JumpWindowCase& c : kJumpWindowCases) {
        SCOPED_TRACE(c.name);
        const Nanos step = to_nanos(c.step);
        // Where a drop from 2 m lands with no press: the step after which it is grounded.
        build({0, 2.0f, 0});
        h.step();
        // The smallest count of steps that takes the whole buffer.
        const int closes = static_cast<int>((Countdown::exact_nanos(motor->jump_buffer) + step - 1) / step);
        const Nanos coyote = Countdown::exact_nanos(motor->coyote_time);
        int landed = 0;
        run_steps(*motor, c.step, 400, {0, 0, 0}, 0, [&](int i) {
            if (landed == 0 && motor->grounded()) landed = i;
        });
        // Every press comes long after the drop began: no coyote time left from the start.
        ASSERT_GT((landed + 1 - closes) * step, coyote + 10 * step);
        // Pressed `n` steps before the check that follows the landing (the press's own step counts).
        for (const int n : {closes - 1, closes}) {
            SCOPED_TRACE(n);
            build({0, 2.0f, 0});
            h.step();
            run_steps(*motor, c.step, landed + 5, {0, 0, 0}, landed + 2 - n);
            EXPECT_EQ(motor->jump_count(), n < closes ? 1 : 0);
        }
    }
}

TEST_F(CharacterMotorTest, CoyoteTimeClosesOnTheStepThatReachesItsEnd) {
    const auto ledge = [](Scene& s) { box(s, "ledge", {0, 0.5f, -4.0f}, {4, 1, 8}); };  // top at 1 m, edge at z = 0
    for (const JumpWindowCase& c : kJumpWindowCases) {
        SCOPED_TRACE(c.name);
        const Nanos step = to_nanos(c.step);
        // Walking off the edge with no press: the first step after which it is off the ground.
        build({0, 1.0f, -1.0f}, ledge);
        h.step();
        const int closes = static_cast<int>((Countdown::exact_nanos(motor->coyote_time) + step - 1) / step);
        int left = 0;
        run_steps(*motor, c.step, 400, {0, 0, 0.5f}, 0, [&](int i) {
            if (left == 0 && !motor->grounded()) left = i;
        });
        ASSERT_GT(left, 0);
        // Pressed on the step that is `m` steps of air after the edge.
        for (const int m : {closes - 1, closes}) {
            SCOPED_TRACE(m);
            build({0, 1.0f, -1.0f}, ledge);
            h.step();
            run_steps(*motor, c.step, left + closes + 5, {0, 0, 0.5f}, left + m);
            EXPECT_EQ(motor->jump_count(), m < closes ? 1 : 0);
        }
    }
}

TEST_F(CharacterMotorTest, FallsToTheGroundFromAHeight) {
    build({3, 4, 3});
    h.step();
    EXPECT_FALSE(motor->grounded());
    h.step_seconds(1.5);
    EXPECT_TRUE(motor->grounded());
    EXPECT_NEAR(pos().y, 0.0f, 0.03f);
    EXPECT_NEAR(pos().x, 3.0f, 1e-3f);
}

TEST_F(CharacterMotorTest, StopsAtAWallAndSlidesAlongIt) {
    // A wall across the way, its face at z = 5.
    build({0, 0, 0}, [](Scene& s) { box(s, "wall", {0, 1.5f, 5.5f}, {20, 3, 1}); });
    float furthest = 0.0f;
    drive([&](CharacterMotor& m) {
        m.move({0, 0, 1}, false, false);
        furthest = std::max(furthest, m.transform().position().z);
    });
    h.step_seconds(4.0);
    const float face = 5.0f - motor->radius;
    EXPECT_LE(furthest, face + 1e-3f);
    EXPECT_GT(pos().z, face - 0.05f);
    EXPECT_NEAR(animator->get_float("speed"), 0.0f, 0.05f);  // the figure doesn't walk on the spot
    // Diagonally into it: along the wall, never through.
    drive([&](CharacterMotor& m) {
        m.move(glm::normalize(glm::vec3(1, 0, 1)), false, false);
        furthest = std::max(furthest, m.transform().position().z);
    });
    h.step_seconds(2.0);
    EXPECT_LE(furthest, face + 1e-3f);
    EXPECT_GT(pos().x, 4.5f);  // 5 m/s * 2 s * cos 45°, less the turn
    EXPECT_NEAR(pos().y, 0.0f, 0.03f);
}

TEST_F(CharacterMotorTest, StepsUpAKerbButNotAWall) {
    build({0, 0, 0}, [](Scene& s) {
        box(s, "kerb", {0, 0.1f, 13.0f}, {20, 0.2f, 16});        // 0.2 m high from z = 5
        box(s, "block", {30, 0.5f, 13.0f}, {20, 1.0f, 16});      // 1 m high, further along x
    });
    drive([](CharacterMotor& m) { m.move({0, 0, 0.5f}, false, false); });
    h.step_seconds(5.0);
    EXPECT_GT(pos().z, 7.0f);
    EXPECT_NEAR(pos().y, 0.2f, 0.03f);
    EXPECT_TRUE(motor->grounded());
    // And down off it again on the far side.
    motor->teleport({0, 0.2f, 18}, 0.0f);
    h.step_seconds(3.0);
    EXPECT_GT(pos().z, 21.5f);
    EXPECT_NEAR(pos().y, 0.0f, 0.03f);
    EXPECT_TRUE(motor->grounded());
    // A 1 m block is a wall.
    motor->teleport({30, 0, 0}, 0.0f);
    h.step_seconds(5.0);
    EXPECT_LE(pos().z, 5.0f - motor->radius + 1e-3f);
    EXPECT_NEAR(pos().y, 0.0f, 0.03f);
}

// A slab tilted about x, its top rising toward +z at `degrees`; returns a
// point on the top surface `along` metres up from its centre.
glm::vec3 ramp(Scene& s, const char* name, glm::vec3 center, float degrees, float along) {
    GameObject& o = s.create_object(name);
    const glm::quat tilt = glm::angleAxis(glm::radians(-degrees), glm::vec3(1, 0, 0));
    o.transform().set_position_and_rotation(center, tilt);
    o.add_component<BoxCollider>(glm::vec3(6, 0.4f, 10));
    return center + tilt * glm::vec3(0, 0.2f, along);
}

TEST_F(CharacterMotorTest, KeepsToTheGroundDownASlopeAndCannotClimbASteepOne) {
    glm::vec3 top{0.0f}, steep_foot{0.0f};
    build({0, 0, 0}, [&](Scene& s) {
        top = ramp(s, "ramp", {0, 1.6f, 10}, 20.0f, 4.0f);
        steep_foot = ramp(s, "steep", {20, 1.6f, 10}, 60.0f, -4.0f);
    });
    motor->teleport(top + glm::vec3(0, 0.05f, 0), 180.0f);
    h.step(10);
    ASSERT_TRUE(motor->grounded());
    int airborne = 0;
    drive([&](CharacterMotor& m) {
        m.move({0, 0, -0.5f}, false, false);
        if (!m.grounded()) ++airborne;
    });
    h.step_seconds(2.0);
    EXPECT_EQ(airborne, 0);  // walks down it, never skipping off it
    EXPECT_LT(pos().y, top.y - 0.9f);
    EXPECT_NEAR(motor->ground_normal().z, -std::sin(glm::radians(20.0f)), 0.02f);  // the slope's own normal

    // 60 degrees is a wall: walked into, it is not climbed.
    motor->teleport({20, 0, 3}, 0.0f);
    h.step(5);
    drive([](CharacterMotor& m) { m.move({0, 0, 1}, false, false); });
    h.step_seconds(3.0);
    EXPECT_LT(pos().y, motor->step_height + 0.2f);
}

TEST_F(CharacterMotorTest, CrouchesSlowerAndStaysDownUnderALowCeiling) {
    // A low roof (1.4 m) from z = 3 to 6.
    build({0, 0, 0}, [](Scene& s) { box(s, "roof", {0, 1.4f + 0.25f, 4.5f}, {10, 0.5f, 3}); });
    bool crouch = true;
    drive([&](CharacterMotor& m) { m.move({0, 0, 1}, crouch, false); });
    h.step_seconds(1.0);
    EXPECT_TRUE(motor->crouching());
    EXPECT_TRUE(animator->get_bool("crouch"));
    EXPECT_NEAR(motor->ground_speed(), motor->crouch_speed, 0.05f);
    h.step_seconds(2.5);  // under the roof now
    ASSERT_GT(pos().z, 3.3f);
    ASSERT_LT(pos().z, 5.7f);
    crouch = false;
    drive([&](CharacterMotor& m) { m.move({0, 0, 0}, crouch, false); });
    h.step(10);
    EXPECT_TRUE(motor->crouching());  // no room to stand
    motor->teleport({0, 0, 10}, 0.0f);
    h.step(3);
    EXPECT_FALSE(motor->crouching());
}

TEST_F(CharacterMotorTest, NoMoveCallMeansStandingStill) {
    build({0, 0, 0});
    int frames = 0;
    drive([&](CharacterMotor& m) {
        if (++frames <= 30) m.move({0, 0, 1}, false, false);
    });
    h.step_seconds(2.0);
    const float z = pos().z;
    h.step_seconds(1.0);
    EXPECT_NEAR(pos().z, z, 1e-4f);
    EXPECT_GT(z, 1.0f);
}

}  // namespace
}  // namespace talmesa
