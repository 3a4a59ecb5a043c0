// The player's car driving on flat ground: acceleration, power, the speed
// limit, steering, brakes, ride height, walls and kerbs.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "kits/vehicle/car_follow_camera.hpp"

#include <cmath>

#include "kits/vehicle/car_wheel.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"
#include "tests/support/case_name.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;

// Seconds from rest to `kmh` at full throttle, or -1 if not within `limit_s`.
double time_to(CarRig& rig, float kmh, double limit_s) {
    // The fields are throttle, steer, hand brake and boost, in that order. One call is enough,
    // since the controls stay in force over the steps that follow.
    rig.drive({1.0f, 0.0f, false, false});
    // Time is counted in steps of a sixtieth of a second, so a 12 s limit allows 720 steps and
    // reaching `kmh` on step 360 returns 6.0. The count starts here, so the car must already be
    // settled and have its power and limit set.
    for (int i = 1; i <= static_cast<int>(limit_s * 60.0); ++i) {
        rig.h.step(1);
        if (rig.controller->speed() >= kmh) return i / 60.0;
    }
    return -1.0;
}

TEST(VehiclePhysics, SettlesOnItsWheelsAtRideHeight) {
    CarRig rig;
    rig.h.step(60);
    // The ground's top is at y = 0, so the car's y is its ride height.
    EXPECT_NEAR(rig.position().y, 0.5f, 0.02f);
    EXPECT_LT(rig.controller->speed(), 0.2f);
    for (std::size_t i = 0; i < rig.controller->wheel_count(); ++i) {
        EXPECT_TRUE(rig.controller->wheel(i)->grounded()) << i;
        EXPECT_GT(rig.controller->wheel(i)->suspension_length(), 0.05f) << i;
    }
}

TEST(VehiclePhysics, AcceleratesAlongItsHeading) {
    // Only one of these headings lies along the road, so a drive force tied to the world's z axis
    // instead of the car's own would fail the others.
    for (float heading : {0.0f, 90.0f, -135.0f}) {
        CarRig rig({0.0f, 0.0f, -1900.0f}, heading);
        rig.h.step(30);
        // Taken after the settling steps, so that the drop onto the wheels does not count as
        // movement.
        const glm::vec3 start = rig.position();
        rig.drive({1.0f, 0.0f, false, false});
        rig.run(3.0);
        const glm::vec3 moved = rig.position() - start;
        // Heading is measured from +z towards +x: 0 gives (0, 0, 1), 90 gives (1, 0, 0) and -135
        // gives about (-0.71, 0, -0.71).
        const glm::vec3 dir{std::sin(glm::radians(heading)), 0.0f, std::cos(glm::radians(heading))};
        EXPECT_GT(rig.controller->speed(), 20.0f) << heading;
        EXPECT_GT(glm::dot(moved, dir), 10.0f) << heading;
        // Taking away the part of the movement that lies along `dir` leaves the drift off the
        // line, which may be at most half a metre.
        EXPECT_LT(glm::length(moved - dir * glm::dot(moved, dir)), 0.5f) << heading;
        // forward_speed() has a sign and speed() does not, so they agree only while the car moves
        // nose first with little sideways motion.
        EXPECT_NEAR(rig.controller->forward_speed(), rig.controller->speed(), 0.5f) << heading;
    }
}

TEST(VehiclePhysics, NoughtToSixtyTakesAboutSixSecondsAtTheLowestPower) {
    CarRig rig;
    rig.h.step(30);
    rig.controller->engine_power = 60.0f;
    // Far above the 60 km/h target, so that the engine's power decides the time and the limiter
    // has no part in it.
    rig.controller->max_speed = 210.0f;
    const double t = time_to(rig, 60.0f, 12.0);
    // The lower bound also catches a timeout, because time_to() then returns -1.
    EXPECT_GT(t, 5.0);
    EXPECT_LT(t, 7.0);
}

