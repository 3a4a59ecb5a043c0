// The car: doors, horn, engine, tyres. The loops are built on whole cycles
// over their length, so they repeat without a seam.
#include <algorithm>
#include <cmath>

#include "content/sounds/recipes.hpp"

namespace talmesa::recipes {

using namespace synth;

namespace {
auto decay(double attack, double time) {
    return [=](double t) { return percussive(t, attack, time); };
}

// The horn's two buzzers (a major third apart, as car horns are tuned)
// driven hard, through the trumpet's two resonances.
class HornVoice {
public:
    float operator()(float bend) {
        const float buzz = 0.6f * low_(410.0 * bend) + 0.5f * high_(513.0 * bend);
        const float driven = std::tanh(2.5f * buzz);
        // The clipping's fizz above the horn's range is cut.
        return top_(body_a_(driven) + 0.5f * body_b_(driven) + 0.15f * driven);
    }

private:
    Biquad top_ = Biquad::lowpass(6000);
    Saw low_{0.0}, high_{0.37};
    Biquad body_a_ = Biquad::bandpass(1600, 2);
    Biquad body_b_ = Biquad::bandpass(3100, 3);
};
}  // namespace

ClipPtr door_open() {
    Buffer b(frames(0.6));
    Rng rng(71);
    // The handle pulled: a plastic clack.
    auto clack = Biquad::bandpass(1700, 2.5);
    add_noise(b, rng, 0.0, 0.03, 0.6f, decay(0.0003, 0.006), [&](float x) { return clack(x); });
    add_struck(b, 0.0, 1100, {{1.0f, 0.4f, 0.012f}}, 0.3f, 0.0003);
    // The latch lets go: a dull thunk at the door's own low note.
    auto thunk = Biquad::lowpass(600);
    add_noise(b, rng, 0.05, 0.12, 0.9f, decay(0.001, 0.03), [&](float x) { return thunk(x); });
    add_struck(b, 0.05, 95, {{1.0f, 1.0f, 0.06f}, {2.1f, 0.3f, 0.03f}}, 0.7f, 0.002);
    // The seal unsticks (a swish rising in pitch) and the hinge turns (a short creak).
    Biquad swish;
    const std::size_t s0 = frames(0.09);
    for (std::size_t i = 0; i < frames(0.3) && s0 + i < b.size(); ++i) {
        const double t = seconds_at(i);
        if (i % 16 == 0) swish.set_bandpass(600 + 1600 * t / 0.3, 1.5);
        b[s0 + i] += 0.18f * gate(t, 0.04, 0.3, 0.15) * swish(rng.bipolar());
    }
    Saw creak;
    auto creak_body = Biquad::bandpass(1300, 6);
    const std::size_t c0 = frames(0.12);
    for (std::size_t i = 0; i < frames(0.22) && c0 + i < b.size(); ++i) {
        const double t = seconds_at(i);
        const double hz = 170 + 30 * std::sin(kTwoPi * 9 * t) + 12 * rng.bipolar();
        b[c0 + i] += 0.10f * gate(t, 0.03, 0.22, 0.1) * creak_body(creak(hz));
    }
    finish_one_shot(b, 0.8f);
    return mono("door_open", std::move(b));
}

ClipPtr door_close() {
    Buffer b(frames(0.55));
    Rng rng(73);
    // The slam: the panel thumps, its pitch falling as it settles.
    Sine panel;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = seconds_at(i);
        b[i] += 0.9f * percussive(t, 0.0015, 0.11) * panel(42 + 22 * std::exp(-t / 0.04));
    }
    auto body = Biquad::lowpass(420);
    add_noise(b, rng, 0.0, 0.25, 1.0f, decay(0.001, 0.05), [&](float x) { return body(x); });
    // The latch catches.
    auto latch = Biquad::bandpass(3200, 3);
    add_noise(b, rng, 0.012, 0.03, 0.35f, decay(0.0002, 0.005), [&](float x) { return latch(x); });
    add_struck(b, 0.012, 2300, {{1.0f, 0.3f, 0.01f}, {1.7f, 0.2f, 0.006f}}, 0.3f, 0.0002);
    // The trim rattles for a moment.
    for (int k = 0; k < 4; ++k) {
        auto rattle = Biquad::bandpass(rng.range(1500, 2500), 6);
        add_noise(b, rng, 0.06 + 0.025 * k, 0.02, 0.12f * (1.0f - 0.25f * k), decay(0.0002, 0.004),
                  [&](float x) { return rattle(x); });
    }
    finish_one_shot(b, 0.85f);
    return mono("door_close", std::move(b));
}

ClipPtr car_crash() {
    Buffer b(frames(1.1));
    Rng rng(89);
    // The body hits: a heavy thud whose pitch sags as the panels give.
    Sine body;
    for (std::size_t i = 0; i < frames(0.6); ++i) {
        const double t = seconds_at(i);
        b[i] += 0.9f * percussive(t, 0.001, 0.14) * body(48 + 30 * std::exp(-t / 0.05));
    }
    // The crunch: a burst that darkens as it dies.
    Biquad crunch;
    for (std::size_t i = 0; i < frames(0.35); ++i) {
        const double t = seconds_at(i);
        if (i % 16 == 0) crunch.set_lowpass(500 + 6000 * std::exp(-t / 0.04), 0.9);
        b[i] += 0.8f * percussive(t, 0.0008, 0.07) * crunch(rng.bipolar());
    }
    // Sheet metal rings, out of tune with itself.
    add_struck(b, 0.004, 310, {{1.0f, 1.0f, 0.18f}, {2.76f, 0.6f, 0.09f}, {5.4f, 0.35f, 0.05f}, {8.9f, 0.2f, 0.03f}},
               0.35f, 0.0005);
    add_struck(b, 0.02, 740, {{1.0f, 1.0f, 0.09f}, {2.3f, 0.5f, 0.05f}}, 0.2f, 0.0005);
    // Bits of trim and glass fall and tick.
    double t = 0.08;
    float level = 0.25f;
    for (int k = 0; k < 10; ++k) {
        const double hz = rng.range(2200, 5200);
        add_struck(b, t, hz, {{1.0f, 1.0f, 0.012f}, {1.9f, 0.4f, 0.008f}}, level, 0.0002);
        t += rng.range(0.03f, 0.09f);
        level *= 0.8f;
    }
    finish_one_shot(b, 0.95f);
    return mono("car_crash", std::move(b));
}

