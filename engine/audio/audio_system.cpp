/*
 * Keeps the state of voices by game time and passes each change on to an output that does the
 * mixing. Callers hold a VoiceId, which find() turns into a slot in voices_, or into nothing once
 * that playback has ended. Queries and changes that take a time run advance() first, which moves
 * playing voices forward and ends those that have run out, so even a question can free slots.
 * Ended slots go to free_slots_ and are reused by play().
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/openal_output.hpp"
#include "engine/core/log.hpp"

namespace talmesa {

namespace {
// Needed ahead of std::clamp and std::max, whose comparisons are false for NaN and could let it
// through.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// With min 1 and max 500, distance 4 gives 0.25, and 1000 is clamped to 500 and gives 0.002. The
// floor on the near distance avoids 0/0, and keeping far at or above near gives std::clamp ordered
// bounds.
float distance_gain(float distance, float min_distance, float max_distance) {
    const float near = std::max(min_distance, 1e-3f);
    const float far = std::max(max_distance, near);
    return near / std::clamp(distance, near, far);
}

VoiceParams sanitized(const VoiceParams& in) {
    const VoiceParams d;
    VoiceParams p = in;
    p.volume = std::clamp(finite_or(in.volume, d.volume), 0.0f, 1.0f);
    p.pitch = std::clamp(finite_or(in.pitch, d.pitch), AudioSystem::kMinPitch, AudioSystem::kMaxPitch);
    p.min_distance = std::max(finite_or(in.min_distance, d.min_distance), 0.01f);
    // Uses the already corrected minimum, so the two distances end up in order.
    p.max_distance = std::max(finite_or(in.max_distance, d.max_distance), p.min_distance);
    for (int i = 0; i < 3; ++i) p.position[i] = finite_or(in.position[i], 0.0f);
    return p;
}

std::unique_ptr<AudioSystem> AudioSystem::open(Log& log, AudioMode mode) {
    if (mode == AudioMode::headless) {
        log.line("sound: headless run, running silent");
        return std::make_unique<AudioSystem>(log, std::make_unique<SilentOutput>());
    }
    std::string why;
    if (auto device = OpenAlOutput::open(log, &why)) {
        log.line("sound: playing on " + device->name());
        return std::make_unique<AudioSystem>(log, std::move(device));
    }
    log.line("sound: " + why + ", running silent");
    return std::make_unique<AudioSystem>(log, std::make_unique<SilentOutput>());
}

AudioSystem::AudioSystem(Log& log, std::unique_ptr<AudioOutput> output) : log_(log), output_(std::move(output)) {
    output_->set_master_gain(master_volume_);
    push_listener();
}

AudioSystem::~AudioSystem() {
    // Runs while output_ still exists; members are destroyed only after this body.
    for (std::uint32_t slot = 0; slot < voices_.size(); ++slot)
        if (voices_[slot].live) output_->stop(slot);
}

void AudioSystem::set_master_volume(float volume) {
    const float v = std::clamp(finite_or(volume, 1.0f), 0.0f, 1.0f);
    if (v == master_volume_) return;
    master_volume_ = v;
    // While held, the volume is only stored; set_held(false) sends it on.
    if (!held_) output_->set_master_gain(v);
}

void AudioSystem::set_held(bool held) {
    if (held == held_) return;
    held_ = held;
    output_->set_master_gain(held ? 0.0f : master_volume_);
    for (std::uint32_t slot = 0; slot < voices_.size(); ++slot) {
        // Voices paused by their owner are skipped, so letting go does not start them.
        if (!voices_[slot].live || voices_[slot].state != VoiceState::playing) continue;
        if (held)
            output_->pause(slot);
        else
            output_->resume(slot);
    }
}

void AudioSystem::set_listener(glm::vec3 position, glm::quat rotation) {
    listener_position_ = position;
    listener_rotation_ = rotation;
    push_listener();
}

void AudioSystem::push_listener() {
    // Forward is +z and up is +y, turned by the listener's rotation.
    output_->set_listener(listener_position_, listener_rotation_ * glm::vec3(0, 0, 1),
                          listener_rotation_ * glm::vec3(0, 1, 0));
}

AudioSystem::Voice* AudioSystem::find(VoiceId id) {
    if (!id || id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    // A reused slot carries a newer generation, so an id from an earlier playback finds nothing.
    return v.live && v.generation == id.generation ? &v : nullptr;
}

const AudioSystem::Voice* AudioSystem::find(VoiceId id) const {
    return const_cast<AudioSystem*>(this)->find(id);
}

VoiceId AudioSystem::play(const ClipPtr& clip, const VoiceParams& params, Nanos now) {
    if (!clip || clip->frame_count() == 0) return {};
    // Voices that have run out give up their slots before one is chosen.
    advance(now);
    std::uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    Voice& v = voices_[slot];
    v.generation += 1;
    // Generation 0 means no voice, so the count skips it on wrapping.
    if (v.generation == 0) v.generation = 1;
    v.live = true;
    v.clip = clip;
    v.length = clip->length_ns();
    v.params = sanitized(params);
    v.state = VoiceState::playing;
    v.played = 0;
    v.last = now;
    ++live_;
    output_->start(slot, clip, v.params, 0.0);
    // Started while held (a click on the pause panel): it waits with the rest.
    if (held_) output_->pause(slot);
    return VoiceId{slot, v.generation};
}

void AudioSystem::update(VoiceId id, const VoiceParams& params) {
    Voice* v = find(id);
    if (!v) return;
    v->params = sanitized(params);
    output_->update(id.slot, v->params);
}

void AudioSystem::pause(VoiceId id, Nanos now) {
    // Time up to now is counted at the playing state first; a clip that has just run out ends
    // instead of pausing.
    advance(now);
    Voice* v = find(id);
    if (!v || v->state != VoiceState::playing) return;
    v->state = VoiceState::paused;
    output_->pause(id.slot);
}

void AudioSystem::resume(VoiceId id, Nanos now) {
    advance(now);
    Voice* v = find(id);
    if (!v || v->state != VoiceState::paused) return;
    v->state = VoiceState::playing;
    v->last = now;
    if (!held_) output_->resume(id.slot);
}

void AudioSystem::stop(VoiceId id) {
    if (find(id)) end(id.slot);
}

// The generation stays as it is, since play() raises it on reuse. Voices_ never shrinks, so
// advance() can call this in mid-loop.
void AudioSystem::end(std::uint32_t slot) {
    Voice& v = voices_[slot];
    output_->stop(slot);
    v.live = false;
    v.clip.reset();
    v.state = VoiceState::stopped;
    free_slots_.push_back(slot);
    --live_;
}

VoiceState AudioSystem::state(VoiceId id, Nanos now) {
    advance(now);
    const Voice* v = find(id);
    return v ? v->state : VoiceState::stopped;
}

double AudioSystem::position(VoiceId id, Nanos now) {
    advance(now);
    const Voice* v = find(id);
    return v ? to_seconds(v->played) : 0.0;
}

double AudioSystem::output_position(VoiceId id, Nanos now) {
    // Checked first because the slot may by now belong to another voice.
    if (!find(id)) return 0.0;
    if (auto heard = output_->played_seconds(id.slot)) return *heard;
    return position(id, now);
}

float AudioSystem::audible_gain(VoiceId id) const {
    const Voice* v = find(id);
    if (!v) return 0.0f;
    // Volume 0.5, master 0.8 and a distance fade of 0.25 give 0.1.
    float gain = held_ ? 0.0f : v->params.volume * master_volume_;
    if (v->params.spatial)
        gain *= distance_gain(glm::distance(v->params.position, listener_position_), v->params.min_distance,
                              v->params.max_distance);
    return gain;
}

const VoiceParams* AudioSystem::params(VoiceId id) const {
    const Voice* v = find(id);
    // Points into voices_, so a later play() that grows the vector invalidates it.
    return v ? &v->params : nullptr;
}

const ClipPtr* AudioSystem::clip(VoiceId id) const {
    const Voice* v = find(id);
    return v ? &v->clip : nullptr;
}

void AudioSystem::advance(Nanos now) {
    if (now == now_) return;
    const bool backwards = now < now_;
    now_ = now;
    for (std::uint32_t slot = 0; slot < voices_.size(); ++slot) {
        Voice& v = voices_[slot];
        if (!v.live) continue;
        // A clock that went back (a new engine on the same service) restarts
        // the count from here rather than stalling every voice.
        if (backwards || v.state != VoiceState::playing) {
            v.last = now;
            continue;
        }
        const Nanos elapsed = now - v.last;
        v.last = now;
        // Pitch scales game time into clip time: 16 ms at pitch 1.5 adds 24 ms.
        v.played += static_cast<Nanos>(std::llround(static_cast<double>(elapsed) * v.params.pitch));
        if (v.played < v.length) continue;
        // A loop keeps the remainder: 2.5 s into a 1 s clip becomes 0.5 s. Length is not zero here
        // because play() refuses empty clips.
        if (v.params.loop)
            v.played %= v.length;
        else
            end(slot);
    }
}

void AudioSystem::begin_frame(Nanos now) {
    advance(now);
    if (output_->tick()) return;
    log_.line("sound: audio device lost, running silent");
    for (std::uint32_t slot = 0; slot < voices_.size(); ++slot)
        if (voices_[slot].live) output_->stop(slot);
    // Voices_ is left alone, so playback goes on being counted by game time.
    output_ = std::make_unique<SilentOutput>();
}

}  // namespace talmesa