TEST(VehiclePhysics, EveryStepOfPowerIsFasterAfterFiveSeconds) {
    float last = 0.0f, at60 = 0.0f, at185 = 0.0f;
    for (float power : {60.0f, 100.0f, 140.0f, 185.0f}) {
        // A new rig for each power, so that every run starts from rest at the same place.
        CarRig rig;
        rig.h.step(30);
        rig.controller->engine_power = power;
        rig.controller->max_speed = 210.0f;
        rig.drive({1.0f, 0.0f, false, false});
        rig.run(5.0);
        const float v = rig.controller->speed();
        // Each power must beat the one before by more than 10 km/h. `last` starts at 0, so the
        // weakest engine must itself pass 10 km/h.
        EXPECT_GT(v, last + 10.0f) << power;
        last = v;
        // Comparing floats exactly works here because `power` is copied from the same literals in
        // the list above.
        if (power == 60.0f) at60 = v;
        if (power == 185.0f) at185 = v;
    }
    // The power ratio is about 3.1 (185 / 60), but the speed only has to grow by 1.6 times.
    EXPECT_GT(at185, at60 * 1.6f);
}

// Only the gain in speed is measured here. That boost leaves the limit where it is gets checked by
// the boosted cases of VehicleSpeedLimit.
TEST(VehiclePhysics, ShiftBoostsWithoutLiftingTheLimit) {
    CarRig plain, boosted;
    // Each rig has a harness of its own, so the two cars can be run one after the other and differ
    // in nothing but the boost flag.
    for (CarRig* rig : {&plain, &boosted}) {
        rig->h.step(30);
        rig->controller->max_speed = 210.0f;
    }
    plain.drive({1.0f, 0.0f, false, false});
    boosted.drive({1.0f, 0.0f, false, true});
    plain.run(4.0);
    boosted.run(4.0);
    EXPECT_GT(boosted.controller->speed(), plain.controller->speed() * 1.3f);
}

// One run against the limiter. `limit` is in km/h, and `power` goes straight into the controller's
// engine_power.
struct LimitCase {
    float limit;
    float power;
    bool boost;
};

class VehicleSpeedLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VehicleSpeedLimit, Holds) {
    const LimitCase c = GetParam();
    CarRig rig;
    rig.h.step(30);
    rig.controller->engine_power = c.power;
    rig.controller->max_speed = c.limit;
    rig.drive({1.0f, 0.0f, false, c.boost});
    // run() returns the highest speed seen on the way, so the first check below catches a brief
    // overshoot, while the second looks at the speed at the end. For a limit of 80, the peak may
    // be 82 at most and the final speed must be at least 77.
    const float top = rig.run(c.limit > 100.0f ? 13.0 : 12.0);
    EXPECT_LE(top, c.limit + 2.0f);
    EXPECT_GE(rig.controller->speed(), c.limit - 3.0f);
}

INSTANTIATE_TEST_SUITE_P(VehicleLimits, VehicleSpeedLimit,
                         ::testing::Values(LimitCase{80.0f, 60.0f, false}, LimitCase{80.0f, 185.0f, true},
                                           LimitCase{210.0f, 185.0f, false}, LimitCase{210.0f, 185.0f, true}),
                         [](const auto& info) {
                             // The boost suffix is needed to keep the names unique, as gtest
                             // demands: the last two cases differ only in that flag.
                             return "limit_" + testing::case_number(info.param.limit) + "_power_" +
                                    testing::case_number(info.param.power) + (info.param.boost ? "_boost" : "");
                         });

TEST(VehiclePhysics, LoweredLimitBringsTheCarDown) {
    CarRig rig;
    rig.h.step(30);
    rig.controller->engine_power = 185.0f;
    rig.controller->max_speed = 150.0f;
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(8.0);
    // The car must really be well above the new limit, or the drop checked below would prove
    // nothing.
    ASSERT_GT(rig.controller->speed(), 140.0f);
    // The throttle stays fully open, so the controller has to slow the car by itself. The lower
    // bound of 70 makes sure it settles near the new limit and does not brake on towards a stop.
    rig.controller->max_speed = 80.0f;
    rig.run(6.0);
    EXPECT_LE(rig.controller->speed(), 82.0f);
    EXPECT_GE(rig.controller->speed(), 70.0f);
}

