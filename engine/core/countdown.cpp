/*
 * Keeps a timer exact in nanoseconds beside a float field that others may set: each tick first
 * lets take() adopt an outside change, then moves ns_ by the frame and writes the field back.
 */
#include "engine/core/countdown.hpp"

#include <charconv>
#include <cmath>

namespace talmesa {

Nanos Countdown::exact_nanos(float seconds) {
    if (!std::isfinite(seconds)) return 0;
    // The shortest decimal that reads back as this float is what was written.
    char text[32];
    // Converted straight, 0.3f is 300 000 012 ns, and 18 frames of 16 666 667 ns give only 300 000
    // 006, so the timer would end a frame late.
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    double value = static_cast<double>(seconds);
    std::from_chars(text, written.ptr, value);
    return to_nanos(value);
}

void Countdown::take(float field) {
    if (field != written_) ns_ = exact_nanos(field);
}

bool Countdown::tick(float& seconds_left, Nanos frame) {
    take(seconds_left);
    bool ended = false;
    // A timer already at 0 skips this, so its end is reported once.
    if (ns_ > 0) {
        ns_ -= frame;
        if (ns_ <= 0) ended = true;
    }
    if (ns_ < 0) ns_ = 0;
    seconds_left = static_cast<float>(to_seconds(ns_));
    written_ = seconds_left;
    return ended;
}

bool Countdown::tick_past(float& seconds_left, Nanos frame) {
    take(seconds_left);
    if (ns_ <= 0) return false;
    ns_ -= frame;
    seconds_left = static_cast<float>(to_seconds(ns_));
    written_ = seconds_left;
    return ns_ <= 0;
}

bool Countdown::tick_up(float& seconds_run, float length, Nanos frame) {
    take(seconds_run);
    ns_ += frame;
    seconds_run = static_cast<float>(to_seconds(ns_));
    written_ = seconds_run;
    return ns_ >= exact_nanos(length);
}

}  // namespace talmesa
