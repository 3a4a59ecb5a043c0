#pragma once
// The platform's part of every frame: input in (SDL events, then the script),
// drawing out (scene, UI, screenshots, swap). Any part may be missing: a
// headless run has no window, events or drawer, and still plays a script.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"

namespace talmesa {

class FrameDrawer;
class ScriptPlayer;
class SdlEventPump;
class Window;

struct PlatformParts {
    Window* window = nullptr;
    SdlEventPump* events = nullptr;
    ScriptPlayer* script = nullptr;
    FrameDrawer* drawer = nullptr;
};

class PlatformHooks final : public FrameHooks {
public:
    using SteadyClock = std::chrono::steady_clock;

    // `launched` is when the program started, for the first-frame time.
    explicit PlatformHooks(PlatformParts parts, SteadyClock::time_point launched = SteadyClock::now());

    // Saves the image of frame `frame` (the first frame is 1) to `file`.
    void screenshot_at_frame(std::filesystem::path file, std::int64_t frame);

    void begin_frame(Engine& engine) override;
    void end_frame(Engine& engine, Scene& scene) override;

    // Milliseconds from launch to the first frame on screen (none headless).
    std::optional<double> first_frame_ms() const { return first_frame_ms_; }
    int screenshots_written() const { return screenshots_written_; }

private:
    struct FrameShot {
        std::filesystem::path file;
        std::int64_t frame;
    };

    PlatformParts parts_;
    SteadyClock::time_point launched_;
    std::vector<FrameShot> frame_shots_;
    std::optional<double> first_frame_ms_;
    int screenshots_written_ = 0;
};

}  // namespace talmesa
