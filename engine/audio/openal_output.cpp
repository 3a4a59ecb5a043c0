/*
 * Plays voices through OpenAL by mapping the caller's slot numbers to sources. start uploads the
 * clip into a buffer shared by its voices, takes a source from a pool that grows on demand, and
 * records the pair; later calls look the slot up and do nothing if it has no source. stop returns
 * the source to the pool and lowers the buffer's user count, and tick later frees buffers that are
 * neither playing nor held elsewhere. tick also reports, at intervals, whether the device is still
 * connected.
 */
#include "engine/audio/openal_output.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/log.hpp"

namespace talmesa {

namespace {

// OpenAL Soft's default limit is 256; a city needs far fewer at once, and a
// voice that finds none left still plays on in state, just unheard.
constexpr std::size_t kMaxSources = 128;
// How often (in frames) to ask whether the device is still there.
constexpr int kConnectionCheckFrames = 30;

// The class stores both handles as void pointers, so its header needs no OpenAL types; these two
// turn them back.
ALCdevice* as_device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* as_context(void* p) { return static_cast<ALCcontext*>(p); }

// Our world is left-handed (+x right when looking along +z); OpenAL's is
// right-handed (+x right when looking along -z). Mirroring z maps one onto the other.
void put_vector(ALenum what, glm::vec3 v) { alListener3f(what, v.x, v.y, -v.z); }

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(Log& log, std::string* why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (why) *why = "no audio device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        // A device cannot be closed while it still has a context, so the context goes first.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (why) *why = "the audio device would not start";
        return nullptr;
    }
    // The constructor makes OpenAL calls at once, so the context must already be current. It is
    // private, which rules out make_unique.
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(log, device, context));
}

OpenAlOutput::OpenAlOutput(Log& log, void* device, void* context) : log_(log), device_(device), context_(context) {
    const ALCchar* name = alcGetString(as_device(device_), ALC_DEVICE_SPECIFIER);
    device_name_ = name ? name : "OpenAL";
    // Decides in buffer_for whether float samples are uploaded as they are or converted to 16
    // bits.
    float_buffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    // Sources fade as 1 / distance between their near and far limits.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, 1.0f);
}

OpenAlOutput::~OpenAlOutput() {
    // Teardown order matters: a buffer attached to a source cannot be deleted, so sources are
    // stopped, detached and deleted before the buffers. The context must stay current until then,
    // and the device closes last.
    for (auto& [slot, playing] : by_slot_) {
        alSourceStop(playing.source);
        alSourcei(playing.source, AL_BUFFER, 0);
        free_sources_.push_back(playing.source);
    }
    by_slot_.clear();
    if (!free_sources_.empty()) alDeleteSources(static_cast<ALsizei>(free_sources_.size()), free_sources_.data());
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(as_context(context_));
    alcCloseDevice(as_device(device_));
}

unsigned OpenAlOutput::buffer_for(const ClipPtr& clip) {
    // The key is a raw address, but the entry also holds a ClipPtr, so no other clip can take that
    // address while the entry exists.
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
    ALuint id = 0;
    // OpenAL keeps an error until it is read, so an old one is cleared to make the check below
    // speak for this call alone. A return of 0 tells start that there is no buffer.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    const bool stereo = clip->channels() == 2;
    const auto rate = static_cast<ALsizei>(clip->sample_rate());
    if (clip->format() == SampleFormat::int16) {
        alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->data(),
                     static_cast<ALsizei>(clip->data_bytes()), rate);
    } else if (float_buffers_) {
        alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, clip->data(),
                     static_cast<ALsizei>(clip->data_bytes()), rate);
    } else {
        std::vector<std::int16_t> pcm(clip->float_samples().size());
        std::transform(clip->float_samples().begin(), clip->float_samples().end(), pcm.begin(), [](float v) {
            // Clamping keeps values beyond full scale from overflowing 16 bits: 1.5 becomes 32767,
            // and 0.5 becomes 16383 after truncation.
            return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        });
        alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), rate);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    // The user count starts at 0 and is raised by start only once a source is playing. If no
    // source is free, the buffer stays cached for the next attempt.
    buffers_.emplace(clip.get(), Buffer{clip, id, 0});
    return id;
}

