#pragma once
// Removes its object a fixed time after its first frame (smoke, sounds, debris).
#include "engine/core/component.hpp"

namespace talmesa {

class DestroyTimeObject : public Component {
public:
    float destroy_time = 10.0f;

    void start() override;
    void Destroystart();
};

}  // namespace talmesa
