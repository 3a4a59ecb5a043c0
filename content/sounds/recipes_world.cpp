// The street: footsteps, the sea, things breaking, the garage's room tone.
#include <algorithm>
#include <cmath>

#include "content/sounds/recipes.hpp"

namespace talmesa::recipes {

using namespace synth;

namespace {
auto decay(double attack, double time) {
    return [=](double t) { return percussive(t, attack, time); };
}

// A shoe on pavement: the heel's soft thud, the sole's scuff a moment later,
// and a little grit. The variants are different steps, not the same one
// with new noise: weight, heel, scuff and grit each change.
struct Step {
    double thud_hz;
    float thud_level;
    double heel_cut;
    double scuff_hz, scuff_at;
    float scuff_level;
    int grit;
};
constexpr Step kSteps[] = {
    {70, 0.60f, 900, 2800, 0.045, 0.30f, 4},   // an even step
    {92, 0.30f, 1500, 3600, 0.032, 0.45f, 7},  // light, on the ball of the foot
    {58, 0.75f, 650, 2200, 0.058, 0.22f, 2},   // heavy
    {80, 0.45f, 1150, 3200, 0.065, 0.38f, 5},  // a dragged heel
};

ClipPtr footstep(int variant) {
    const Step& step = kSteps[variant - 1];
    Rng rng(100 + static_cast<std::uint64_t>(variant));
    Buffer b(frames(0.2));
    const double land = rng.range(0.0f, 0.006f);
    auto heel = Biquad::lowpass(step.heel_cut);
    add_noise(b, rng, land, 0.08, 1.0f, decay(0.0008, rng.range(0.012f, 0.02f)), [&](float x) { return heel(x); });
    Sine thud(rng.uniform());
    for (std::size_t i = frames(land); i < frames(land + 0.12); ++i) {
        const double t = seconds_at(i) - land;
        b[i] += step.thud_level * percussive(t, 0.001, 0.025) * thud(step.thud_hz + 40 * std::exp(-t / 0.015));
    }
    auto scuff = Biquad::bandpass(step.scuff_hz, 1.2);
    add_noise(b, rng, step.scuff_at, 0.05, step.scuff_level, decay(0.001, 0.012), [&](float x) { return scuff(x); });
    for (int k = 0; k < step.grit; ++k) {
        auto grit = Biquad::highpass(4000);
        add_noise(b, rng, rng.range(0.0f, 0.09f), 0.004, rng.range(0.05f, 0.12f), decay(0.0001, 0.0008),
                  [&](float x) { return grit(x); });
    }
    finish_one_shot(b, 0.5f);
    return mono("footstep_" + std::to_string(variant), std::move(b));
}

// One wave over the loop: it swells, breaks, and washes out to nothing
// before the loop comes round again. `u` is seconds since it began.
float wave_shape(double u, double period) {
    const double rise = 1.6;
    const double s = u < rise ? std::pow(smoothstep(u / rise), 2.0f) : std::exp(-(u - rise) / 1.1);
    return static_cast<float>(s) * smoothstep((period - u) / 0.8);
}

Buffer sea_channel(std::size_t length, std::uint64_t seed, double lag) {
    const double period = seconds_at(length);
    LoopNoise noise(length, seed);
    LoopNoise foam_noise(length, seed + 7);
    struct Wave {
        double start;
        float size;
    };
    const Wave waves[] = {{0.4 + lag, 1.0f}, {4.3 + lag, 0.8f}};
    float brown = 0.0f;
    auto rumble = Biquad::lowpass(400);
    Biquad wash;
    auto fizz = Biquad::highpass(5000);
    // The swell moves slowly: it is worked out every 32 frames (0.7 ms).
    float swell = 0.0f, crash_level = 0.0f;
    return render_loop(length, [&](std::size_t i) {
        if (i % 32 == 0) {
            const double t = seconds_at(i);
            swell = 0.0f;
            for (const Wave& w : waves) swell += w.size * wave_shape(std::fmod(t - w.start + period, period), period);
            crash_level = swell * std::sqrt(swell);
            // The breaking water gets brighter as it crashes and darker as it drains.
            wash.set_bandpass(700 + 2500 * swell, 0.7);
        }
        const float n = noise(i);
        brown = 0.997f * brown + 0.03f * n;
        const float body = rumble(brown) * (0.35f + 0.65f * swell);
        const float crash = wash(n) * crash_level;
        const float foam = fizz(foam_noise(i)) * swell * swell;
        return 0.9f * body + 0.6f * crash + 0.2f * foam;
    });
}
}  // namespace

ClipPtr footstep_1() { return footstep(1); }
ClipPtr footstep_2() { return footstep(2); }
ClipPtr footstep_3() { return footstep(3); }
ClipPtr footstep_4() { return footstep(4); }

ClipPtr sea_waves_loop() {
    // Eight seconds, two waves of different size; the right ear hears each a
    // little later, with its own water, so the sea is wide.
    const std::size_t length = frames(8.0);
    Buffer left = sea_channel(length, 111, 0.0);
    Buffer right = sea_channel(length, 211, 0.15);
    finish_loop(left, right, 0.6f);
    return stereo("sea_waves_loop", left, right);
}

ClipPtr prop_break() {
    Buffer b(frames(1.0));
    Rng rng(131);
    // The hit: a burst whose brightness falls as it dies, a low thud and a crack.
    Biquad burst;
    for (std::size_t i = 0; i < frames(0.15); ++i) {
        const double t = seconds_at(i);
        if (i % 16 == 0) burst.set_lowpass(700 + 7300 * std::exp(-t / 0.025), 0.8);
        b[i] += percussive(t, 0.0005, 0.035) * burst(rng.bipolar());
    }
    Sine thud;
    for (std::size_t i = 0; i < frames(0.5); ++i) {
        const double t = seconds_at(i);
        b[i] += 0.7f * percussive(t, 0.001, 0.1) * thud(55 + 20 * std::exp(-t / 0.05));
    }
    auto crack = Biquad::highpass(2500);
    add_noise(b, rng, 0.0, 0.03, 0.5f, decay(0.0002, 0.006), [&](float x) { return crack(x); });
    // The pieces bounce and clatter, each bounce sooner and softer.
    double t = 0.06, gap = 0.13;
    float level = 0.55f;
    for (int k = 0; k < 16; ++k) {
        const double hz = rng.range(700, 3400);
        const float d = rng.range(0.012f, 0.035f);
        add_struck(b, t, hz, {{1.0f, 1.0f, d}, {2.31f, 0.5f, d * 0.6f}, {3.7f, 0.25f, d * 0.4f}}, level, 0.0003);
        auto tick = Biquad::bandpass(hz * 1.5, 3);
        add_noise(b, rng, t, 0.01, level * 0.4f, decay(0.0002, 0.002), [&](float x) { return tick(x); });
        t += gap * rng.range(0.6f, 1.2f);
        gap *= 0.82;
        level *= 0.86f;
    }
    finish_one_shot(b, 0.9f);
    return mono("prop_break", std::move(b));
}

ClipPtr garage_ambience_loop() {
    // The garage's room tone: mains hum, a fluorescent tube's buzz, the low
    // rush of air, breathing slowly once per loop. Quiet: it sits under everything.
    const std::size_t length = frames(4.0);
    // Hum and buzz repeat with every mains cycle: one cycle, worked out once.
    const std::size_t cycle = kRate / 50;
    Buffer hum(cycle), drive(cycle);
    for (std::size_t j = 0; j < cycle; ++j) {
        hum[j] = 0.5f * sine_at(50, j) + 0.3f * sine_at(100, j) + 0.12f * sine_at(150, j) + 0.05f * sine_at(250, j);
        drive[j] = std::tanh(6.0f * sine_at(100, j));
    }
    auto channel = [&](std::uint64_t seed) {
        LoopNoise noise(length, seed);
        auto room = Biquad::lowpass(250);
        auto vent = Biquad::bandpass(600, 0.5);
        auto tube = Biquad::bandpass(2400, 2);
        return render_loop(length, [&](std::size_t i) {
            const float buzz = tube(drive[i % cycle]);
            const float breath = 0.85f + 0.15f * sine_at(0.25, i);
            const float n = noise(i);
            return 0.25f * hum[i % cycle] + 0.04f * buzz + breath * (2.0f * room(n) + 0.1f * vent(n));
        });
    };
    Buffer left = channel(141);
    Buffer right = channel(241);
    finish_loop(left, right, 0.3f);
    return stereo("garage_ambience_loop", left, right);
}

}  // namespace talmesa::recipes