ClipPtr horn() {
    // Beep-beep: a short honk and a longer one.
    Buffer b(frames(0.75));
    HornVoice voice;
    struct Honk {
        double start, length;
    };
    const Honk honks[] = {{0.0, 0.2}, {0.3, 0.35}};
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = seconds_at(i);
        float level = 0.0f;
        double since = 1.0;
        for (const Honk& h : honks) {
            level += gate(t - h.start, 0.008, h.length, 0.03);
            if (t >= h.start) since = t - h.start;
        }
        // Each honk's buzzers start a little flat and pull up to pitch.
        const float bend = 1.0f - 0.03f * static_cast<float>(std::exp(-since / 0.01));
        b[i] = level * voice(bend);
    }
    finish_one_shot(b, 0.8f);
    return mono("horn", std::move(b));
}

ClipPtr horn_2() {
    // The same horn held down: a steady second of it, to loop while the button is pressed.
    HornVoice voice;
    Buffer b = render_loop(frames(1.0), [&](std::size_t i) {
        const float flutter = 1.0f + 0.03f * sine_at(30, i);  // the diaphragm's rattle, on whole cycles
        return flutter * voice(1.0f);
    });
    finish_loop(b, 0.8f);
    return mono("horn_2", std::move(b));
}

ClipPtr engine_loop() {
    // Idle at 36 firings a second (a four-cylinder at ~1080 rpm); the vehicle
    // kit raises the pitch with speed. One second holds 36 firings exactly.
    const std::size_t length = frames(1.0);
    const std::size_t period = static_cast<std::size_t>(kRate / 36);
    LoopNoise noise(length, 81);
    Rng rng(83);
    float firing_gain[36];
    const float cylinder[4] = {1.0f, 0.86f, 0.95f, 0.8f};
    for (int k = 0; k < 36; ++k) firing_gain[k] = cylinder[k % 4] * rng.range(0.85f, 1.15f);
    auto pipe_a = Biquad::bandpass(95, 3);
    auto pipe_b = Biquad::bandpass(240, 4);
    auto pipe_c = Biquad::bandpass(520, 5);
    auto intake = Biquad::bandpass(900, 1.2);
    Buffer raw = render_loop(length, [&](std::size_t i) {
        const std::size_t k = (i / period) % 36;
        const double t = static_cast<double>(i % period) / kRate;
        // Each firing is a sharp pop that rings the exhaust's resonances.
        const float pop = firing_gain[k] * static_cast<float>(std::exp(-t / 0.006) * (1.0 - std::exp(-t / 0.0008)));
        const float n = noise(i);
        const float kick = pop * (1.0f + 0.5f * n);
        float y = pipe_a(kick) + 0.6f * pipe_b(kick) + 0.35f * pipe_c(kick);
        y += 0.08f * intake(n) * (0.5f + pop);
        return y;
    });
    normalize(raw, 1.0f);
    // A little growl: the exhaust note driven just into saturation, over a
    // drone on the firing frequency.
    OnePole top(2500);
    Buffer b = render_loop(length, [&](std::size_t i) {
        const float y = 0.85f * raw[i] + 0.2f * sine_at(36, i) + 0.1f * sine_at(72, i);
        return top.lowpass(std::tanh(1.6f * y));
    });
    finish_loop(b, 0.7f);
    return mono("engine_loop", std::move(b));
}

ClipPtr tyre_screech_loop() {
    // Rubber squealing: a wavering tone near 1.15 kHz with its overtones,
    // over a band of hiss. Every wobble runs on whole cycles per second.
    const std::size_t length = frames(1.0);
    LoopNoise noise(length, 91);
    auto hiss = Biquad::bandpass(3000, 0.8);
    auto low_cut = Biquad::highpass(300);
    struct Wobble {
        double rate, depth, phase;
    };
    const Wobble wobbles[] = {{3, 60, 0.3}, {7, 35, 1.1}, {13, 20, 2.0}};
    Buffer b = render_loop(length, [&](std::size_t i) {
        const double t = static_cast<double>(i) / kRate;
        // The phase is the integral of the wavering frequency, in cycles.
        double cycles = 1150.0 * t;
        for (const Wobble& w : wobbles)
            cycles -= w.depth / (kTwoPi * w.rate) * sin_cycles(w.rate * t + w.phase / kTwoPi + 0.25);
        const float tone = sin_cycles(cycles) + 0.45f * sin_cycles(2 * cycles) + 0.2f * sin_cycles(3 * cycles);
        const float grip = 0.75f + 0.15f * sine_at(5, i) + 0.1f * sine_at(11, i, 0.11);
        const float y = std::tanh(1.2f * (0.6f * grip * tone + 0.5f * hiss(noise(i))));
        return low_cut(y);
    });
    finish_loop(b, 0.6f);
    return mono("tyre_screech_loop", std::move(b));
}

}  // namespace talmesa::recipes
