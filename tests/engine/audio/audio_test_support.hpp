#pragma once
// Shared by the sound tests: a unique temp dir and a few measurements of clips.
#include <cstddef>
#include <filesystem>

#include "engine/audio/audio_clip.hpp"

namespace talmesa::audio_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Frames [from, to) of one channel; `to` past the end means the end.
struct Span {
    std::size_t from = 0;
    std::size_t to = static_cast<std::size_t>(-1);
};

float peak(const AudioClip& clip, int channel, Span span = {});
float rms(const AudioClip& clip, int channel, Span span = {});
// Mean of |x[i+1] - x[i]|^2, square-rooted: how fast the wave moves from sample to sample.
float rms_step(const AudioClip& clip, int channel, Span span = {});
// Frequency estimated from upward zero crossings.
double zero_crossing_hz(const AudioClip& clip, int channel, Span span = {});
// Frames of the window (of `window` frames) with the highest RMS.
Span loudest_window(const AudioClip& clip, int channel, std::size_t window);

}  // namespace talmesa::audio_test
