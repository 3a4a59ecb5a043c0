#pragma once
// The player's hands on the car: each physics step while it is enabled (the
// player is in the car) it reads the controls and hands them to the
// CarController on the same object.
//
// Touch mode (the hub's control_mode() == 2): the hub's pedals, steering,
// hand brake and shift. Throttle is accel_forward when it is not 0,
// otherwise accel_back as the back pedal.
// Keyboard mode: W / up and S / down, A / left and D / right, Space for the
// hand brake, Left Shift for the boost; a gamepad adds its right and left
// triggers, left stick and A button.
// The steering follows the wanted amount by at most 0.07 a step whatever the
// mode (CarController does that).
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/control_hub.hpp"

namespace talmesa {

class CarControl : public Component {
public:
    // Found in the scene when not given.
    HubRef hub;
    // Stick movement smaller than this reads as centred.
    float stick_dead_zone = 0.15f;

    // What this step's controls ask for (also used by tests and the bench).
    CarInput read_controls() const;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;

private:
    CarInput read_touch(const VehicleControlHub& h) const;
    CarInput read_keys() const;

    Handle<CarController> car_;
};

}  // namespace talmesa
