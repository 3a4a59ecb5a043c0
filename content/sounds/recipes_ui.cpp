// Interface and money sounds: short, bright and clean, so they read over
// the street and the engine.
#include "content/sounds/recipes.hpp"

namespace talmesa::recipes {

using namespace synth;

namespace {
auto decay(double attack, double time) {
    return [=](double t) { return percussive(t, attack, time); };
}
}  // namespace

ClipPtr mono(std::string_view name, Buffer samples) {
    return AudioClip::from_float(std::string(name), kRate, 1, std::move(samples));
}

ClipPtr stereo(std::string_view name, const Buffer& left, const Buffer& right) {
    Buffer both(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = i < right.size() ? right[i] : 0.0f;
    }
    return AudioClip::from_float(std::string(name), kRate, 2, std::move(both));
}

ClipPtr ui_click() {
    Buffer b(frames(0.06));
    Rng rng(11);
    // A dry tick: a narrow band of noise gone in a few milliseconds, with a
    // small pitched body under it so it feels like a press, not static.
    auto band = Biquad::bandpass(3800, 2.5);
    add_noise(b, rng, 0.0, 0.03, 1.0f, decay(0.0003, 0.004), [&](float x) { return band(x); });
    add_struck(b, 0.0, 1900, {{1.0f, 0.5f, 0.006f}, {2.1f, 0.2f, 0.003f}}, 0.6f, 0.0003);
    add_struck(b, 0.0, 620, {{1.0f, 0.3f, 0.012f}}, 0.5f, 0.001);
    finish_one_shot(b, 0.6f);
    return mono("ui_click", std::move(b));
}

ClipPtr coin() {
    Buffer b(frames(0.7));
    Rng rng(23);
    // Two notes up a fourth (B5, E6): the first cut short, the second rings.
    const std::vector<Partial> short_ring = {{1.0f, 1.0f, 0.07f}, {2.0f, 0.35f, 0.04f}, {3.0f, 0.12f, 0.02f}};
    const std::vector<Partial> ring = {{1.0f, 1.0f, 0.22f}, {2.0f, 0.35f, 0.11f}, {3.0f, 0.12f, 0.05f}, {4.2f, 0.08f, 0.03f}};
    add_struck(b, 0.0, 987.77, short_ring, 0.6f);
    add_struck(b, 0.075, 1318.51, ring, 0.8f);
    // A glint on the second note.
    auto air = Biquad::highpass(6000);
    add_noise(b, rng, 0.075, 0.15, 0.08f, decay(0.001, 0.03), [&](float x) { return air(x); });
    finish_one_shot(b, 0.7f);
    return mono("coin", std::move(b));
}

ClipPtr gold_part() {
    Buffer b(frames(1.4));
    Rng rng(31);
    // A rising arpeggio on bell partials (inharmonic, longer), unlike the
    // coin's plain two notes: a find, not just money.
    const std::vector<Partial> bell = {
        {1.0f, 1.0f, 0.6f}, {2.756f, 0.4f, 0.25f}, {5.404f, 0.18f, 0.12f}, {8.933f, 0.07f, 0.06f}};
    const double notes[] = {1046.5, 1318.51, 1567.98, 2093.0};
    for (int k = 0; k < 4; ++k) {
        const double start = 0.07 * k;
        add_struck(b, start, notes[k], bell, 0.5f + 0.03f * k);
        add_struck(b, start, notes[k] * 1.003, {{1.0f, 0.3f, 0.5f}}, 0.5f);  // a slow beat, a shimmer
    }
    for (int k = 0; k < 10; ++k) {
        auto sparkle = Biquad::bandpass(rng.range(6000, 9000), 4);
        add_noise(b, rng, rng.range(0.2f, 0.9f), 0.08, rng.range(0.05f, 0.1f), decay(0.0005, 0.015),
                  [&](float x) { return sparkle(x); });
    }
    finish_one_shot(b, 0.7f);
    return mono("gold_part", std::move(b));
}

ClipPtr notification() {
    Buffer b(frames(1.0));
    // Two soft mallet notes (E5 then A5) with a marimba's bar partials and
    // a low octave for warmth: friendly, never alarming.
    const std::vector<Partial> bar = {{1.0f, 1.0f, 0.35f}, {3.93f, 0.25f, 0.08f}, {9.2f, 0.06f, 0.02f}};
    add_struck(b, 0.0, 659.26, bar, 0.6f, 0.004);
    add_struck(b, 0.0, 329.63, {{1.0f, 0.15f, 0.25f}}, 0.6f, 0.006);
    add_struck(b, 0.13, 880.0, bar, 0.75f, 0.004);
    add_struck(b, 0.13, 440.0, {{1.0f, 0.15f, 0.3f}}, 0.75f, 0.006);
    finish_one_shot(b, 0.6f);
    return mono("notification", std::move(b));
}

ClipPtr purchase() {
    Buffer b(frames(1.1));
    Rng rng(41);
    // Ka-ching: the till's drawer knocks, a clack, the bell, coins settling.
    auto knock = Biquad::lowpass(700);
    add_noise(b, rng, 0.0, 0.08, 0.8f, decay(0.001, 0.018), [&](float x) { return knock(x); });
    add_struck(b, 0.0, 140, {{1.0f, 1.0f, 0.04f}}, 0.5f);
    auto clack = Biquad::bandpass(2200, 3);
    add_noise(b, rng, 0.03, 0.04, 0.5f, decay(0.0005, 0.006), [&](float x) { return clack(x); });
    add_struck(b, 0.06, 2637.0, {{1.0f, 1.0f, 0.45f}, {2.0f, 0.25f, 0.2f}, {2.76f, 0.3f, 0.15f}, {5.4f, 0.1f, 0.06f}},
               0.6f);
    add_struck(b, 0.06, 2637.0 * 1.004, {{1.0f, 0.4f, 0.4f}}, 0.6f);
    for (int k = 0; k < 7; ++k) {
        const double t = 0.1 + 0.05 * k + rng.range(-0.015f, 0.015f);
        add_struck(b, t, rng.range(3000, 5500), {{1.0f, 1.0f, 0.03f}, {1.6f, 0.4f, 0.015f}}, rng.range(0.08f, 0.15f));
    }
    finish_one_shot(b, 0.75f);
    return mono("purchase", std::move(b));
}

ClipPtr install() {
    Buffer b(frames(0.85));
    Rng rng(53);
    // A ratchet: the pawl snapping over eight teeth, each tick ringing at the
    // tool's own high pitches; then the wrench set down with a clank.
    for (int k = 0; k < 8; ++k) {
        const double t = 0.052 * k + rng.range(-0.004f, 0.004f);
        const float gain = (k % 2 ? 0.65f : 1.0f) * rng.range(0.8f, 1.0f);
        auto ring_a = Biquad::bandpass(3300 * rng.range(0.97f, 1.03f), 10);
        auto ring_b = Biquad::bandpass(5200, 12);
        add_noise(b, rng, t, 0.03, gain, decay(0.0002, 0.0025),
                  [&](float x) { return ring_a(x) + 0.6f * ring_b(x); });
        add_struck(b, t, 1250, {{1.0f, 0.4f, 0.008f}}, gain * 0.5f, 0.0002);
    }
    const double down = 0.47;
    add_struck(b, down, 640,
               {{1.0f, 1.0f, 0.25f}, {2.69f, 0.6f, 0.14f}, {4.62f, 0.45f, 0.09f}, {6.73f, 0.25f, 0.05f}}, 0.55f, 0.0005);
    auto hit = Biquad::bandpass(1800, 1.5);
    add_noise(b, rng, down, 0.05, 0.6f, decay(0.0003, 0.008), [&](float x) { return hit(x); });
    finish_one_shot(b, 0.75f);
    return mono("install", std::move(b));
}

ClipPtr spray_paint() {
    Buffer b(frames(1.15));
    Rng rng(61);
    // The ball rattles in the can twice, then the valve hisses.
    for (double t : {0.0, 0.085}) {
        auto clack = Biquad::bandpass(2600, 4);
        add_noise(b, rng, t, 0.03, 0.7f, decay(0.0003, 0.006), [&](float x) { return clack(x); });
        add_struck(b, t, 3400, {{1.0f, 0.5f, 0.01f}, {2.3f, 0.2f, 0.005f}}, 0.35f, 0.0003);
    }
    auto low_cut = Biquad::highpass(2500);
    auto high_cut = Biquad::lowpass(9000);
    auto presence = Biquad::bandpass(5000, 1.0);
    const double start = 0.2, length = 0.9;
    const std::size_t begin = frames(start);
    for (std::size_t i = 0; i < frames(length) && begin + i < b.size(); ++i) {
        const double t = seconds_at(i);
        // A louder first puff as the valve opens, then a steady, slightly
        // fluttering hiss.
        const float level = gate(t, 0.03, length, 0.08) * (1.0f + 0.6f * static_cast<float>(std::exp(-t / 0.05))) *
                            (0.92f + 0.08f * static_cast<float>(std::sin(kTwoPi * 7.0 * t)));
        const float x = high_cut(low_cut(rng.bipolar()));
        b[begin + i] += 0.5f * level * (x + 0.5f * presence(x));
    }
    finish_one_shot(b, 0.55f);
    return mono("spray_paint", std::move(b));
}

}  // namespace talmesa::recipes
