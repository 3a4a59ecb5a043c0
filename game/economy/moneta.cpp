/*
 * Rolls what one pickup holds, shows the matching model and light, and pays the find into the
 * static counters of Garage_controller, which the garage screens read too. start() sets at most
 * one of two flags, and the trigger handler pays by those flags alone, never by the stored roll.
 * The new total is written to the store in the same call, before the sound, the popup and the
 * removal of the object.
 */
#include "game/economy/PickupPopup.hpp"
#include "game/economy/moneta.hpp"
#include "game/shared/counters.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/names.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& object, bool shown) {
    if (object) object->set_active(shown);
}
}  // namespace

// Depends on the roll alone. At the edges, 20 is still nothing, 21 and 96 are money, and 97 is the
// first gold part.
moneta::Kind moneta::kind_for_roll(int roll) {
    if (roll <= 20) return Kind::nothing;
    if (roll >= 97) return Kind::gold_part;
    return Kind::money;
}

void moneta::start() {
    // Everything is hidden first, whatever the scene left switched on, so that only the chosen
    // model and its light show afterwards.
    show(goldpartmodel, false);
    show(moneymodel, false);
    show(moneyLight, false);
    show(goldpartLight, false);

    const int roll = random().range(roll_min, roll_max_exclusive);
    random_chance = static_cast<float>(roll);
    switch (kind_for_roll(roll)) {
        case Kind::nothing:
            game_object().destroy();
            break;
        case Kind::gold_part:
            show(goldpartmodel, true);
            show(goldpartLight, true);
            crystal_change = true;
            break;
        case Kind::money:
            show(moneymodel, true);
            show(moneyLight, true);
            money_change = true;
            break;
    }
}

void moneta::update() {
    rotate_y += static_cast<float>(clock().delta_time()) * spin_degrees_per_second;
    transform().set_rotation(glm::angleAxis(glm::radians(rotate_y), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void moneta::on_trigger_enter(GameObject& other) {
    if (!other.compare_tag(names::tag_player) && !other.compare_tag(names::tag_vehicle)) return;
    // Traffic carries the car tag too, but a coin is the player's money: a
    // passing taxi leaves it where it stands.
    if (other.get_component<TrafficCar>()) return;
    // Taken already this frame (a second body in the same step), or rolled
    // nothing and about to go: it pays once, or not at all.
    if (game_object().destroy_pending()) return;

    int paid = 0;
    if (money_change) {
        // The upper bound is excluded, so money pays 20 to 59.
        paid = random().range(money_min, money_max_exclusive);
        Garage_controller::moneys = add_to_counter(Garage_controller::moneys, paid);
        write(prefs(), keys::moneys_save, Garage_controller::moneys);
    }
    if (crystal_change) {
        Garage_controller::gold_parts = add_to_counter(Garage_controller::gold_parts, 1);
        write(prefs(), keys::goldparts_save, Garage_controller::gold_parts);
    }
    // A gold part without a ring of its own falls back to the common one.
    const Template& ring =
        crystal_change && goldpart_ring_sound_destroy.build ? goldpart_ring_sound_destroy : ring_sound_destroy;
    if (ring.build) scene().instantiate(ring, transform().position(), transform().rotation());
    if (pickup_popup.build && (money_change || crystal_change)) {
        GameObject& popup = scene().instantiate(pickup_popup, transform().position());
        if (auto* p = popup.get_component<PickupPopup>()) p->show_amount(crystal_change ? 1 : paid, crystal_change);
    }
    // Removal comes last because the sound and the popup are placed from this object's transform.
    game_object().destroy();
}

}  // namespace talmesa
