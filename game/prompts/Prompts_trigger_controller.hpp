#pragma once
// An invisible volume that raises one of the first hints when the player
// walks into it: 1 the start of the game, 2 the first time at the car. Each
// is shown once per game; a volume whose hint was shown removes itself.
#include <cstdint>

#include "engine/core/component.hpp"

namespace talmesa {

class Prompts_trigger_controller : public Component {
public:
    static constexpr std::int32_t kStartGame = 1;
    static constexpr std::int32_t kNearCar = 2;

    // Which trigger this is.
    std::int32_t prompt_nomber = kStartGame;

    void start() override;
    void on_trigger_stay(GameObject& other) override;
};

}  // namespace talmesa
