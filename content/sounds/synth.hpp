#pragma once
// The small kit the game's sounds are made with: a seeded noise source,
// oscillators, envelopes, filters and the finishing steps every clip goes
// through. Everything is mono float at 44.1 kHz until the clip is made.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace talmesa::synth {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

inline std::size_t frames(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }
inline double seconds_at(std::size_t frame) { return static_cast<double>(frame) / kRate; }

// sin(2π·cycles) from a table: a few times faster than std::sin and
// within 3e-7 of it, which is far below what 16 bits can hold.
float sin_cycles(double cycles);

// xorshift64*: the same noise on every machine, one stream per sound.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }  // [0, 1)
    float bipolar() { return 2.0f * uniform() - 1.0f; }                                         // [-1, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

// RBJ biquads. Coefficients can be reset while running (swept filters).
class Biquad {
public:
    static Biquad lowpass(double hz, double q = 0.7071) { Biquad b; b.set_lowpass(hz, q); return b; }
    static Biquad highpass(double hz, double q = 0.7071) { Biquad b; b.set_highpass(hz, q); return b; }
    // Peak gain 1 at the centre.
    static Biquad bandpass(double hz, double q) { Biquad b; b.set_bandpass(hz, q); return b; }

    void set_lowpass(double hz, double q);
    void set_highpass(double hz, double q);
    void set_bandpass(double hz, double q);

    float operator()(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

class OnePole {
public:
    explicit OnePole(double hz = 1000.0) { set(hz); }
    void set(double hz) { a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kRate)); }
    float lowpass(float x) { return y_ += a_ * (x - y_); }
    float highpass(float x) { return x - lowpass(x); }

private:
    float a_ = 0, y_ = 0;
};

// A sine with a running phase in cycles; frequency may change every sample.
class Sine {
public:
    explicit Sine(double phase = 0.0) : phase_(phase) {}
    float operator()(double hz) {
        const float v = sin_cycles(phase_);
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return v;
    }

private:
    double phase_;
};

// A band-limited sawtooth (polyBLEP): buzzy sources for horns and voices.
class Saw {
public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    float operator()(double hz);

private:
    double phase_;
};

// Attack then exponential decay (time constant `decay`), 0 before `t` = 0.
inline float percussive(double t, double attack, double decay) {
    if (t < 0.0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Linear attack, hold, linear release over [0, length]; 0 outside.
float gate(double t, double attack, double length, double release);

// Smooth 0→1 over [0, 1].
inline float smoothstep(double x) {
    if (x <= 0.0) return 0.0f;
    if (x >= 1.0) return 1.0f;
    return static_cast<float>(x * x * (3.0 - 2.0 * x));
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// A bell or bar: partials at `ratio` × `hz` with their own level and decay.
struct Partial {
    float ratio, level, decay;
};
// Adds a struck tone starting at `start` seconds.
void add_struck(Buffer& out, double start, double hz, const std::vector<Partial>& partials, float gain,
                double attack = 0.002);

// Adds a burst of filtered noise: `shape(t)` is its envelope, `filter` its colour.
template <class Envelope, class Filter>
void add_noise(Buffer& out, Rng& rng, double start, double length, float gain, Envelope shape, Filter filter) {
    const std::size_t begin = frames(start);
    const std::size_t n = frames(length);
    for (std::size_t i = 0; i < n && begin + i < out.size(); ++i) {
        const double t = seconds_at(i);
        out[begin + i] += gain * shape(t) * filter(rng.bipolar());
    }
}

// --- finishing ---
void remove_dc(Buffer& b);
// Scales so the largest sample is `peak`.
void normalize(Buffer& b, float peak);
void fade_in(Buffer& b, double seconds);
void fade_out(Buffer& b, double seconds);
// What every one-shot goes through: no DC, silent first and last samples, the level asked for.
void finish_one_shot(Buffer& b, float peak);

// A seamless loop of `length` frames: `render(i)` must be periodic in i with
// that period (oscillators on whole cycles, noise from a `LoopNoise`). The
// loop's last half second is rendered first and thrown away, so every filter
// enters the loop in the state it leaves it in.
template <class Render>
Buffer render_loop(std::size_t length, Render render) {
    const std::size_t warm = std::min(length, frames(0.5));
    for (std::size_t i = length - warm; i < length; ++i) render(i);
    Buffer out(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = render(i);
    return out;
}

// The finishing of a loop: DC taken out (by a filter run round the loop, so
// the seam stays closed) and the level asked for. Stereo loops share one gain.
void finish_loop(Buffer& b, float peak);
void finish_loop(Buffer& left, Buffer& right, float peak);

// White noise that repeats every `length` frames.
class LoopNoise {
public:
    LoopNoise(std::size_t length, std::uint64_t seed);
    float operator()(std::size_t i) const { return table_[i % table_.size()]; }

private:
    std::vector<float> table_;
};

// sin(2π·hz·i/rate) computed from the frame number, so whole-cycle
// frequencies repeat exactly over a loop.
inline float sine_at(double hz, std::size_t i, double phase = 0.0) {
    return sin_cycles(hz * static_cast<double>(i) / kRate + phase);
}

}  // namespace talmesa::synth
