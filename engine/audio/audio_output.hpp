#pragma once
// Where voices are heard. The audio system keeps every voice's state itself
// (playing, paused, how far along, by game time) and tells an output what to
// mix: OpenAL on a real device, nothing at all when the game runs silent.
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.hpp"

namespace talmesa {

// How one voice sounds. Positions are world positions (y up, left-handed).
struct VoiceParams {
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; 2 is an octave up
    bool loop = false;
    bool spatial = true;  // false: 2D, the same in both ears at any distance. 3D wants mono clips:
                          // OpenAL plays stereo ones as they are, unplaced.
    float min_distance = 1.0f;    // full volume up to here
    float max_distance = 500.0f;  // no quieter beyond here
    glm::vec3 position{0.0f};
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool silent() const = 0;
    virtual std::string name() const = 0;

    // `slot` names a voice until it is stopped; `offset` is where to start, in seconds.
    virtual void start(std::uint32_t slot, const ClipPtr& clip, const VoiceParams& params, double offset) = 0;
    virtual void update(std::uint32_t slot, const VoiceParams& params) = 0;
    virtual void pause(std::uint32_t slot) = 0;
    virtual void resume(std::uint32_t slot) = 0;
    virtual void stop(std::uint32_t slot) = 0;
    // How far the output itself has played the voice, when it can tell.
    virtual std::optional<double> played_seconds(std::uint32_t slot) const = 0;

    virtual void set_listener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) = 0;
    virtual void set_master_gain(float gain) = 0;

    // Once a frame: housekeeping. False when the device has gone away.
    virtual bool tick() = 0;
};

// Mixes nothing and never touches OpenAL: headless runs, tests, no device.
class SilentOutput final : public AudioOutput {
public:
    bool silent() const override { return true; }
    std::string name() const override { return "silent"; }
    void start(std::uint32_t, const ClipPtr&, const VoiceParams&, double) override {}
    void update(std::uint32_t, const VoiceParams&) override {}
    void pause(std::uint32_t) override {}
    void resume(std::uint32_t) override {}
    void stop(std::uint32_t) override {}
    std::optional<double> played_seconds(std::uint32_t) const override { return std::nullopt; }
    void set_listener(glm::vec3, glm::vec3, glm::vec3) override {}
    void set_master_gain(float) override {}
    bool tick() override { return true; }
};

}  // namespace talmesa
