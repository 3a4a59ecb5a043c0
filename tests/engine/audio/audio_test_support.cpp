/*
 * Gives the sound tests scratch directories that delete themselves, and measures of a clip's
 * level, steepness and pitch over a span of frames. The measures clamp the span's end to the clip,
 * and a span that starts at or past that end gives zero. The window search runs the RMS measure
 * again and again along the clip.
 */
#include "tests/engine/audio/audio_test_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace talmesa::audio_test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    // The process id separates parallel runs and the counter separates directories within one run.
    // create_directory returns false for a name already there, so a leftover directory just moves
    // on to the next number.
    for (;;) {
        path_ = base / ("talmesa-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
std::size_t end_of(const AudioClip& clip, Span s) { return std::min(s.to, clip.frame_count()); }
}  // namespace

float peak(const AudioClip& clip, int channel, Span s) {
    float p = 0.0f;
    for (std::size_t i = s.from; i < end_of(clip, s); ++i) p = std::max(p, std::abs(clip.sample(i, channel)));
    return p;
}

float rms(const AudioClip& clip, int channel, Span s) {
    const std::size_t end = end_of(clip, s);
    if (end <= s.from) return 0.0f;
    double sum = 0.0;
    for (std::size_t i = s.from; i < end; ++i) sum += double(clip.sample(i, channel)) * clip.sample(i, channel);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - s.from)));
}

float rms_step(const AudioClip& clip, int channel, Span s) {
    const std::size_t end = end_of(clip, s);
    if (end <= s.from + 1) return 0.0f;
    double sum = 0.0;
    for (std::size_t i = s.from + 1; i < end; ++i) {
        const double d = clip.sample(i, channel) - clip.sample(i - 1, channel);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - s.from - 1)));
}

double zero_crossing_hz(const AudioClip& clip, int channel, Span s) {
    const std::size_t end = end_of(clip, s);
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t i = s.from + 1; i < end; ++i) {
        // Below zero, then at or above it: -1, 0, 1 counts once.
        if (clip.sample(i - 1, channel) < 0.0f && clip.sample(i, channel) >= 0.0f) {
            if (count == 0) first = i;
            last = i;
            ++count;
        }
    }
    if (count < 2) return 0.0;
    // Crossings bound one period fewer than their count: 11 crossings over 4410 frames at 44100 Hz
    // give 10 * 44100 / 4410 = 100 Hz.
    return static_cast<double>(count - 1) * clip.sample_rate() / static_cast<double>(last - first);
}

Span loudest_window(const AudioClip& clip, int channel, std::size_t window) {
    Span best{0, std::min(window, clip.frame_count())};
    // Starting below zero lets a silent clip's first window win.
    float best_rms = -1.0f;
    for (std::size_t from = 0; from + window <= clip.frame_count(); from += window / 2) {
        const float r = rms(clip, channel, {from, from + window});
        if (r > best_rms) {
            best_rms = r;
            best = {from, from + window};
        }
    }
    return best;
}

}  // namespace talmesa::audio_test