TEST(VehiclePhysics, SteersTheWayItIsAsked) {
    for (float steer : {1.0f, -1.0f}) {
        CarRig rig;
        rig.h.step(30);
        rig.drive({1.0f, 0.0f, false, false});
        rig.run(2.0);
        rig.drive({0.4f, steer, false, false});
        rig.run(2.0);
        const glm::vec3 fwd = rig.car->transform().forward();
        // Same convention as the rig's heading: 0 is +z and 90 is +x. Multiplying by `steer` below
        // folds both directions into one check, so a heading of -40 with steer -1 counts as 40.
        const float heading = glm::degrees(std::atan2(fwd.x, fwd.z));
        EXPECT_GT(heading * steer, 25.0f) << steer;
        EXPECT_GT(rig.position().x * steer, 1.0f) << steer;
        // Grips on an ordinary turn.
        EXPECT_LT(rig.controller->slide_amount(), 0.5f) << steer;
    }
}

TEST(VehiclePhysics, SteeringMovesAtMostSevenHundredthsPerStep) {
    CarRig rig;
    rig.h.step(10);
    rig.drive({0.0f, 1.0f, false, false});
    float last = rig.controller->steer();
    int steps = 0;
    // The cap of 100 steps ends the loop if the steering never reaches 1. The count checked
    // afterwards then fails, and the test does not hang.
    while (rig.controller->steer() < 1.0f && steps < 100) {
        rig.h.step(1);
        ++steps;
        const float now = rig.controller->steer();
        // The small slack allows for float rounding in the running sum.
        EXPECT_LE(now - last, 0.07f + 1e-5f);
        EXPECT_GT(now, last);
        last = now;
    }
    EXPECT_EQ(steps, 15);  // 14 full steps and the last bit
    rig.drive({0.0f, -1.0f, false, false});
    rig.h.step(1);
    // Reversing the input does not jump to the other side: one step takes the steering from 1.0 to
    // 1.0 - 0.07 = 0.93.
    EXPECT_NEAR(rig.controller->steer(), 0.93f, 1e-5f);
    // Front wheels turn, back ones do not.
    EXPECT_GT(rig.controller->wheel(0)->steer_angle(), 0.1f);
    // Wheel 0 is at the front, and wheels 2 and 3 are at the back.
    EXPECT_FLOAT_EQ(rig.controller->wheel(2)->steer_angle(), 0.0f);
}

TEST(VehiclePhysics, BrakesThenReverses) {
    CarRig rig;
    rig.h.step(30);
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(6.0);
    ASSERT_GT(rig.controller->speed(), 50.0f);
    const float z_at_brake = rig.position().z;
    // The same pedal has two jobs: it brakes while the car rolls forward and drives backwards once
    // it has all but stopped. It is held from here to the end of the test.
    rig.drive({-1.0f, 0.0f, false, false});
    // The controller needs a step to act on the new controls before braking() can be read.
    rig.h.step(1);
    EXPECT_TRUE(rig.controller->braking());
    int frames = 0;
    while (rig.controller->forward_speed() > 1.0f && frames < 600) {
        rig.h.step(1);
        ++frames;
    }
    // From 60-odd km/h at about 8 m/s^2.
    EXPECT_LT(rig.position().z - z_at_brake, 30.0f);
    // From 60 km/h, or 16.7 m/s, braking at 8 m/s^2 takes about 2.1 s and 17 m, so 4 s and 30 m
    // leave some room.
    EXPECT_LT(frames, 4 * 60);
    rig.run(4.0);
    EXPECT_TRUE(rig.controller->reversing());
    EXPECT_LT(rig.controller->forward_speed(), -10.0f);
    // Speed in reverse is negative, so this lower bound limits how fast the car backs up, with 2
    // km/h of slack.
    EXPECT_GE(rig.controller->forward_speed(), -rig.controller->tuning.reverse_max_kmh - 2.0f);
}

