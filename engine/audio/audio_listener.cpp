/*
 * Registers each listener with its scene's AudioScene when it awakes.
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_scene.hpp"
#include "engine/core/game_object.hpp"

namespace talmesa {

void AudioListener::awake() { scene().system<AudioScene>().add(*this); }

}  // namespace talmesa
