#pragma once
// Voices mixed by OpenAL Soft on the default device.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_output.hpp"

namespace talmesa {

class Log;

class OpenAlOutput final : public AudioOutput {
public:
    // Opens the default device; null (and `why` says so) when there is none.
    // OpenAL reads its configuration once per process, at the first call.
    static std::unique_ptr<OpenAlOutput> open(Log& log, std::string* why);
    ~OpenAlOutput() override;

    bool silent() const override { return false; }
    std::string name() const override { return device_name_; }
    void start(std::uint32_t slot, const ClipPtr& clip, const VoiceParams& params, double offset) override;
    void update(std::uint32_t slot, const VoiceParams& params) override;
    void pause(std::uint32_t slot) override;
    void resume(std::uint32_t slot) override;
    void stop(std::uint32_t slot) override;
    std::optional<double> played_seconds(std::uint32_t slot) const override;
    void set_listener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) override;
    void set_master_gain(float gain) override;
    bool tick() override;

    // Sources playing or paused right now, and clip buffers held.
    std::size_t sources_in_use() const { return by_slot_.size(); }
    std::size_t buffers_held() const { return buffers_.size(); }

private:
    struct Buffer {
        ClipPtr clip;  // kept alive while the device holds its samples
        unsigned id = 0;
        int users = 0;
    };
    OpenAlOutput(Log& log, void* device, void* context);
    unsigned buffer_for(const ClipPtr& clip);
    unsigned take_source();
    void apply(unsigned source, const VoiceParams& params);

    Log& log_;
    void* device_;   // ALCdevice*
    void* context_;  // ALCcontext*
    std::string device_name_;
    bool float_buffers_ = false;
    bool out_of_sources_said_ = false;
    int frames_since_check_ = 0;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    struct Playing {
        unsigned source = 0;
        const AudioClip* clip = nullptr;
    };
    std::unordered_map<std::uint32_t, Playing> by_slot_;
    std::vector<unsigned> free_sources_;
    std::size_t sources_made_ = 0;
};

}  // namespace talmesa
