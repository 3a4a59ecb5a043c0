#include "engine/audio/audio_clip.hpp"

#include <stdexcept>

namespace talmesa {

void AudioClip::check(int sample_rate, int channels, std::size_t samples) {
    if (!supported_rate(sample_rate))
        throw std::invalid_argument("audio clip: sample rate " + std::to_string(sample_rate) + " (44100 or 48000 only)");
    if (!supported_channels(channels))
        throw std::invalid_argument("audio clip: " + std::to_string(channels) + " channels (mono or stereo only)");
    if (samples % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip: sample count is not a whole number of frames");
}

ClipPtr AudioClip::from_float(std::string name, int sample_rate, int channels, std::vector<float> interleaved) {
    check(sample_rate, channels, interleaved.size());
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->sample_rate_ = sample_rate;
    clip->channels_ = channels;
    clip->format_ = SampleFormat::float32;
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(channels);
    clip->floats_ = std::move(interleaved);
    return clip;
}

ClipPtr AudioClip::from_int16(std::string name, int sample_rate, int channels, std::vector<std::int16_t> interleaved) {
    check(sample_rate, channels, interleaved.size());
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->sample_rate_ = sample_rate;
    clip->channels_ = channels;
    clip->format_ = SampleFormat::int16;
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(channels);
    clip->ints_ = std::move(interleaved);
    return clip;
}

Nanos AudioClip::length_ns() const {
    return static_cast<Nanos>(frames_) * 1'000'000'000 / sample_rate_;
}

float AudioClip::sample(std::size_t frame, int channel) const {
    const std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
    if (format_ == SampleFormat::float32) return floats_.at(i);
    return static_cast<float>(ints_.at(i)) / 32768.0f;
}

const void* AudioClip::data() const {
    return format_ == SampleFormat::float32 ? static_cast<const void*>(floats_.data())
                                            : static_cast<const void*>(ints_.data());
}

std::size_t AudioClip::data_bytes() const {
    return format_ == SampleFormat::float32 ? floats_.size() * sizeof(float) : ints_.size() * sizeof(std::int16_t);
}

}  // namespace talmesa
