// The driving maths on its own: pedals, limiter, steering.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "kits/vehicle/car_tuning.hpp"
#include "tests/support/case_name.hpp"

namespace talmesa {
namespace {

// Default tuning shared by all the tests. Where an expected value is worked out from its fields,
// the check follows a change of the defaults; the literal speeds in the pedal cases do not.
const DriveTuning kTuning;

// One pedal position at one speed, with the command it should give. forward_kmh is negative when
// the car rolls back.
struct PedalCase {
    const char* what;
    float throttle;
    float forward_kmh;
    float limit_kmh;
    bool boost;
    // Expected signs: +1 positive, -1 negative, 0 zero.
    int drive_sign;
    // True for any brake force, including what is applied without the driver asking, while
    // pedal_brake is true only when the pedal itself is braking. At 128 km/h with a limit of 120
    // the first is true and the second false.
    bool brakes;
    bool pedal_brake;
    bool reversing;
};

class VehiclePedals : public ::testing::TestWithParam<PedalCase> {};

TEST_P(VehiclePedals, TurnIntoDriveAndBrake) {
    const PedalCase& c = GetParam();
    // The power is fixed at 100 because only the sign of the force is checked.
    const DriveCommand cmd = resolve_pedals(kTuning, c.throttle, c.forward_kmh, 100.0f, c.limit_kmh, c.boost);
    // Forces within 0.001 of zero count as none, so rounding left over at a limit does not read as
    // drive.
    const int sign = cmd.drive_force > 1e-3f ? 1 : (cmd.drive_force < -1e-3f ? -1 : 0);
    EXPECT_EQ(sign, c.drive_sign) << c.what;
    EXPECT_EQ(cmd.brake_force > 0.0f, c.brakes) << c.what;
    EXPECT_EQ(cmd.pedal_brake, c.pedal_brake) << c.what;
    EXPECT_EQ(cmd.reversing, c.reversing) << c.what;
}

// Several rows share a pedal and differ only in speed: fully back brakes at 40 km/h but reverses
// at 0, and no pedal holds the car at 0.5 km/h but lets it coast at 50.
INSTANTIATE_TEST_SUITE_P(
    VehicleCases, VehiclePedals,
    ::testing::Values(PedalCase{"forward from rest", 1.0f, 0.0f, 120.0f, false, 1, false, false, false},
                      PedalCase{"forward while cruising", 0.5f, 60.0f, 120.0f, false, 1, false, false, false},
                      PedalCase{"at the limit nothing more", 1.0f, 120.0f, 120.0f, false, 0, false, false, false},
                      PedalCase{"boost at the limit nothing more", 1.0f, 120.0f, 120.0f, true, 0, false, false, false},
                      PedalCase{"over the limit brakes itself", 1.0f, 128.0f, 120.0f, false, 0, true, false, false},
                      PedalCase{"back pedal while going forward brakes", -1.0f, 40.0f, 120.0f, false, 0, true, true,
                                false},
                      PedalCase{"back pedal at rest reverses", -1.0f, 0.0f, 120.0f, false, -1, false, false, true},
                      PedalCase{"forward while rolling back brakes", 1.0f, -10.0f, 120.0f, false, 0, true, true,
                                false},
                      PedalCase{"no pedal at rest holds", 0.0f, 0.5f, 120.0f, false, 0, true, false, false},
                      PedalCase{"no pedal rolling coasts", 0.0f, 50.0f, 120.0f, false, 0, false, false, false},
                      PedalCase{"reverse at its own limit", -1.0f, -20.0f, 120.0f, false, 0, false, false, true}),
    [](const auto& info) { return testing::case_name(info.param.what); });

TEST(VehicleTuning, DriveForceScalesWithPowerAndBoost) {
    // 10 km/h is far below the limit of 200, so the limiter takes nothing away and the force is
    // simply power times newtons_per_power, times boost_factor when boosted.
    const float at60 = resolve_pedals(kTuning, 1.0f, 10.0f, 60.0f, 200.0f, false).drive_force;
    const float at185 = resolve_pedals(kTuning, 1.0f, 10.0f, 185.0f, 200.0f, false).drive_force;
    const float boosted = resolve_pedals(kTuning, 1.0f, 10.0f, 60.0f, 200.0f, true).drive_force;
    EXPECT_NEAR(at185 / at60, 185.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(boosted / at60, kTuning.boost_factor, 1e-3f);
    EXPECT_NEAR(at60, 60.0f * kTuning.newtons_per_power, 1e-2f);
}

TEST(VehicleTuning, LimiterFadesTheForceOverItsBand) {
    const float full = 5000.0f;
    EXPECT_FLOAT_EQ(limited_drive_force(kTuning, full, 50.0f, 80.0f), full);
    // Half a band below the limit gives half the force, so the fade is centred between full force
    // at the band's start and none at the limit.
    const float half = limited_drive_force(kTuning, full, 80.0f - kTuning.limiter_band_kmh * 0.5f, 80.0f);
    EXPECT_NEAR(half, full * 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(limited_drive_force(kTuning, full, 80.0f, 80.0f), 0.0f);
    // Above the limit the force stays at zero and does not turn negative; slowing the car is left
    // to the brake force from resolve_pedals().
    EXPECT_FLOAT_EQ(limited_drive_force(kTuning, full, 95.0f, 80.0f), 0.0f);
    // A limit of zero gives no drive at all.
    EXPECT_FLOAT_EQ(limited_drive_force(kTuning, full, 10.0f, 0.0f), 0.0f);
}

TEST(VehicleTuning, SteerTowardMovesByAtMostTheStep) {
    struct Case {
        float current, target, step, expected;
    };
    // Besides plain steps, the rows cover a target nearer than one step, which is hit exactly
    // (0.95 to 1.0), targets beyond the range, which end at 1 (0.99 towards 5), and a negative
    // step, which leaves the steering where it was.
    const Case cases[] = {{0.0f, 1.0f, 0.07f, 0.07f},   {0.95f, 1.0f, 0.07f, 1.0f},  {0.0f, -1.0f, 0.07f, -0.07f},
                          {0.5f, 0.52f, 0.07f, 0.52f},  {0.3f, -0.3f, 0.07f, 0.23f}, {0.0f, 3.0f, 0.07f, 0.07f},
                          {0.99f, 5.0f, 0.07f, 1.0f},   {0.2f, 0.2f, 0.07f, 0.2f},   {0.0f, 1.0f, -1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(steer_toward(c.current, c.target, c.step), c.expected, 1e-6f)
            << c.current << " -> " << c.target;
}

TEST(VehicleTuning, SteeringLockShrinksWithSpeed) {
    const float standing = steer_angle_radians(kTuning, 1.0f, 0.0f);
    const float town = steer_angle_radians(kTuning, 1.0f, 50.0f);
    const float motorway = steer_angle_radians(kTuning, 1.0f, 150.0f);
    EXPECT_NEAR(standing, glm::radians(kTuning.max_steer_degrees), 1e-5f);
    EXPECT_LT(town, standing);
    EXPECT_LT(motorway, town);
    // By 150 km/h the lock has shrunk all the way to its minimum.
    EXPECT_NEAR(motorway, glm::radians(kTuning.min_steer_degrees), 1e-5f);
    // Left is the mirror of right, whichever way the car rolls.
    EXPECT_FLOAT_EQ(steer_angle_radians(kTuning, -0.5f, 30.0f), -steer_angle_radians(kTuning, 0.5f, 30.0f));
    // Only the size of the speed matters, so rolling backwards gives the same lock as rolling
    // forwards.
    EXPECT_FLOAT_EQ(steer_angle_radians(kTuning, 0.5f, -30.0f), steer_angle_radians(kTuning, 0.5f, 30.0f));
}

TEST(VehicleTuning, EngineNoteClimbsThroughGears) {
    float last_pitch = 0.0f;
    int last_gear = 0;
    // Sweeps up in steps of 1 km/h, so each note is compared with the one just below it in speed.
    for (float v = 0.0f; v < 220.0f; v += 1.0f) {
        const EngineNote n = engine_note(v, 1.0f);
        ASSERT_GE(n.gear, last_gear) << v;
        // Pitch may fall only where the gear changes; within a gear it must not drop as speed
        // rises.
        if (n.gear == last_gear) {
            EXPECT_GE(n.pitch, last_pitch) << v;
        }
        last_gear = n.gear;
        last_pitch = n.pitch;
    }
    EXPECT_EQ(last_gear, 6);
    // With the second argument at 0, pitch still has to grow with speed. The next check holds
    // speed still and shows that this argument raises the volume.
    EXPECT_GT(engine_note(200.0f, 0.0f).pitch, engine_note(10.0f, 0.0f).pitch);
    EXPECT_GT(engine_note(30.0f, 1.0f).volume, engine_note(30.0f, 0.0f).volume);
}

}  // namespace
}  // namespace talmesa
