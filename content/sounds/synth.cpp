/*
 * Generates and shapes raw samples: sources and filters that work one sample at a time, and passes
 * that run over a whole buffer. Oscillators and filters carry phase or delay state from call to
 * call, so each needs its samples in order. Finished buffers end in finish_one_shot() or
 * finish_loop(), which differ in how they treat the two ends.
 */
#include "content/sounds/synth.hpp"

#include <algorithm>

namespace talmesa::synth {

float sin_cycles(double cycles) {
    constexpr int kSize = 4096;
    // One entry more than kSize, so that table[i + 1] exists for the last step.
    static const std::vector<float> table = [] {
        std::vector<float> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
        return t;
    }();
    // Only the fraction of a cycle counts, and floor handles negatives: both 1.25 and 0.25 read
    // entry 1024, and -0.25 reads as 0.75.
    const double x = (cycles - std::floor(cycles)) * kSize;
    // A tiny negative input can round up to a whole cycle, making x 4096; the cap then gives i =
    // 4095 and f = 1, still inside the table.
    const int i = std::min(static_cast<int>(x), kSize - 1);
    const float f = static_cast<float>(x - i);
    return table[i] + f * (table[i + 1] - table[i]);
}

// Dividing by a0 here spares the per-sample code that term. The delay state is left alone, so a
// filter can be retuned in mid-signal.
void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(a1 / a0);
    a2_ = static_cast<float>(a2 / a0);
}

namespace {
struct Omega {
    double cos_w, alpha;
};
Omega omega(double hz, double q) {
    // Kept below Nyquist so a swept filter never blows up.
    const double w = kTwoPi * std::clamp(hz, 10.0, 0.45 * kRate) / kRate;
    // The floor on q keeps a zero from dividing.
    return {std::cos(w), std::sin(w) / (2.0 * std::max(q, 0.05))};
}
}  // namespace

void Biquad::set_lowpass(double hz, double q) {
    const auto [c, a] = omega(hz, q);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::set_highpass(double hz, double q) {
    const auto [c, a] = omega(hz, q);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::set_bandpass(double hz, double q) {
    const auto [c, a] = omega(hz, q);
    set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

float Saw::operator()(double hz) {
    const double dt = hz / kRate;
    double v = 2.0 * phase_ - 1.0;
    // Rounds off the jump so it does not alias.
    auto blep = [dt](double t) {
        // Just after the jump. At phase 0 the ramp gives -1 and the correction is -1, so the
        // output is 0, halfway up the jump.
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        // The last step before the jump, bending the ramp down towards that same midpoint.
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    };
    v -= blep(phase_);
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

// Zero attack or release never divides, because the earlier tests catch those times first. Where
// the two overlap, attack wins. With length 1 and release 0.2, t = 0.9 gives 0.5.
float gate(double t, double attack, double length, double release) {
    if (t < 0.0 || t > length) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    if (t > length - release) return static_cast<float>((length - t) / release);
    return 1.0f;
}

void add_struck(Buffer& out, double start, double hz, const std::vector<Partial>& partials, float gain, double attack) {
    const std::size_t begin = frames(start);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials this close to Nyquist are dropped rather than left to alias.
        if (f >= 0.45 * kRate) continue;
        // Long enough for the partial to fall 60 dB.
        const std::size_t n = std::min(out.size() - std::min(out.size(), begin), frames(p.decay * 7.0));
        // The inner min above keeps the unsigned subtraction from wrapping when the tone starts
        // past the end of the buffer; n is then 0.
        Sine osc;
        // The decay as a running product: exp per sample was most of the cost.
        const std::size_t rise = std::min(n, frames(attack));
        const float fall = static_cast<float>(std::exp(-1.0 / (p.decay * kRate)));
        float level = gain * p.level;
        // The level holds still during the linear rise and starts to decay only after it.
        for (std::size_t i = 0; i < n; ++i) {
            float env = level;
            if (i < rise)
                env *= static_cast<float>(i) / static_cast<float>(rise);
            else
                level *= fall;
            out[begin + i] += env * osc(f);
        }
    }
}

void remove_dc(Buffer& b) {
    // A 15 Hz high-pass: inaudible, but keeps the waveform centred.
    OnePole dc(15.0);
    for (float& v : b) v = dc.highpass(v);
}

void normalize(Buffer& b, float peak) {
    float m = 0.0f;
    for (float v : b) m = std::max(m, std::abs(v));
    // A silent buffer stays silent instead of dividing by zero.
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& v : b) v *= k;
}

void fade_in(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), frames(seconds));
    for (std::size_t i = 0; i < n; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void fade_out(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), frames(seconds));
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// The order matters: the filter can leave the ends off zero, so the fades follow it, and both
// change the peak, so scaling comes last.
void finish_one_shot(Buffer& b, float peak) {
    remove_dc(b);
    fade_in(b, 0.0005);
    fade_out(b, 0.008);
    normalize(b, peak);
}

namespace {
void loop_remove_dc(Buffer& b) {
    OnePole dc(15.0);
    const Buffer in = b;
    // The 15 Hz filter settles in about 11 ms, so render_loop's warm-up of up to half a second
    // leaves it in step with the end of the loop.
    b = render_loop(in.size(), [&](std::size_t i) { return dc.highpass(in[i]); });
}
float peak_of(const Buffer& b) {
    float m = 0.0f;
    for (float v : b) m = std::max(m, std::abs(v));
    return m;
}
}  // namespace

// No fades here: they would put a dip at the seam.
void finish_loop(Buffer& b, float peak) {
    loop_remove_dc(b);
    normalize(b, peak);
}

void finish_loop(Buffer& left, Buffer& right, float peak) {
    loop_remove_dc(left);
    loop_remove_dc(right);
    // The louder channel sets the gain, which keeps the balance: peaks of 0.5 and 0.25 with `peak`
    // 0.8 become 0.8 and 0.4.
    const float m = std::max(peak_of(left), peak_of(right));
    if (m <= 0.0f) return;
    for (float& v : left) v *= peak / m;
    for (float& v : right) v *= peak / m;
}

// At least one entry, so the modulo on reading never divides by zero.
LoopNoise::LoopNoise(std::size_t length, std::uint64_t seed) : table_(std::max<std::size_t>(length, 1)) {
    Rng rng(seed);
    for (float& v : table_) v = rng.bipolar();
}

}  // namespace talmesa::synth
