#pragma once
// The short ring left where a coin was taken: plays its clip on the sound
// source of its own object and removes the object a second later.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace talmesa {

class money_ring_destroy : public Component {
public:
    static constexpr double lifetime_seconds = 1.0;

    ClipPtr money_ring;

    void start() override;
    void Destroystart();
};

}  // namespace talmesa
