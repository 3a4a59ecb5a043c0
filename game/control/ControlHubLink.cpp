/*
 * Gives callers one place to read and change the driving controls. Pedals, steering, brake, shift,
 * driving and jump are static state of GameControl, readable without a hub; the rest of the hub's
 * state needs the component on this same object, looked up afresh on each call.
 */
#include "game/control/ControlHubLink.hpp"

#include "engine/core/game_object.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/control/GameControl.hpp"

namespace talmesa {

GameControl* ControlHubLink::hub() const { return game_object().get_component<GameControl>(); }

// Without a hub the mode falls back to keyboard.
int ControlHubLink::control_mode() const {
    const GameControl* h = hub();
    return h ? h->controlMode : kKeyboard;
}
float ControlHubLink::accel_forward() const { return GameControl::accelFwd; }
float ControlHubLink::accel_back() const { return GameControl::accelBack; }
float ControlHubLink::steer_amount() const { return GameControl::steerAmount; }
bool ControlHubLink::hand_brake() const { return GameControl::brake; }
bool ControlHubLink::shift() const { return GameControl::shift; }
bool ControlHubLink::driving() const { return GameControl::driving; }

// With no hub the request is dropped, so driving() keeps its old value.
void ControlHubLink::set_driving(bool on) {
    // Through the hub's own operations, so the lock and its side effects apply.
    if (GameControl* h = hub()) {
        if (on)
            h->GetInVehicle();
        else
            h->GetOutVehicle();
    }
}

bool ControlHubLink::outcat_possible() const { return Car_noexit_collider_controll::outcat_possible; }

bool ControlHubLink::open_element() const {
    const GameControl* h = hub();
    return h && h->open_element;
}

void ControlHubLink::set_trigger_number(int n) {
    if (GameControl* h = hub()) h->opencar_trigger_control = n;
}

GameObject* ControlHubLink::get_in_button() const {
    const GameControl* h = hub();
    return h ? h->getInVehicle.get() : nullptr;
}

// Reading consumes the jump: the first caller gets true and clears the shared flag, later ones
// false until it is set again.
bool ControlHubLink::take_jump() {
    if (!GameControl::jump) return false;
    GameControl::jump = false;
    return true;
}

}  // namespace talmesa
