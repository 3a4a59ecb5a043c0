#pragma once
// Where the game is heard from: put it on the active camera. With several,
// the first one that is enabled on a shown object is the ear.
#include "engine/core/component.hpp"

namespace talmesa {

class AudioListener : public Component {
public:
    void awake() override;
};

}  // namespace talmesa