TEST(VehiclePhysics, HandBrakeLocksTheRearAndSlides) {
    CarRig rig;
    rig.h.step(30);
    rig.controller->engine_power = 120.0f;
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(4.0);
    ASSERT_GT(rig.controller->speed(), 55.0f);
    rig.drive({0.0f, 0.6f, true, false});
    // The peak is kept because the slide may be over by the time the 90 steps end.
    float most_slide = 0.0f;
    for (int i = 0; i < 90; ++i) {
        rig.h.step(1);
        most_slide = std::max(most_slide, rig.controller->slide_amount());
    }
    EXPECT_GT(most_slide, 0.5f);
    EXPECT_TRUE(rig.controller->wheel(2)->locked());
    EXPECT_TRUE(rig.controller->wheel(3)->locked());
    EXPECT_FALSE(rig.controller->wheel(0)->locked());
    // A locked wheel must not roll, so its angle has to be exactly the same after three more
    // seconds with the hand brake on.
    const float rear_spin = rig.controller->wheel(2)->spin_angle();
    rig.run(3.0);
    EXPECT_FLOAT_EQ(rig.controller->wheel(2)->spin_angle(), rear_spin);
    EXPECT_LT(rig.controller->speed(), 3.0f);
}

TEST(VehiclePhysics, NobodyAtTheWheelStopsTheCar) {
    CarRig rig;
    rig.h.step(30);
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(5.0);
    ASSERT_GT(rig.controller->speed(), 40.0f);
    // No new controls are sent after the full throttle above, so an empty seat has to win over the
    // last pedal input.
    rig.controller->set_driver_present(false);
    rig.run(4.0);
    EXPECT_LT(rig.controller->speed(), 1.0f);
}

TEST(VehiclePhysics, LongerSuspensionTravelRaisesTheBody) {
    // Builds a new car for each travel and sets it before the first step, so the whole settling
    // happens at that length. Two seconds are given for the body to come to rest.
    auto settled_height = [](float travel) {
        CarRig rig;
        for (std::size_t i = 0; i < rig.controller->wheel_count(); ++i)
            rig.controller->wheel(i)->suspension_travel = travel;
        rig.h.step(120);
        return rig.position().y;
    };
    const float short_travel = settled_height(0.15f);
    const float usual = settled_height(0.20f);
    const float long_travel = settled_height(0.35f);
    // Ride height follows travel one for one: from 0.15 to 0.20 the body rises 0.05, and from 0.20
    // to 0.35 it rises 0.15.
    EXPECT_NEAR(usual - short_travel, 0.05f, 0.01f);
    EXPECT_NEAR(long_travel - usual, 0.15f, 0.01f);

    // Changed while standing: it rises there and then.
    CarRig rig;
    rig.h.step(60);
    const float before = rig.position().y;
    // Wheel 0's travel plus 0.10 is given to all the wheels, which keeps the body level as it
    // rises.
    const float longer = rig.controller->wheel(0)->suspension_travel + 0.10f;
    for (std::size_t i = 0; i < rig.controller->wheel_count(); ++i) rig.controller->wheel(i)->suspension_travel = longer;
    rig.h.step(120);
    EXPECT_NEAR(rig.position().y - before, 0.10f, 0.01f);
}

