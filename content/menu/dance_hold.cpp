/*
 * Stretches a short pulse on a dance parameter into a dance of kDanceSeconds. Each late_update
 * looks for a parameter that has just come on, makes it the playing dance and switches off the one
 * before, then holds it on until the countdown runs out.
 */
#include "content/menu/dance_hold.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"

namespace talmesa {

namespace {
constexpr const char* kDances[3] = {"dance_1", "dance_2", "dance_3"};
}

void DanceHold::late_update() {
    if (!animator) return;
    for (int i = 0; i < 3; ++i) {
        const bool on = animator->get_bool(kDances[i]);
        if (on && !was_on_[static_cast<std::size_t>(i)] && playing_ != i + 1) {
            // A new dance replaces the one playing.
            if (playing_ != 0) animator->set_bool(kDances[playing_ - 1], false);
            playing_ = i + 1;
            left_ = kDanceSeconds;
        }
    }
    if (playing_ != 0) {
        left_clock_.tick(left_, clock().delta_ns());
        const bool still = left_ > 0.0f;
        animator->set_bool(kDances[playing_ - 1], still);
        if (!still) playing_ = 0;
    }
    // Read after the writes above, so a parameter this class holds on is not taken for a new pulse
    // next frame. Pulsing the dance already playing therefore does not restart it.
    for (int i = 0; i < 3; ++i) was_on_[static_cast<std::size_t>(i)] = animator->get_bool(kDances[i]);
}

}  // namespace talmesa
