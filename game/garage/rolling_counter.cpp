/*
 * Turns a growing value into an eased count: follow advances it by the time passed, and snap ends
 * it at once.
 */
#include "game/garage/rolling_counter.hpp"

#include <cmath>

namespace talmesa {

void RollingCounter::snap(std::int32_t value) { from_ = to_ = shown_ = value; }

std::int32_t RollingCounter::follow(std::int32_t value, Nanos now) {
    // A drop that stays above the shown count does not snap: at 150 on the way to 200, a new value
    // of 180 starts a fresh roll from 150.
    if (value < shown_) {
        snap(value);
        return shown_;
    }
    if (value != to_) {
        from_ = shown_;
        to_ = value;
        started_ = now;
    }
    if (shown_ == to_) return shown_;
    const Nanos gone = now - started_;
    if (gone >= kRollNanos) {
        shown_ = to_;
        return shown_;
    }
    const double t = static_cast<double>(gone) / static_cast<double>(kRollNanos);
    // Half the time gives 1 - 0.25 = 0.75, so a roll from 100 to 200 shows 175 after 0.3 s.
    const double eased = 1.0 - (1.0 - t) * (1.0 - t);
    const double span = static_cast<double>(to_) - static_cast<double>(from_);
    // The eased share is at most 1, so the rounded count never passes the value.
    shown_ = from_ + static_cast<std::int32_t>(std::lround(span * eased));
    return shown_;
}

}  // namespace talmesa