TEST(VehiclePhysics, StopsAtAWall) {
    const float wall_z = -1900.0f + 25.0f;
    CarRig rig({0.0f, 0.0f, -1900.0f}, 0.0f, [&](Scene& s) {
        // The box is 1 m thick and centred half a metre beyond wall_z, which puts its near face
        // exactly at wall_z. Being 3 m high and centred at 1.5, it stands on the ground.
        vehicle_testing::add_static_box(s, "wall", {0.0f, 1.5f, wall_z + 0.5f}, {20.0f, 3.0f, 1.0f});
    });
    rig.h.step(30);
    rig.drive({1.0f, 0.0f, false, false});
    // It has to start below every z on the road. Starting from 0 would hide the result, because
    // the car stays near z = -1880.
    float furthest = -1e9f;
    for (int i = 0; i < 8 * 60; ++i) {
        rig.h.step(1);
        // Checked on each step, so that sinking into the wall for a moment counts even if the car
        // is pushed back out.
        furthest = std::max(furthest, rig.position().z);
    }
    // The nose is 2.15 m ahead of the origin; the wall's face is at wall_z.
    EXPECT_LT(furthest + 2.15f, wall_z + 0.1f);
    // The car must also get to the wall; stopping well short of it would pass the check above.
    EXPECT_GT(furthest + 2.15f, wall_z - 0.5f);
    EXPECT_LT(rig.controller->speed(), 3.0f);
}

TEST(VehiclePhysics, AKerbLiftsItWhenDrivenOverSlowly) {
    const float kerb_z = -1900.0f + 6.0f;
    CarRig rig({0.0f, 0.0f, -1900.0f}, 0.0f, [&](Scene& s) {
        // Centred at 0.075 and 0.15 high, the box has its top at y = 0.15. It runs 30 m from
        // kerb_z, so the car stays on it once it has climbed up.
        vehicle_testing::add_static_box(s, "kerb", {0.0f, 0.075f, kerb_z + 15.0f}, {20.0f, 0.15f, 30.0f});
    });
    rig.h.step(60);
    const float level = rig.position().y;
    // 6 km/h is about 1.7 m/s, so 14 s cover at most some 23 m. That is past the kerb's edge at 6
    // m and short of its far end at 36 m.
    rig.controller->max_speed = 6.0f;
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(14.0);
    EXPECT_GT(rig.position().z, kerb_z + 4.0f);  // all four wheels up
    EXPECT_NEAR(rig.position().y - level, 0.15f, 0.03f);
    for (std::size_t i = 0; i < rig.controller->wheel_count(); ++i) EXPECT_TRUE(rig.controller->wheel(i)->grounded());
    const glm::vec3 up = rig.car->transform().up();
    // An up.y of 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(up.y, 0.99f);
}

