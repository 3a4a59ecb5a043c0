#pragma once
// A sound as PCM samples in memory: shared and never changed once made, so a
// clip can sit in many sources (and in the device's buffers) at once.
//
// A deferred clip knows its shape (rate, channels, length) from the start and
// makes its samples only when something asks for them: a silent run keeps
// every voice's state by length alone and never pays for the sound itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"

namespace talmesa {

enum class SampleFormat { int16, float32 };

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // What the engine plays: mono or stereo at one of the two usual rates.
    static bool supported_rate(int sample_rate) { return sample_rate == 44100 || sample_rate == 48000; }
    static bool supported_channels(int channels) { return channels == 1 || channels == 2; }

    // `interleaved` holds frames of `channels` samples. A bad rate, channel
    // count or a sample count that is not whole frames is a programmer error
    // and throws std::invalid_argument.
    static ClipPtr from_float(std::string name, int sample_rate, int channels, std::vector<float> interleaved);
    static ClipPtr from_int16(std::string name, int sample_rate, int channels, std::vector<std::int16_t> interleaved);
    // Float samples made by `make` on first use (main thread only). Whatever
    // it returns is cut or padded with silence to `frames`: the length the
    // game has counted with is the one it hears.
    using SampleMaker = std::function<std::vector<float>()>;
    static ClipPtr deferred(std::string name, int sample_rate, int channels, std::size_t frames, SampleMaker make);

    const std::string& name() const { return name_; }
    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }
    SampleFormat format() const { return format_; }
    std::size_t frame_count() const { return frames_; }
    // Length in seconds, and in whole nanoseconds (rounded down) for game-time sums.
    double length() const { return static_cast<double>(frames_) / sample_rate_; }
    Nanos length_ns() const;

    // One sample as a float in [-1, 1] (int16 scaled by 1/32768).
    float sample(std::size_t frame, int channel = 0) const;
    // The raw samples; only the one matching format() is non-empty. A
    // deferred clip makes them here, the first time.
    std::span<const float> float_samples() const;
    std::span<const std::int16_t> int16_samples() const { return ints_; }
    const void* data() const;
    std::size_t data_bytes() const;
    // False while a deferred clip has not made its samples yet.
    bool samples_ready() const { return !make_; }

private:
    AudioClip() = default;
    static void check(int sample_rate, int channels, std::size_t samples);

    std::string name_;
    int sample_rate_ = 44100;
    int channels_ = 1;
    SampleFormat format_ = SampleFormat::float32;
    std::size_t frames_ = 0;
    // Made on demand by a deferred clip: logically part of the constant clip.
    mutable std::vector<float> floats_;
    std::vector<std::int16_t> ints_;
    mutable SampleMaker make_;
    void make_samples() const;
};

}  // namespace talmesa
