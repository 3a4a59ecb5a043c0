#pragma once
// Shared fixtures for the vehicle kit's tests: flat ground, boxes, a fake
// control hub, and a rig with the player's car on the ground.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/cars/player_car.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/control_hub.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::vehicle_testing {

// Flat static ground with its top at y = 0, from z0 to z1 and 100 m wide,
// made of 100 m boxes (Bullet's ray test gets coarse on much bigger boxes).
void add_ground(Scene& scene, float z0, float z1);
GameObject& add_static_box(Scene& scene, const std::string& name, glm::vec3 centre, glm::vec3 size);

// The game's control hub as the kit sees it, with every value settable.
class FakeHub : public Component, public VehicleControlHub {
public:
    int mode = kKeyboard;
    float forward = 0.0f, back = 0.0f, steer = 0.0f;
    bool hand = false, boost = false;
    bool is_driving = false;
    bool outcat = true;
    bool opening = false;
    int trigger_number = 0;
    std::vector<bool> driving_requests;  // every set_driving call
    Handle<GameObject> button;

    int control_mode() const override { return mode; }
    float accel_forward() const override { return forward; }
    float accel_back() const override { return back; }
    float steer_amount() const override { return steer; }
    bool hand_brake() const override { return hand; }
    bool shift() const override { return boost; }
    bool driving() const override { return is_driving; }
    void set_driving(bool on) override {
        driving_requests.push_back(on);
        is_driving = on;
    }
    bool outcat_possible() const override { return outcat; }
    bool open_element() const override { return opening; }
    void set_trigger_number(int n) override { trigger_number = n; }
    GameObject* get_in_button() const override { return button.get(); }
};

// The player's car on a long flat road, facing +z unless told otherwise.
struct CarRig {
    GameObject* car = nullptr;
    CarController* controller = nullptr;
    testing::Harness h;

    explicit CarRig(glm::vec3 start = {0.0f, 0.0f, -1900.0f}, float heading = 0.0f,
                    const std::function<void(Scene&)>& extra = {});

    // Puts someone at the wheel with these controls.
    void drive(const CarInput& input);
    glm::vec3 position() const;
    // Steps one frame at a time for `seconds`, returning the highest speed seen.
    float run(double seconds);
};

}  // namespace talmesa::vehicle_testing