TEST(VehiclePhysics, WheelMeshesSpinAndSteerWithTheWheels) {
    CarRig rig;
    rig.h.step(30);
    GameObject* front_right = rig.car->find_descendant("wheels_1_FR");
    GameObject* hidden_set = rig.car->find_descendant("wheels_3_FR");
    // Both pointers are dereferenced in the loop below, so a missing mesh has to end the test
    // here.
    ASSERT_NE(front_right, nullptr);
    ASSERT_NE(hidden_set, nullptr);
    rig.drive({1.0f, 0.5f, false, false});
    rig.run(1.0);
    const CarWheel& wheel = *rig.controller->wheel(0);
    EXPECT_GT(wheel.steer_angle(), 0.05f);
    EXPECT_NE(wheel.spin_angle(), 0.0f);
    // The mesh sits where the wheel hangs and turns as it does, in every rim set.
    const Transform& car = rig.car->transform();
    for (GameObject* mesh : {front_right, hidden_set}) {
        // Working in the car's own space removes the car's movement and heading, leaving only
        // where the wheel sits on the body.
        const glm::vec3 local = car.inverse_transform_point(mesh->transform().position());
        const glm::vec3 top = car.inverse_transform_point(wheel.transform().position());
        EXPECT_NEAR(local.x, top.x, 1e-3f);
        // The wheel's transform marks the top of the suspension, and the mesh hangs below it by
        // the current suspension length.
        EXPECT_NEAR(local.y, top.y - wheel.suspension_length(), 1e-3f);
        const glm::quat rel = glm::inverse(car.rotation()) * mesh->transform().rotation();
        // The order matters: the spin about x is applied first and the steer about y second, so
        // the wheel rolls about its own axle after that axle has been turned.
        const glm::quat want = glm::angleAxis(wheel.steer_angle(), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(wheel.spin_angle(), glm::vec3(1, 0, 0));
        // A quaternion and its negative are the same rotation, hence the absolute value. 0.9999
        // allows an error of about 1.6 degrees.
        EXPECT_GT(std::abs(glm::dot(rel, want)), 0.9999f);
    }
}


// Full lock held for 1.5 s at 79 km/h, then let go: the car turns hard but
// stays a car going where it points, and is ready to drive on.
TEST(VehicleHandling, FullSteeringAtSpeedStaysOnItsWheelsAndPointsWhereItGoes) {
    for (float steer : {1.0f, -1.0f}) {
        vehicle_testing::CarRig rig;
        rig.h.step(30);
        rig.controller->engine_power = 108.0f;
        rig.drive({1.0f, 0.0f, false, false});
        for (int i = 0; i < 60 * 20 && rig.controller->speed() < 79.0f; ++i) rig.h.step();
        // Fails here if the loop above ran out its 20 s, since the bounds below only make sense
        // for a turn begun at this speed.
        ASSERT_GE(rig.controller->speed(), 78.5f);
        const glm::vec3 f0 = rig.car->transform().forward();
        rig.drive({1.0f, steer, false, false});
        float worst_drift = 0.0f, lowest_up = 1.0f;
        for (int i = 0; i < 90; ++i) {
            rig.h.step();
            const glm::vec3 v = rig.controller->body()->velocity();
            const glm::vec3 fwd = rig.car->transform().forward();
            const float flat_speed = glm::length(glm::vec2(v.x, v.z));
            // At a crawl the direction of travel means little, and a zero vector cannot be
            // normalised, so slow moments are left out of the drift.
            if (flat_speed > 3.0f)
                worst_drift = std::max(worst_drift, glm::degrees(std::acos(std::clamp(
                                                        glm::dot(glm::normalize(glm::vec2(v.x, v.z)),
                                                                 glm::normalize(glm::vec2(fwd.x, fwd.z))),
                                                        -1.0f, 1.0f))));
            lowest_up = std::min(lowest_up, rig.car->transform().up().y);
        }
        const glm::vec3 f1 = rig.car->transform().forward();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
        // so it is clamped. The angle has no sign, which lets one pair of bounds serve both
        // steering directions.
        const float turned = glm::degrees(std::acos(std::clamp(glm::dot(f0, f1), -1.0f, 1.0f)));
        EXPECT_LT(worst_drift, 10.0f) << "slid sideways, steering " << steer;
        EXPECT_GT(turned, 25.0f) << "still turns, steering " << steer;
        // A sweeping bend, not a turn into the kerb: about 1.2 g at most.
        EXPECT_LT(turned, 60.0f) << "too sharp at speed, steering " << steer;
        // 0.9 corresponds to a lean of about 26 degrees.
        EXPECT_GT(lowest_up, 0.9f) << "stays on its wheels, steering " << steer;
        EXPECT_GT(rig.controller->speed(), 40.0f) << "keeps going, steering " << steer;
    }
}

// One approach to the wall, and whether it should count as a crash.
struct Knock {
    // Used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    float speed_kmh;  // going into the wall
    bool crash;
};

class VehicleKnock : public ::testing::TestWithParam<Knock> {};

TEST_P(VehicleKnock, AHardHitShakesSoundsSparksAndBouncesANudgeDoesNot) {
    const Knock k = GetParam();
    const float wall_z = -1900.0f + 150.0f;
    vehicle_testing::CarRig rig({0.0f, 0.0f, -1900.0f}, 0.0f, [&](Scene& s) {
        vehicle_testing::add_static_box(s, "wall", {0.0f, 1.5f, wall_z + 0.5f}, {20.0f, 3.0f, 1.0f});
    });
    Scene& s = rig.h.scene();
    GameObject& cam = make_car_follow_camera(s, *rig.car);
    cam.set_active(true);
    auto* follow = cam.get_component<CarFollowCamera>();
    rig.controller->crash_sound = &rig.car->add_component<AudioSource>();
    // One second of mono sound, long enough to be still playing when the sources are counted just
    // after the hit.
    rig.controller->crash_clip = AudioClip::from_float("crash", 44100, 1, std::vector<float>(44100, 0.1f));
    GameObject& sparks = s.create_object("sparks");
    // Stopped before the run, so that particles counted later come from the crash.
    sparks.add_component<ParticleSystem>().stop(true);
    rig.controller->crash_sparks = &sparks;
    rig.h.step(30);
    rig.controller->engine_power = 185.0f;
    rig.controller->max_speed = 210.0f;
    // Up to speed, then coasting into the wall.
    rig.drive({1.0f, 0.0f, false, false});
    // One counter bounds both loops: about 30 s of steps to get up to speed, and about 60 s in
    // total.
    int guard = 0;
    while (rig.controller->speed() < k.speed_kmh && ++guard < 60 * 30) rig.h.step();
    rig.drive({0.0f, 0.0f, false, false});
    while (rig.controller->crash_count() == 0 && rig.position().z + 2.3f < wall_z && ++guard < 60 * 60) rig.h.step();
    rig.h.step(2);
    EXPECT_EQ(rig.controller->crash_count() > 0, k.crash);
    if (!k.crash) {
        EXPECT_EQ(follow->shake_left(), 0.0f);
        EXPECT_EQ(sparks.get_component<ParticleSystem>()->particle_count(), 0u);
        return;
    }
    // Crash speed is in m/s, hence the division by 3.6. For 40 km/h, or 11.1 m/s, the recorded
    // value must exceed about 6.7.
    EXPECT_GT(rig.controller->last_crash_speed(), k.speed_kmh / 3.6f * 0.6f);
    EXPECT_GT(follow->shake_left(), 0.0f) << "the camera shakes";
    // Exactly one, so a single hit must not stack several copies of the sound.
    EXPECT_EQ(rig.controller->crash_sound->one_shots_playing(), 1) << "the crash is heard";
    EXPECT_GT(sparks.get_component<ParticleSystem>()->particle_count(), 10u) << "sparks fly";
    EXPECT_GT(glm::distance(sparks.transform().position(), glm::vec3(0.0f, 0.6f, wall_z)), 0.0f);
    // The test never places the sparks object itself, so finding it within a metre of the wall's
    // face shows that the crash moved it there.
    EXPECT_LT(std::abs(sparks.transform().position().z - wall_z), 1.0f) << "at the nose that hit";
    // It comes back off the wall.
    const float at_hit = rig.position().z;
    // The throttle is already off, so the 0.3 m gained in this third of a second comes from the
    // rebound and not from the engine.
    rig.h.step(20);
    EXPECT_LT(rig.position().z, at_hit - 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, VehicleKnock,
                         ::testing::Values(Knock{"a_nudge", 6.0f, false}, Knock{"town_speed", 40.0f, true},
                                           Knock{"seventy", 70.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleHandling, ReverseTopsOutNearTwentyWhateverTheEngine) {
    for (float power : {60.0f, 185.0f}) {
        vehicle_testing::CarRig rig;
        rig.h.step(30);
        rig.controller->engine_power = power;
        rig.controller->max_speed = 210.0f;
        // Boost is held as well, so neither it nor the larger engine may raise the top speed in
        // reverse.
        rig.drive({-1.0f, 0.0f, false, true});
        const float after_two = rig.run(2.0);
        // The pedal is still down, so the second run carries on from the first, and `top` is the
        // peak over all eight seconds.
        const float top = std::max(after_two, rig.run(6.0));
        EXPECT_LT(after_two, 21.0f) << power;
        EXPECT_LT(top, 21.5f) << power;
        EXPECT_GT(top, 17.0f) << power;
        // run() and speed() say nothing about direction; the negative sign here shows that the car
        // really went backwards.
        EXPECT_LT(rig.controller->forward_speed(), -17.0f) << "backwards, at power " << power;
    }
}

}  // namespace
}  // namespace talmesa
