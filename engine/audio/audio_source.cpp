/*
 * Turns one scene object's settings into voices of the shared audio system and keeps the ids it
 * gets back, one for the source's own clip and a list for one-shots. Setters store a value and
 * push it to the clip's voice at once, while movement reaches the voices only through sync, which
 * compares the transform's version with the last one sent. Activation either plays directly or
 * leaves a pending flag for sync to settle once a clip has arrived. Disabling and destroying both
 * end in stop.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/audio/audio_scene.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace talmesa {

AudioSource::AudioSource(AudioSourceSettings settings) : settings_(std::move(settings)) {}

// The lookup is cached by whichever comes first, this or awake. The cast lets const readers such
// as time() fill the cache.
AudioSystem* AudioSource::audio() const {
    if (!scene_audio_) const_cast<AudioSource*>(this)->scene_audio_ = &scene().system<AudioScene>();
    return &scene_audio_->audio();
}

Nanos AudioSource::now() const { return clock().time_ns(); }

VoiceParams AudioSource::params_for(float volume) const {
    VoiceParams p;
    p.volume = volume;
    p.pitch = settings_.pitch;
    p.loop = settings_.loop;
    p.spatial = settings_.spatial;
    p.min_distance = settings_.min_distance;
    p.max_distance = settings_.max_distance;
    p.position = transform().position();
    return p;
}

// Reaches only the clip's own voice; one-shots keep the parameters they were given until sync
// rebuilds them after a move.
void AudioSource::push() {
    if (voice_) audio()->update(voice_, params_for(settings_.volume));
}

void AudioSource::set_clip(ClipPtr clip) {
    // Setting the same clip again must not interrupt it. A different clip ends the old voice but
    // leaves one-shots running.
    if (clip == settings_.clip) return;
    if (voice_) audio()->stop(voice_);
    voice_ = {};
    settings_.clip = std::move(clip);
}

void AudioSource::set_volume(float volume) {
    settings_.volume = volume;
    push();
}

void AudioSource::set_pitch(float pitch) {
    settings_.pitch = pitch;
    push();
}

void AudioSource::set_loop(bool loop) {
    settings_.loop = loop;
    push();
}

void AudioSource::set_spatial(bool spatial) {
    settings_.spatial = spatial;
    push();
}

void AudioSource::set_min_distance(float distance) {
    settings_.min_distance = distance;
    push();
}

void AudioSource::set_max_distance(float distance) {
    settings_.max_distance = distance;
    push();
}

void AudioSource::play() {
    // Cleared before the checks, so even a call that plays nothing settles the pending start.
    awake_play_pending_ = false;
    if (!active_and_enabled() || !settings_.clip) return;
    AudioSystem* a = audio();
    if (voice_) a->stop(voice_);
    voice_ = a->play(settings_.clip, params_for(settings_.volume), now());
    // The parameters just sent hold the current position, so sync need not resend the clip's until
    // the transform changes again.
    last_version_ = transform().version();
}

void AudioSource::stop() {
    awake_play_pending_ = false;
    // A repeated stop, as from on_disable and then on_destroy, returns here without looking up the
    // audio system.
    if (!voice_ && one_shots_.empty()) return;
    AudioSystem* a = audio();
    a->stop(voice_);
    voice_ = {};
    for (const OneShot& s : one_shots_) a->stop(s.voice);
    one_shots_.clear();
}

void AudioSource::pause() {
    AudioSystem* a = audio();
    a->pause(voice_, now());
    for (const OneShot& s : one_shots_) a->pause(s.voice, now());
}

void AudioSource::unpause() {
    if (!active_and_enabled()) return;
    AudioSystem* a = audio();
    a->resume(voice_, now());
    for (const OneShot& s : one_shots_) a->resume(s.voice, now());
}

bool AudioSource::is_playing() const { return voice_ && audio()->is_playing(voice_, now()); }

bool AudioSource::is_paused() const { return voice_ && audio()->state(voice_, now()) == VoiceState::paused; }

double AudioSource::time() const { return voice_ ? audio()->position(voice_, now()) : 0.0; }

double AudioSource::output_time() const { return voice_ ? audio()->output_position(voice_, now()) : 0.0; }

float AudioSource::audible_gain() const {
    if (!voice_) return 0.0f;
    AudioSystem* a = audio();
    return a->is_playing(voice_, now()) ? a->audible_gain(voice_) : 0.0f;
}

void AudioSource::play_one_shot(const ClipPtr& clip, float volume) {
    if (!active_and_enabled() || !clip) return;
    // The looping flag belongs to the source's own clip, never to a one-shot.
    VoiceParams p = params_for(volume);
    p.loop = false;
    // An empty id, as for a clip with no frames, is not recorded, so the list holds only voices
    // that really started.
    if (VoiceId v = audio()->play(clip, p, now())) one_shots_.push_back(OneShot{v, volume});
}

int AudioSource::one_shots_playing() const {
    AudioSystem* a = audio();
    return static_cast<int>(std::count_if(one_shots_.begin(), one_shots_.end(),
                                          [&](const OneShot& s) { return a->is_playing(s.voice, now()); }));
}

void AudioSource::awake() {
    if (!scene_audio_) scene_audio_ = &scene().system<AudioScene>();
    scene_audio_->add(*this);
}

void AudioSource::on_enable() {
    if (!settings_.play_on_awake) return;
    // A clip given after the component was added still plays: the scene's
    // audio system starts it at the end of the frame.
    if (settings_.clip)
        play();
    else
        awake_play_pending_ = true;
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { stop(); }

void AudioSource::sync(AudioSystem& a, Nanos t) {
    if (awake_play_pending_ && settings_.clip) play();
    // Ended voices are dropped before the movement test, because that test returns early for
    // sources that are not spatial or have not moved.
    std::erase_if(one_shots_, [&](const OneShot& s) { return a.state(s.voice, t) == VoiceState::stopped; });
    if (voice_ && a.state(voice_, t) == VoiceState::stopped) voice_ = {};
    if (!settings_.spatial || transform().version() == last_version_) return;
    last_version_ = transform().version();
    if (voice_) a.update(voice_, params_for(settings_.volume));
    for (const OneShot& s : one_shots_) {
        VoiceParams p = params_for(s.volume);
        // params_for copies the source's loop setting, so it is cleared again here; otherwise a
        // one-shot would start looping once its object moved.
        p.loop = false;
        a.update(s.voice, p);
    }
}

}  // namespace talmesa
