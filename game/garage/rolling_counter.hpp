#pragma once
// What a counter on screen shows while the value under it grows: a short
// count-up to the new amount instead of a jump, so a picked coin is seen
// being added. It eases out over `kRollNanos` of game time from wherever it
// stood, ends exactly on the frame that time is reached, never shows more
// than the value, and starts again from where it is when the value grows
// again mid-count. Spending shows at once: nobody wants to watch money drain.
#include <cstdint>

#include "engine/core/clock.hpp"

namespace talmesa {

class RollingCounter {
public:
    static constexpr Nanos kRollNanos = to_nanos(0.6);

    // Shows `value` at once (the scene's start, a purchase).
    void snap(std::int32_t value);
    // The value as it stands at game time `now`; returns what to show.
    std::int32_t follow(std::int32_t value, Nanos now);

    std::int32_t shown() const { return shown_; }
    bool rolling() const { return shown_ != to_; }

private:
    std::int32_t from_ = 0;
    std::int32_t to_ = 0;
    std::int32_t shown_ = 0;
    Nanos started_ = 0;
};

}  // namespace talmesa
