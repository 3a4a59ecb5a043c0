#pragma once
// The control hub: on-screen input for the kits, and whether the player drives.
#include "engine/core/component.hpp"

namespace talmesa {

class GameControl : public Component {
public:
    // The player is in the car, or has asked to get in.
    static inline bool driving = false;
};

}  // namespace talmesa
