/*
 * Spins and bobs the model of a part drop and hands the find to the garage controller on touch.
 * The table ties each identifier to a saved flag and a live lock in the tuning;
 * Garage_controller::GiveDropToMe looks the part up there, lifts the lock and stores the flag.
 */
#include "game/garage/Drop_object.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/shared/names.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

// The identifiers have to stay 1 to 5, because GiveDropToMe uses the identifier minus one as an
// index into its five pictures.
const std::array<DropPart, 5> kDropParts{{
    {1, keys::unlock_wheel3_save, &Upgrade_tuning::unlock_wheel3, "Drop_wheel03"},
    {2, keys::unlock_wheel4_save, &Upgrade_tuning::unlock_wheel4, "Drop_wheel04"},
    {3, keys::unlock_wheel5_save, &Upgrade_tuning::unlock_wheel5, "Drop_wheel05"},
    {4, keys::unlock_spoiler2_save, &Upgrade_tuning::unlock_spoiler2, "Drop_spoiler02"},
    {5, keys::unlock_spoiler3_save, &Upgrade_tuning::unlock_spoiler3, "Drop_spoiler03"},
}};

const DropPart* find_drop_part(int idetificator) {
    for (const DropPart& part : kDropParts)
        if (part.idetificator == idetificator) return &part;
    return nullptr;
}

void Drop_object::start() {
    GarageControllerScene = scene().find(names::garage_controller);
    // The built height is read once and kept as the middle of the bob, so the lift never adds up
    // from frame to frame.
    if (model) model_height_ = model->transform().local_position().y;
}

void Drop_object::update() {
    if (!model) return;
    const float dt = static_cast<float>(clock().delta_time());
    // Wrapped at a full turn, so the angle stays small and keeps its precision however long the
    // drop waits.
    turned_ = std::fmod(turned_ + dt * spin_degrees_per_second, 360.0f);
    bob_time_ = std::fmod(bob_time_ + dt, bob_seconds);
    // Half a second into the two-second cycle the sine is 1 and the model is 0.15 up; at 1.5
    // seconds it is 0.15 down.
    const float lift = bob_height * std::sin(glm::two_pi<float>() * bob_time_ / bob_seconds);
    Transform& t = model->transform();
    t.set_local_position({0.0f, model_height_ + lift, 0.0f});
    t.set_local_rotation(glm::angleAxis(glm::radians(turned_), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void Drop_object::on_trigger_enter(GameObject& other) {
    if (!other.compare_tag(names::tag_player) && !other.compare_tag(names::tag_vehicle)) return;
    // Traffic carries the car tag too, but a part is the player's find: a
    // passing taxi must not unlock it behind their back.
    if (other.get_component<TrafficCar>()) return;
    // The character and the car can both touch it in one step: it gives once.
    if (game_object().destroy_pending()) return;
    if (GarageControllerScene) {
        if (Garage_controller* g = GarageControllerScene->get_component<Garage_controller>()) g->GiveDropToMe(idetificator);
    }
    if (ring_sound_destroy.build) scene().instantiate(ring_sound_destroy, transform().position(), transform().rotation());
    game_object().destroy();
}

}  // namespace talmesa
