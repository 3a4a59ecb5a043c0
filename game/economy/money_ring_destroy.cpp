/*
 * Starts the clip, if its object has a sound source, and sets the timer that removes the object
 * with or without sound.
 */
#include "game/economy/money_ring_destroy.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"

namespace talmesa {

void money_ring_destroy::start() {
    if (AudioSource* source = game_object().get_component<AudioSource>()) {
        source->set_clip(money_ring);
        source->play();
    }
    invoke(&money_ring_destroy::Destroystart, lifetime_seconds);
}

void money_ring_destroy::Destroystart() { game_object().destroy(); }

}  // namespace talmesa
