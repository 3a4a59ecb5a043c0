#pragma once
// RIFF/WAVE files: PCM 8- and 16-bit and 32-bit float, plain or in the
// "extensible" header, mono or stereo at 44.1 or 48 kHz. Anything else, and
// any file that is cut short or does not add up, is refused with a reason;
// the reader never reads past what it was given.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace talmesa {

struct WavResult {
    ClipPtr clip;       // null when the file was refused
    std::string error;  // why, when it was
    explicit operator bool() const { return clip != nullptr; }
};

// Reads a WAV image from memory; `name` becomes the clip's name.
WavResult parse_wav(std::span<const std::uint8_t> bytes, std::string name);
// Reads a WAV file; the clip is named after the file's stem.
WavResult load_wav(const std::filesystem::path& path);

// A WAV image of `clip`: 16-bit PCM for int16 clips, 32-bit float for float ones.
std::vector<std::uint8_t> encode_wav(const AudioClip& clip);
// Writes encode_wav(clip) to `path`; false (and `error` says why) when it cannot.
bool save_wav(const std::filesystem::path& path, const AudioClip& clip, std::string* error = nullptr);

}  // namespace talmesa
