#pragma once
// Zones where the player may not leave the car.
#include "engine/core/component.hpp"

namespace talmesa {

class Car_noexit_collider_controll : public Component {
public:
    // Leaving the car is allowed where the car stands now.
    static inline bool outcat_possible = false;
};

}  // namespace talmesa
