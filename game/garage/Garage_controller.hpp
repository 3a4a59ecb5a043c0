#pragma once
// The garage controller of the city. The economy's two counters live here,
// one copy for the whole run; the rest of the garage builds on this class.
#include <cstdint>

#include "engine/core/component.hpp"

namespace talmesa {

class Garage_controller : public Component {
public:
    // The player's money and gold parts. Reloaded from the store whenever the
    // city's garage controller is created; every other Part changes them directly.
    static inline std::int32_t moneys = 0;
    static inline std::int32_t gold_parts = 0;

    // 1 selects the Russian texts, 0 the English ones; every label of the city reads it.
    float language_nomber = 0.0f;

    // Settings and levels, as loaded from the store.
    static inline std::int32_t game_quality = 1;
    float sound_volume = 0.7f;
    std::int32_t power_engine_lvl = 0;
    std::int32_t maxspeed_lvl = 0;

    void awake() override;
};

}  // namespace talmesa
