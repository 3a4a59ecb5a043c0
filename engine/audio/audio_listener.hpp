#pragma once
// Where the game is heard from: put one on every camera that can be shown.
// With several, the first one that is enabled on a shown object is the ear;
// one sharing its object with a Camera counts only while that Camera is enabled.
#include "engine/core/component.hpp"

namespace talmesa {

class AudioListener : public Component {
public:
    void awake() override;
};

}  // namespace talmesa
