// The pedestrians' cries: a buzzing glottal source shaped by three vowel
// formants that glide as the word is said, with breath for the "h" and a
// hiss for the "ch".
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "content/sounds/recipes.hpp"

namespace talmesa::recipes {

using namespace synth;

namespace {

struct Vowel {
    float f1, f2, f3;
};
// Formants of a man's shouted vowels (Hz).
constexpr Vowel kA{800, 1200, 2500};
constexpr Vowel kE{580, 1850, 2550};
constexpr Vowel kI{310, 2250, 2950};
constexpr Vowel kO{500, 900, 2450};
constexpr Vowel kU{350, 800, 2300};

// Each formant moves on its own straight line. Going 0.6 of the way from kA to kO gives f1 = 800 -
// 0.6 * 300 = 620 Hz.
Vowel mix(Vowel a, Vowel b, float t) { return {lerp(a.f1, b.f1, t), lerp(a.f2, b.f2, t), lerp(a.f3, b.f3, t)}; }

struct Point {
    double t, value;
};
// Through the points, easing between them.
double glide(double t, std::initializer_list<Point> points) {
    // The list needs at least one point, with times in ascending order. Before the first point and
    // after the last, the end values are held.
    const Point* prev = points.begin();
    if (t <= prev->t) return prev->value;
    for (const Point& p : points) {
        // Here t is already past prev->t, so the divisor can't be zero, even when two points share
        // a time. In hey(), t = 0.085 lies halfway from 220 to 290 Hz and gives 255.
        if (t <= p.t) return prev->value + (p.value - prev->value) * smoothstep((t - prev->t) / (p.t - prev->t));
        prev = &p;
    }
    return prev->value;
}

// The functions take seconds from the start of the cry. speak() calls all five without checking,
// so each must be set, if only to return zero; an empty std::function throws when called.
struct Utterance {
    double length;
    std::function<double(double)> pitch;     // Hz
    std::function<Vowel(double)> vowel;
    std::function<float(double)> voiced;     // 0..1
    std::function<float(double)> breath;     // aspiration through the vowel
    std::function<float(double)> fricative;  // "ch", outside the vowel
    float formant_scale = 1.0f;              // > 1: a smaller voice
    // A fraction of the pitch: 0.015 at 220 Hz swings it by 3.3 Hz each way.
    float vibrato = 0.015f;
    std::uint64_t seed = 1;
};

// Voice and breath are summed first and pass through the vowel's filters together; the fricative
// joins after them.
Buffer speak(const Utterance& u) {
    Buffer b(frames(u.length));
    Rng rng(u.seed);
    Saw glottis;
    Biquad f1, f2, f3;
    auto chest = Biquad::lowpass(400);
    auto hiss = Biquad::bandpass(3800, 1.5);
    auto hiss_top = Biquad::lowpass(7000);
    OnePole lips(3500);
    float jitter = 0.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = seconds_at(i);
        // The formants move slowly enough to be set once every 32 samples. Sample 0 is included,
        // so f1 to f3 have their settings before they filter anything.
        if (i % 32 == 0) {
            const Vowel v = u.vowel(t);
            // The scale multiplies both the centre and the Q, so a smaller voice moves its
            // formants up while their bandwidths in Hz stay put.
            const float s = u.formant_scale;
            // Bandwidths of about 90, 110 and 150 Hz.
            f1.set_bandpass(v.f1 * s, v.f1 * s / 90.0);
            f2.set_bandpass(v.f2 * s, v.f2 * s / 110.0);
            f3.set_bandpass(v.f3 * s, v.f3 * s / 150.0);
        }
        // A leaky random walk, so the pitch wanders instead of jumping at each sample. The 0.995
        // pulls it back towards zero; without that it would drift off for good.
        jitter = 0.995f * jitter + 0.002f * rng.bipolar();
        const double hz = u.pitch(t) * (1.0 + u.vibrato * std::sin(kTwoPi * 5.5 * t)) * (1.0 + jitter);
        // Breath and hiss share this draw. It is taken even when both are silent, so changing
        // their levels doesn't shift the noise that follows.
        const float n = rng.bipolar();
        const float source = u.voiced(t) * glottis(hz) + 0.6f * u.breath(t) * n;
        float y = f1(source) + 0.7f * f2(source) + 0.35f * f3(source) + 0.2f * chest(source);
        // The hiss skips the formants and the lip filter: a "ch" is made at the front of the mouth
        // and shouldn't take on the vowel's colour.
        y = lips.lowpass(y) + 0.35f * u.fricative(t) * hiss_top(hiss(n));
        b[i] = y;
    }
    finish_one_shot(b, 0.75f);
    return b;
}

Utterance hey() {
    Utterance u;
    u.length = 0.45;
    u.pitch = [](double t) { return glide(t, {{0.05, 220}, {0.12, 290}, {0.45, 200}}); };
    // The vowel holds "e" until 0.25 s and reaches "i" at 0.42, while the voice is already fading.
    u.vowel = [](double t) { return mix(kE, kI, smoothstep((t - 0.25) / 0.17)); };
    u.voiced = [](double t) { return smoothstep((t - 0.04) / 0.05) * smoothstep((0.45 - t) / 0.16); };
    // The "h": strong breath up to 0.07 s, overlapping the voice that starts at 0.04, then a faint
    // trace that fades with it.
    u.breath = [](double t) { return t < 0.07 ? 0.8f * gate(t, 0.01, 0.07, 0.03) : 0.08f * smoothstep((0.45 - t) / 0.16); };
    u.fricative = [](double) { return 0.0f; };
    u.seed = 151;
    return u;
}

}  // namespace

