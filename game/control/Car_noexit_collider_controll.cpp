#include "game/control/Car_noexit_collider_controll.hpp"

#include "engine/core/game_object.hpp"
#include "game/control/GameControl.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/names.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/driving_display.hpp"

namespace talmesa {

GameObject* Car_noexit_collider_controll::drivable_car(GameObject& other, bool* driven) {
    // The touching part may be a piece of the car's body: its car is the tagged object above it.
    GameObject* car = &other;
    while (car && !car->compare_tag(names::tag_vehicle)) car = car->parent();
    if (!car) return nullptr;
    // Only the player's car carries the volume; traffic has none.
    if (!car->find_descendant(car_names::door_no_ext_collision)) return nullptr;
    *driven = GameControl::driving;
    return car;
}

void Car_noexit_collider_controll::start() {
    // Every zone starts before the first physics step of its scene.
    inside_ = 0;
    holds_ = false;
    hinted_ = false;
    outcat_possible = true;
}

void Car_noexit_collider_controll::hold(const GameObject& car) {
    if (!holds_) {
        holds_ = true;
        ++inside_;
    }
    outcat_possible = false;
    // Slow enough that the way out would be offered anywhere else: say why it is not.
    const CarController* controller = car.get_component<CarController>();
    if (!hinted_ && controller && controller->speed() < DrivingDisplay::kGetOutBelowKmh) {
        hinted_ = true;
        UIGame_promt::prompt_nomber = UIGame_promt::kNoExit;
        UIGame_promt::prompt_active = true;
        UIGame_promt::prompt_stopactive = true;
    }
}

void Car_noexit_collider_controll::release() {
    if (!holds_) return;
    holds_ = false;
    if (inside_ > 0) --inside_;
    outcat_possible = inside_ == 0;
    if (inside_ == 0 && hinted_) {
        hinted_ = false;
        // Out of the zones the hint no longer holds: drop it, unless another has taken its place.
        if (UIGame_promt::prompt_nomber == UIGame_promt::kNoExit) UIGame_promt::prompt_stopactive = true;
    }
}

void Car_noexit_collider_controll::on_trigger_enter(GameObject& other) { on_trigger_stay(other); }

// Every step the car is in here: getting in lets the hub say "allowed", and
// this says otherwise; getting out (the car parked in here) lets it go.
void Car_noexit_collider_controll::on_trigger_stay(GameObject& other) {
    bool driven = false;
    GameObject* car = drivable_car(other, &driven);
    if (!car) return;
    if (driven)
        hold(*car);
    else
        release();
}

void Car_noexit_collider_controll::on_trigger_exit(GameObject& other) {
    bool driven = false;
    if (drivable_car(other, &driven)) release();
}

void Car_noexit_collider_controll::on_disable() { release(); }

}  // namespace talmesa
