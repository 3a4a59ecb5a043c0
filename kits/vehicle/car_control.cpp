/*
 * Turns either touch controls or keys plus gamepad into one CarInput and hands it to the car at
 * each fixed update. The hub's mode picks a single source per read, so the two never mix. The car
 * handle has to be filled in awake before enabling can mark the driver present.
 */
#include "kits/vehicle/car_control.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"

namespace talmesa {

void CarControl::awake() { car_ = game_object().get_component<CarController>(); }

void CarControl::on_enable() {
    // A hub already assigned is kept; an empty one is looked up again at each enable.
    if (!hub) hub = HubRef::find(scene());
    if (CarController* car = car_.get()) car->set_driver_present(true);
}

void CarControl::on_disable() {
    if (CarController* car = car_.get()) {
        // The controller holds its last input, so a pedal still down here would otherwise be
        // waiting when the driver returns.
        car->set_input({});
        car->set_driver_present(false);
    }
}

CarInput CarControl::read_touch(const VehicleControlHub& h) const {
    CarInput in;
    const float forward = h.accel_forward();
    // With both pedals down the forward one wins, unlike the keys, where W and S cancel to 0.
    in.throttle = forward != 0.0f ? forward : -h.accel_back();
    in.steer = h.steer_amount();
    in.hand_brake = h.hand_brake();
    in.boost = h.shift();
    return in;
}

CarInput CarControl::read_keys() const {
    const Input& keys = input();
    CarInput in;
    float throttle = 0.0f, steer = 0.0f;
    if (keys.key(Key::w) || keys.key(Key::up)) throttle += 1.0f;
    if (keys.key(Key::s) || keys.key(Key::down)) throttle -= 1.0f;
    if (keys.key(Key::d) || keys.key(Key::right)) steer += 1.0f;
    if (keys.key(Key::a) || keys.key(Key::left)) steer -= 1.0f;
    in.hand_brake = keys.key(Key::space);
    in.boost = keys.key(Key::left_shift);
    if (keys.gamepad_connected()) {
        throttle += keys.pad_axis(PadAxis::right_trigger) - keys.pad_axis(PadAxis::left_trigger);
        const float x = keys.pad_axis(PadAxis::left_x);
        // Rescaled so steering starts from 0 at the zone's edge without a jump: with 0.15, a stick
        // at 0.575 gives 0.5 and 1 gives 1.
        if (std::abs(x) > stick_dead_zone)
            steer += (x - std::copysign(stick_dead_zone, x)) / (1.0f - stick_dead_zone);
        in.hand_brake = in.hand_brake || keys.pad_button(PadButton::a);
    }
    // Keys and pad add up, so W with a full right trigger makes 2 and is cut to 1.
    in.throttle = std::clamp(throttle, -1.0f, 1.0f);
    in.steer = std::clamp(steer, -1.0f, 1.0f);
    return in;
}

CarInput CarControl::read_controls() const {
    const VehicleControlHub* h = hub.get();
    // Without a hub the keys and gamepad still drive.
    if (h && h->control_mode() == VehicleControlHub::kTouch) return read_touch(*h);
    return read_keys();
}

void CarControl::fixed_update() {
    if (CarController* car = car_.get()) car->set_input(read_controls());
}

}  // namespace talmesa
