/*
 * Queues one delayed call at start, which destroys the owning object when it fires.
 */
#include "game/world/DestroyTimeObject.hpp"

#include "engine/core/game_object.hpp"

namespace talmesa {

void DestroyTimeObject::start() { invoke(&DestroyTimeObject::Destroystart, destroy_time); }

void DestroyTimeObject::Destroystart() { game_object().destroy(); }

}  // namespace talmesa
