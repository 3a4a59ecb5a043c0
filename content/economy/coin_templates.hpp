#pragma once
// The coin as a template: the moneta root with its trigger, the two looks and
// their glows, and the pickup rings it leaves behind. Spawn points copy it.
#include <memory>
#include <string_view>

#include "content/economy/coin_models.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

// Big enough to catch a person walking past the coin, or a car's body.
inline constexpr float coin_trigger_radius = 1.0f;

// An object with an AudioSource and money_ring_destroy playing `clip`.
Template make_ring_sound_template(ClipPtr clip);
// The coin; the rings use the game's coin and gold-part sounds.
Template make_coin_template(std::shared_ptr<const CoinModels> models);

}  // namespace talmesa
