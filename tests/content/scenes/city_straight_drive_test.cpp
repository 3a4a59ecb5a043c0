// The player's car, parked along a street and driven off with the throttle
// alone, keeps its lane: nothing in the road (kerbs, crossings, a junction's
// surface, a sensor or the wheels' contact) turns it aside.
#include <gtest/gtest.h>

#include <cmath>

#include "content/scenes/scenes.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_wheel.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

struct Parked {
    const char* where;
    float x, z, heading;
};

class ParkedCar : public ::testing::TestWithParam<Parked> {};

float heading_of(const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

float turned(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return std::abs(d);
}

TEST_P(ParkedCar, DrivesOffStraightInItsLane) {
    const Parked& p = GetParam();
    Harness h;
    // The car as a save leaves it; the player a step from its driver's door.
    h.prefs().set_float("maincar_posX", p.x);
    h.prefs().set_float("maincar_posY", 20.65f);
    h.prefs().set_float("maincar_posZ", p.z);
    h.prefs().set_float("maincar_rotY", p.heading);
    h.load_scene(scene_numbers::city);
    GameObject& player = *h.scene().find_with_tag("Player");
    GameObject& car = *h.scene().find_with_tag("Vehicle");
    h.step_seconds(1.0);
    const glm::vec3 handle = car.find_descendant("HandleTrigger")->transform().position();
    player.get_component<CharacterMotor>()->teleport({handle.x, 20.3f, handle.z}, 0.0f);
    h.step_seconds(0.5);
    Input& in = h.engine().input();
    in.set_key(Key::f, true);
    h.step();
    in.set_key(Key::f, false);
    h.step_seconds(1.5);
    ASSERT_TRUE(player.get_component<VehicleEntry>()->seated());

    auto& controller = *car.get_component<CarController>();
    const glm::vec3 start = car.transform().position();
    const float start_heading = heading_of(car.transform());
    const glm::vec3 along{std::sin(glm::radians(p.heading)), 0.0f, std::cos(glm::radians(p.heading))};
    float widest = 0.0f, most_turned = 0.0f, fastest_sideways = 0.0f;
    in.set_key(Key::w, true);
    for (int i = 0; i < 240; ++i) {  // four seconds: through the junction and its crossings
        h.step();
        const glm::vec3 off = car.transform().position() - start;
        const glm::vec3 flat_off{off.x, 0.0f, off.z};
        widest = std::max(widest, glm::length(flat_off - along * glm::dot(flat_off, along)));
        most_turned = std::max(most_turned, turned(start_heading, heading_of(car.transform())));
        const glm::vec3 v = car.get_component<Rigidbody>()->velocity();
        fastest_sideways = std::max(fastest_sideways, std::abs(glm::dot(v, car.transform().right())));
        for (std::size_t w = 0; w < controller.wheel_count(); ++w)
            ASSERT_TRUE(controller.wheel(w)->grounded()) << "wheel " << w << " left the road at frame " << i;
    }
    in.set_key(Key::w, false);
    EXPECT_GT(glm::dot(car.transform().position() - start, along), 20.0f) << "it drove off";
    EXPECT_EQ(controller.crash_count(), 0);
    EXPECT_LT(widest, 0.1f) << "metres off its line";
    EXPECT_LT(most_turned, 0.5f) << "degrees turned";
    EXPECT_LT(fastest_sideways, 0.05f) << "m/s sideways";
}

// Park Street runs east-west through the Market Street junction (x 1070), with
// crossings either side of it; Market Street comes in from the south and ends there.
INSTANTIATE_TEST_SUITE_P(AlongTheStreets, ParkedCar,
                         ::testing::Values(Parked{"at the kerb further back", 992.9f, 1130.6f, 90.0f},
                                           Parked{"east beside the Market Street junction", 1062.0f, 1130.6f, 90.0f},
                                           Parked{"west beside the Market Street junction", 1078.0f, 1134.2f, 270.0f},
                                           Parked{"south out of the Market Street junction", 1068.2f, 1125.0f, 180.0f}),
                         [](const auto& info) { return testing::case_name(info.param.where); });

}  // namespace
}  // namespace talmesa
