#pragma once
// Spins its object about the vertical axis (coins, markers).
#include "engine/core/component.hpp"

namespace talmesa {

class Miss_check_rotate : public Component {
public:
    float spin_speed = 50.0f;  // degrees per second
    float rotate_y = 0.0f;     // accumulated, never wrapped

    void update() override;
};

}  // namespace talmesa
