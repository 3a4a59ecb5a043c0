#pragma once
// A sound on a scene object: one clip of its own (play, stop, pause) plus any
// number of overlapping one-shots. 3D sources sit at their object's position,
// updated once a frame. Disabling the component or hiding the object stops
// everything it plays; showing it again with play_on_awake plays the clip again.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/component.hpp"

namespace talmesa {

class AudioScene;

struct AudioSourceSettings {
    ClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = true;
    float min_distance = 1.0f;
    float max_distance = 500.0f;
    bool play_on_awake = false;
};

class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(AudioSourceSettings settings);

    // A different clip stops what was playing; play() then starts it.
    void set_clip(ClipPtr clip);
    const ClipPtr& clip() const { return settings_.clip; }
    void set_volume(float volume);
    float volume() const { return settings_.volume; }
    void set_pitch(float pitch);
    float pitch() const { return settings_.pitch; }
    void set_loop(bool loop);
    bool loop() const { return settings_.loop; }
    void set_spatial(bool spatial);
    bool spatial() const { return settings_.spatial; }
    void set_min_distance(float distance);
    float min_distance() const { return settings_.min_distance; }
    void set_max_distance(float distance);
    float max_distance() const { return settings_.max_distance; }
    // Plays the clip whenever the source becomes active (on creation, when shown again).
    void set_play_on_awake(bool on) { settings_.play_on_awake = on; }
    bool play_on_awake() const { return settings_.play_on_awake; }

    // Plays the clip from its start (again, if it was playing). Does nothing
    // while the source is disabled or its object hidden, or without a clip.
    void play();
    void stop();  // the clip and the one-shots
    void pause();
    void unpause();
    // The clip (not the one-shots) is playing; paused reads as not playing.
    bool is_playing() const;
    bool is_paused() const;
    // Seconds into the clip, by game time.
    double time() const;
    // How far the device has really played the clip (game time when silent).
    double output_time() const;
    // The clip's loudness at the listener: volume × distance fade × master volume.
    float audible_gain() const;

    // Plays `clip` once over whatever is playing, at this source's place.
    void play_one_shot(const ClipPtr& clip, float volume = 1.0f);
    int one_shots_playing() const;

    // --- engine hooks ---
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // Called by the scene's audio system in late_frame: follow the object,
    // start a pending play_on_awake, forget finished one-shots.
    void sync(AudioSystem& audio, Nanos now);
    VoiceId voice() const { return voice_; }

private:
    AudioSystem* audio() const;
    Nanos now() const;
    VoiceParams params_for(float volume) const;
    void push();

    struct OneShot {
        VoiceId voice;
        float volume = 1.0f;
    };
    AudioSourceSettings settings_;
    AudioScene* scene_audio_ = nullptr;
    VoiceId voice_;
    std::vector<OneShot> one_shots_;
    std::uint64_t last_version_ = ~std::uint64_t{0};
    bool awake_play_pending_ = false;
};

}  // namespace talmesa
