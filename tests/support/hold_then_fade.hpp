#pragma once
// A screen that holds for a while and then fades at a steady rate, stepped
// frame by frame: the fade must begin on the frame in which whole-nanosecond
// game time reaches the hold's end, and end on the frame that reaches the
// fade's, whatever the frame's length.
#include <gtest/gtest.h>

#include "engine/core/clock.hpp"

namespace talmesa {

// `step` advances one frame of `frame` ns; `fading` is true once the fade has
// begun, `over` once it has ended. The fade runs at `rate_tenths` / 10 a
// second from the frame that ends the hold.
template <class Step, class Fading, class Over>
void expect_hold_then_fade(Nanos frame, Nanos hold, Nanos rate_tenths, Step step, Fading fading, Over over) {
    // The first frame that ends the hold or later...
    const Nanos held = (hold + frame - 1) / frame;
    // ... fades from then on: the k-th such frame leaves 1 - rate k frame.
    const Nanos fade = (10'000'000'000 + rate_tenths * frame - 1) / (rate_tenths * frame);
    Nanos fading_from = 0, ended_on = 0;
    for (Nanos f = 1; f <= held + fade + 3 && ended_on == 0; ++f) {
        step();
        if (fading_from == 0 && fading()) fading_from = f;
        if (over()) ended_on = f;
    }
    EXPECT_EQ(fading_from, held);
    EXPECT_EQ(ended_on, held + fade - 1);
}

}  // namespace talmesa