ClipPtr cry_hey() { return mono("cry_hey", speak(hey())); }

ClipPtr cry_hey_high() {
    // The same word from a smaller voice: higher pitch, higher formants.
    Utterance u = hey();
    // A copy, taken before u.pitch is replaced. A lambda that called u.pitch itself would call
    // itself without end.
    auto low = u.pitch;
    u.pitch = [low](double t) { return 1.75 * low(t); };
    u.formant_scale = 1.17f;
    u.seed = 152;
    return mono("cry_hey_high", speak(u));
}

ClipPtr cry_ouch() {
    Utterance u;
    u.length = 0.55;
    u.pitch = [](double t) { return glide(t, {{0.0, 270}, {0.06, 300}, {0.4, 170}}); };
    u.vowel = [](double t) { return mix(kA, kU, smoothstep((t - 0.15) / 0.18)); };
    u.voiced = [](double t) { return smoothstep(t / 0.02) * smoothstep((0.40 - t) / 0.05); };
    u.breath = [](double t) { return 0.06f * smoothstep((0.40 - t) / 0.05); };
    // The "ch" starts at 0.39 s, just before the voice is gone at 0.40, so no gap splits the word.
    // It ends at 0.52, inside the 0.55 s length.
    u.fricative = [](double t) { return gate(t - 0.39, 0.015, 0.13, 0.06); };
    u.seed = 153;
    return mono("cry_ouch", speak(u));
}

ClipPtr cry_ah() {
    // A frightened "aah!": higher, shakier, breathier, sinking towards "o".
    Utterance u;
    u.length = 0.6;
    u.pitch = [](double t) { return glide(t, {{0.0, 330}, {0.12, 400}, {0.6, 260}}); };
    // It stops 0.6 of the way to "o", so the mouth never quite closes.
    u.vowel = [](double t) { return mix(kA, kO, 0.6f * smoothstep((t - 0.3) / 0.3)); };
    u.voiced = [](double t) { return smoothstep(t / 0.03) * smoothstep((0.6 - t) / 0.15); };
    u.breath = [](double t) { return 0.15f * smoothstep(t / 0.03) * smoothstep((0.6 - t) / 0.15); };
    u.fricative = [](double) { return 0.0f; };
    u.vibrato = 0.03f;
    u.seed = 154;
    return mono("cry_ah", speak(u));
}

ClipPtr death_scream() {
    // Hit hard: a short scream cut off, the breath knocked out after it.
    Utterance u;
    u.length = 0.9;
    u.pitch = [](double t) { return glide(t, {{0.0, 360}, {0.08, 460}, {0.35, 420}, {0.55, 210}}); };
    u.vowel = [](double t) { return mix(kA, kE, 0.4f * smoothstep((t - 0.2) / 0.2)); };
    // The voice is gone by 0.5 s, before the pitch glide ends at 0.55, so it is cut off while
    // still falling, near 243 Hz.
    u.voiced = [](double t) { return smoothstep(t / 0.02) * smoothstep((0.5 - t) / 0.08); };
    // The breath outlasts the voice: it starts to fade at 0.55 s and is gone at 0.85.
    u.breath = [](double t) { return 0.12f * smoothstep(t / 0.02) * smoothstep((0.85 - t) / 0.3); };
    u.fricative = [](double t) { return 0.5f * gate(t - 0.52, 0.02, 0.25, 0.1); };
    u.vibrato = 0.05f;
    u.seed = 155;
    return mono("death_scream", speak(u));
}

ClipPtr death_groan() {
    // A low moan that sinks and fades.
    Utterance u;
    u.length = 1.1;
    u.pitch = [](double t) { return glide(t, {{0.0, 190}, {0.15, 210}, {1.0, 110}}); };
    u.vowel = [](double t) { return mix(kO, kU, smoothstep((t - 0.3) / 0.5)); };
    u.voiced = [](double t) { return smoothstep(t / 0.05) * smoothstep((1.05 - t) / 0.45); };
    // The voice starts fading at 0.6 s and the breath only at 0.75, so the groan turns breathier
    // towards its end.
    u.breath = [](double t) { return 0.1f * smoothstep(t / 0.05) * smoothstep((1.05 - t) / 0.3); };
    u.fricative = [](double) { return 0.0f; };
    u.vibrato = 0.02f;
    u.seed = 156;
    return mono("death_groan", speak(u));
}

}  // namespace talmesa::recipes
