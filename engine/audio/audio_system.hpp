#pragma once
// The engine's sound service: one per process, made by the app and provided to
// the engine (`engine.provide<AudioSystem>(...)`), outliving every scene.
//
// It keeps the state of every voice by game time — playing until its clip's
// length (over its pitch) has passed, then stopped unless it loops — and tells
// its output what to mix. With no device (or headless) the output is silent
// and the state is just the same, so the game behaves alike with and without
// a sound card. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Log;

enum class AudioMode {
    device,    // the default device, or silence (with a log line) when none opens
    headless,  // silence; OpenAL is never touched
};

enum class VoiceState { stopped, playing, paused };

// Names one playback. Once it has ended the id reads as stopped for good.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

// How loud a 3D source is at `distance`: full up to `min_distance`, then
// min/distance down to `max_distance`, and no quieter past it (OpenAL's
// inverse distance, clamped).
float distance_gain(float distance, float min_distance, float max_distance);

// Volume in 0..1, pitch in [kMinPitch, kMaxPitch], distances positive and
// in order; anything not finite takes the default.
VoiceParams sanitized(const VoiceParams& params);

class AudioSystem {
public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;

    // Says in one log line how the game sounds: on which device, or silent and why.
    static std::unique_ptr<AudioSystem> open(Log& log, AudioMode mode);
    AudioSystem(Log& log, std::unique_ptr<AudioOutput> output);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool silent() const { return output_->silent(); }
    std::string device_name() const { return output_->name(); }

    // The listener's gain: scales everything. Clamped to 0..1.
    void set_master_volume(float volume);
    float master_volume() const { return master_volume_; }
    // Held: every voice stops where it is and nothing is heard (the game is
    // paused); let go, they go on from there at the volume set.
    void set_held(bool held);
    bool held() const { return held_; }

    void set_listener(glm::vec3 position, glm::quat rotation);
    glm::vec3 listener_position() const { return listener_position_; }
    glm::quat listener_rotation() const { return listener_rotation_; }

    // --- voices; `now` is game time, as the engine's clock reads it ---
    // A new voice playing `clip` from its start. Empty clips play nothing.
    VoiceId play(const ClipPtr& clip, const VoiceParams& params, Nanos now);
    void update(VoiceId voice, const VoiceParams& params);
    void pause(VoiceId voice, Nanos now);
    void resume(VoiceId voice, Nanos now);
    void stop(VoiceId voice);
    VoiceState state(VoiceId voice, Nanos now);
    bool is_playing(VoiceId voice, Nanos now) { return state(voice, now) == VoiceState::playing; }
    // Seconds into the clip by game time (0 once stopped).
    double position(VoiceId voice, Nanos now);
    // How far the device has really played it; game time when silent.
    double output_position(VoiceId voice, Nanos now);
    // What reaches the ear: volume × distance fade × master volume (0 when stopped or held).
    float audible_gain(VoiceId voice) const;
    const VoiceParams* params(VoiceId voice) const;
    const ClipPtr* clip(VoiceId voice) const;
    // Voices playing or paused.
    std::size_t voice_count() const { return live_; }

    // Brings every voice to `now`; those whose clip has run out stop.
    void advance(Nanos now);
    // Once a frame (the scene's audio system calls it): advance, and the
    // output's housekeeping. A device that went away leaves the game silent.
    void begin_frame(Nanos now);

    const Lifetime& lifetime() const { return lifetime_; }

private:
    struct Voice {
        std::uint32_t generation = 0;
        bool live = false;
        ClipPtr clip;
        Nanos length = 0;
        VoiceParams params;
        VoiceState state = VoiceState::stopped;
        Nanos played = 0;  // clip time
        Nanos last = 0;    // game time it was last brought up to
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void end(std::uint32_t slot);
    void push_listener();

    Log& log_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice> voices_;
    std::vector<std::uint32_t> free_slots_;
    std::size_t live_ = 0;
    Nanos now_ = 0;
    float master_volume_ = 1.0f;
    bool held_ = false;
    glm::vec3 listener_position_{0.0f};
    glm::quat listener_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Lifetime lifetime_;
};

}  // namespace talmesa
