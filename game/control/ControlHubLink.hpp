#pragma once
// What the vehicle kit reads of the control hub. It sits beside GameControl
// on the same object and answers from its values, so the kit needs nothing of
// the game but this interface.
#include "engine/core/component.hpp"
#include "kits/character/jump_request.hpp"
#include "kits/vehicle/control_hub.hpp"

namespace talmesa {

class GameControl;

class ControlHubLink : public Component, public VehicleControlHub, public JumpRequests {
public:
    int control_mode() const override;
    float accel_forward() const override;
    float accel_back() const override;
    float steer_amount() const override;
    bool hand_brake() const override;
    bool shift() const override;
    bool driving() const override;
    void set_driving(bool on) override;
    bool outcat_possible() const override;
    bool open_element() const override;
    void set_trigger_number(int n) override;
    GameObject* get_in_button() const override;
    // The character kit takes the hub's jump request, and so clears it.
    bool take_jump() override;

private:
    GameControl* hub() const;
};

}  // namespace talmesa
