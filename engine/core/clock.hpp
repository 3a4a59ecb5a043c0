#pragma once
// Game time in whole nanoseconds: adding 1/60 s in doubles drifts, and a wait
// must land on the frame it should.
#include <cmath>
#include <cstdint>

namespace talmesa {

using Nanos = std::int64_t;

constexpr Nanos to_nanos(double seconds) { return static_cast<Nanos>(std::llround(seconds * 1e9)); }
constexpr double to_seconds(Nanos ns) { return static_cast<double>(ns) * 1e-9; }

class Clock {
public:
    static constexpr double kDefaultFixedStep = 1.0 / 60.0;

    // Seconds since the engine started, as of the current frame.
    double time() const { return to_seconds(time_ns_); }
    Nanos time_ns() const { return time_ns_; }
    // The current frame's length; inside a fixed step, the fixed step's length.
    float delta_time() const { return static_cast<float>(to_seconds(in_fixed_step_ ? fixed_delta_ns_ : delta_ns_)); }
    Nanos delta_ns() const { return delta_ns_; }
    float fixed_delta_time() const { return static_cast<float>(to_seconds(fixed_delta_ns_)); }
    Nanos fixed_delta_ns() const { return fixed_delta_ns_; }
    std::int64_t frame_count() const { return frame_count_; }
    // Time the run has gone on, paused or not: what scripts and the UI's own
    // timing go by. Equal to time() until the game is first paused.
    Nanos run_time_ns() const { return run_time_ns_; }
    bool in_fixed_step() const { return in_fixed_step_; }

    void set_fixed_delta(double seconds) { fixed_delta_ns_ = to_nanos(seconds); }

    // Called by the engine at the top of each frame; a paused frame's game time stands still.
    void advance(Nanos delta, bool paused = false) {
        delta_ns_ = paused ? 0 : delta;
        time_ns_ += delta_ns_;
        run_time_ns_ += delta;
        ++frame_count_;
    }
    void set_in_fixed_step(bool on) { in_fixed_step_ = on; }

private:
    Nanos time_ns_ = 0;
    Nanos run_time_ns_ = 0;
    Nanos delta_ns_ = 0;
    Nanos fixed_delta_ns_ = to_nanos(kDefaultFixedStep);
    std::int64_t frame_count_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace talmesa
