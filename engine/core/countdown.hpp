#pragma once
// Timers that count frame time, in whole nanoseconds.
//
// The game's classes keep their timers as public float seconds ("seconds
// left of the lock"), set from anywhere. Taking 1/60 s off a float each frame
// drifts by rounding, so a 3-second lock could open a frame after game time
// has reached its end. A Countdown sits beside such a field: it keeps the
// exact time in nanoseconds, writes the float back every frame, and notices
// when someone else has set the float (restarting from the value written,
// read as the decimal it was written as: 0.3f counts 300 000 000 ns).
#include "engine/core/clock.hpp"

namespace talmesa {

// "Long ago" for a time since something happened, counted up in nanoseconds:
// further than any window checks, and far from overflowing as frames add on.
inline constexpr Nanos kLongAgoNanos = INT64_MAX / 2;

class Countdown {
public:
    // Takes one frame off `seconds_left`, never below 0. True on the frame it
    // reaches 0, the one in which the frames' nanoseconds add up to the length.
    bool tick(float& seconds_left, Nanos frame);
    // As tick, for a pause read as over at 0 or below: the frame that ends it
    // leaves the field below 0 by what it overshot, and there it stays until
    // it is set again.
    bool tick_past(float& seconds_left, Nanos frame);
    // A timer counting up to `length`: `seconds_run` grows by the frame; true
    // from the frame in which it reaches `length` (the field is then `length`
    // or more, as it really ran).
    bool tick_up(float& seconds_run, float length, Nanos frame);

    // The timer's exact value, as of the last tick.
    Nanos nanos() const { return ns_; }

    // A float of seconds as the nanoseconds it was written as: 0.1f is a
    // little over 0.1 as a binary fraction, and that must not make a
    // 0.1-second timer last a frame longer.
    static Nanos exact_nanos(float seconds);

private:
    void take(float field);

    Nanos ns_ = 0;
    float written_ = 0.0f;  // what this timer last wrote into the field
};

}  // namespace talmesa