unsigned OpenAlOutput::take_source() {
    if (!free_sources_.empty()) {
        const unsigned s = free_sources_.back();
        free_sources_.pop_back();
        return s;
    }
    // Counts sources created, not those in use. Stopped sources go back to the pool without being
    // deleted, so the count does not fall.
    if (sources_made_ >= kMaxSources) return 0;
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;
    ++sources_made_;
    return s;
}

// Sets each property in both branches because a pooled source still carries those of its previous
// voice, such as a rolloff of 0 from one that was not spatial.
void OpenAlOutput::apply(unsigned source, const VoiceParams& p) {
    alSourcef(source, AL_GAIN, p.volume);
    alSourcef(source, AL_PITCH, p.pitch);
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.spatial) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, p.min_distance);
        alSourcef(source, AL_MAX_DISTANCE, p.max_distance);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // On the listener itself: no panning, and no fading with distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void OpenAlOutput::start(std::uint32_t slot, const ClipPtr& clip, const VoiceParams& params, double offset) {
    // A slot that is still playing gives up its source first; overwriting its map entry would lose
    // the source and leave the buffer's count too high.
    stop(slot);
    const unsigned buffer = buffer_for(clip);
    // Nothing is recorded on failure, so later calls for the slot do nothing and played_seconds
    // gives no value.
    if (buffer == 0) return;
    const unsigned source = take_source();
    if (source == 0) {
        // Logged once per output, since a busy scene could otherwise repeat it for each new sound.
        if (!out_of_sources_said_) {
            out_of_sources_said_ = true;
            log_.line("sound: all " + std::to_string(kMaxSources) + " device voices busy; extra sounds play unheard");
        }
        return;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    apply(source, params);
    if (offset > 0.0) alSourcef(source, AL_SEC_OFFSET, static_cast<float>(offset));
    alSourcePlay(source);
    buffers_.at(clip.get()).users += 1;
    by_slot_[slot] = Playing{source, clip.get()};
}

void OpenAlOutput::update(std::uint32_t slot, const VoiceParams& params) {
    if (auto it = by_slot_.find(slot); it != by_slot_.end()) apply(it->second.source, params);
}

void OpenAlOutput::pause(std::uint32_t slot) {
    if (auto it = by_slot_.find(slot); it != by_slot_.end()) alSourcePause(it->second.source);
}

void OpenAlOutput::resume(std::uint32_t slot) {
    // Playing a paused source continues from where it stopped.
    if (auto it = by_slot_.find(slot); it != by_slot_.end()) alSourcePlay(it->second.source);
}

void OpenAlOutput::stop(std::uint32_t slot) {
    auto it = by_slot_.find(slot);
    if (it == by_slot_.end()) return;
    alSourceStop(it->second.source);
    // Detaching the buffer lets tick delete it while the source waits in the pool.
    alSourcei(it->second.source, AL_BUFFER, 0);
    free_sources_.push_back(it->second.source);
    if (auto b = buffers_.find(it->second.clip); b != buffers_.end()) b->second.users -= 1;
    by_slot_.erase(it);
}

std::optional<double> OpenAlOutput::played_seconds(std::uint32_t slot) const {
    auto it = by_slot_.find(slot);
    if (it == by_slot_.end()) return std::nullopt;
    ALfloat seconds = 0.0f;
    alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
    return static_cast<double>(seconds);
}

void OpenAlOutput::set_listener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    put_vector(AL_POSITION, position);
    // z is negated as in put_vector, so our forward (0, 0, 1) becomes (0, 0, -1), the way an
    // OpenAL listener faces by default.
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlOutput::set_master_gain(float gain) { alListenerf(AL_GAIN, gain); }

bool OpenAlOutput::tick() {
    // Buffers of clips nobody else holds any more are given back.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        // A use count of 1 is this entry's own reference. Both tests are needed: the buffer must
        // be off all sources, and no one outside may still hold the clip for another play.
        if (it->second.users == 0 && it->second.clip.use_count() == 1) {
            alDeleteBuffers(1, &it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
    // With a limit of 30, calls 1 to 29 return here and the 30th asks the device.
    if (++frames_since_check_ < kConnectionCheckFrames) return true;
    frames_since_check_ = 0;
    if (alcIsExtensionPresent(as_device(device_), "ALC_EXT_disconnect") != ALC_TRUE) return true;
    // Starts as connected, so a query that writes nothing does not count as a lost device.
    ALCint connected = 1;
    alcGetIntegerv(as_device(device_), ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

}  // namespace talmesa
