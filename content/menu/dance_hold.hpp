#pragma once
// The menu figures dance a whole dance when told. The menu pulses a dance
// parameter for a tenth of a second, as it would start a dance clip; the
// figures' own animation dances only while the parameter is on, so this
// keeps a pulsed dance on for the dance's length.
//
// It must come before the figure's Animator (on the holder, added before the
// figure is built), so that it runs first in late_update.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Animator;

class DanceHold : public Component {
public:
    static constexpr float kDanceSeconds = 2.6f;

    Handle<Animator> animator;

    void late_update() override;

    // Which dance plays now (1..3), 0 for none.
    int dancing() const { return playing_; }

private:
    std::array<bool, 3> was_on_{};
    int playing_ = 0;
    float left_ = 0.0f;
    Countdown left_clock_;
};

}  // namespace talmesa
