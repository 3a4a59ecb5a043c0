/*
 * Builds clips that are either filled at once or carry a maker for later. Each factory validates
 * the shape before it allocates anything. The accessors that may need float samples call
 * make_samples() first, which fills the mutable buffer behind a const interface; an empty make_
 * marks that as done. Length and byte size come from stored counts, so asking for them never runs
 * the maker.
 */
#include "engine/audio/audio_clip.hpp"

#include <stdexcept>

namespace talmesa {

void AudioClip::check(int sample_rate, int channels, std::size_t samples) {
    if (!supported_rate(sample_rate))
        throw std::invalid_argument("audio clip: sample rate " + std::to_string(sample_rate) + " (44100 or 48000 only)");
    if (!supported_channels(channels))
        throw std::invalid_argument("audio clip: " + std::to_string(channels) + " channels (mono or stereo only)");
    // The channel check above has already ruled out zero, so this modulo is defined. Five stereo
    // samples leave a remainder of 1 and throw; an empty clip passes.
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
    // Counted before the move below empties the vector: 88200 stereo samples are 44100 frames.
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

ClipPtr AudioClip::deferred(std::string name, int sample_rate, int channels, std::size_t frames, SampleMaker make) {
    check(sample_rate, channels, frames * static_cast<std::size_t>(channels));
    if (!make) throw std::invalid_argument("audio clip: a deferred clip needs something to make its samples");
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->sample_rate_ = sample_rate;
    clip->channels_ = channels;
    clip->format_ = SampleFormat::float32;
    clip->frames_ = frames;
    clip->make_ = std::move(make);
    return clip;
}

void AudioClip::make_samples() const {
    if (!make_) return;
    // Taken out first, so a maker that throws is not run again on every access.
    const SampleMaker make = std::move(make_);
    // A moved-from std::function has an unspecified state, and samples_ready() relies on this one
    // being empty.
    make_ = nullptr;
    floats_ = make();
    floats_.resize(frames_ * static_cast<std::size_t>(channels_), 0.0f);
}

std::span<const float> AudioClip::float_samples() const {
    make_samples();
    return floats_;
}

Nanos AudioClip::length_ns() const {
    // Multiplying before dividing keeps the fraction of a second: 22050 frames at 44100 give
    // 500,000,000 ns, where dividing first would give 0.
    return static_cast<Nanos>(frames_) * 1'000'000'000 / sample_rate_;
}

float AudioClip::sample(std::size_t frame, int channel) const {
    // Interleaved index: frame 3, channel 1 of a stereo clip is sample 7. An index beyond the
    // buffer makes at() throw.
    const std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
    make_samples();
    if (format_ == SampleFormat::float32) return floats_.at(i);
    return static_cast<float>(ints_.at(i)) / 32768.0f;
}

const void* AudioClip::data() const {
    make_samples();
    return format_ == SampleFormat::float32 ? static_cast<const void*>(floats_.data())
                                            : static_cast<const void*>(ints_.data());
}

std::size_t AudioClip::data_bytes() const {
    return format_ == SampleFormat::float32 ? frames_ * static_cast<std::size_t>(channels_) * sizeof(float) : ints_.size() * sizeof(std::int16_t);
}

}  // namespace talmesa
