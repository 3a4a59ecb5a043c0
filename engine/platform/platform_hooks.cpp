/*
 * Carries out the platform's share of a frame on either side of the game's own work: begin_frame
 * feeds input to the engine, and end_frame collects due screenshots, draws and swaps. Shots asked
 * for by the script and those queued by screenshot_at_frame are merged into one list, so a single
 * pixel read serves each file due that frame. The parts are borrowed pointers that the hooks never
 * free, so they must outlive them.
 */
#include "engine/platform/platform_hooks.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/frame_drawer.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/script_player.hpp"
#include "engine/platform/sdl_events.hpp"
#include "engine/platform/window.hpp"

namespace talmesa {

PlatformHooks::PlatformHooks(PlatformParts parts, SteadyClock::time_point launched)
    : parts_(parts), launched_(launched) {}

void PlatformHooks::screenshot_at_frame(std::filesystem::path file, std::int64_t frame) {
    frame_shots_.push_back(FrameShot{std::move(file), frame});
}

void PlatformHooks::begin_frame(Engine& engine) {
    if (parts_.events) parts_.events->pump(engine);
    if (parts_.script) {
        Scene* scene = engine.scene();
        parts_.script->feed(engine.clock().run_time_ns(), engine.input(), engine.log(),
                            [scene](std::string_view name) -> std::optional<glm::vec2> {
                                if (!scene) return std::nullopt;
                                return ui_tap_point(*scene, name);
                            });
        if (parts_.script->quit_requested()) engine.request_quit();
    }
}

void PlatformHooks::end_frame(Engine& engine, Scene& scene) {
    std::vector<std::filesystem::path> shots;
    if (parts_.script) shots = parts_.script->take_screenshot_requests();
    const std::int64_t frame = engine.clock().frame_count();
    // Matches by equality, so a shot queued for a frame that has already ended is not taken late.
    for (const FrameShot& s : frame_shots_)
        if (s.frame == frame) shots.push_back(s.file);

    // Tested only after the requests were taken, so a headless run still reports each shot it
    // drops.
    if (!parts_.window || !parts_.drawer) {
        for (const auto& file : shots)
            engine.log().line("screenshot " + file.string() + " skipped: a headless run draws nothing");
        return;
    }
    parts_.drawer->draw(scene, parts_.window->drawable_size());
    if (!shots.empty()) {
        // Read before the swap: afterwards the back buffer's content is undefined.
        const Image image = parts_.drawer->read_pixels();
        for (const auto& file : shots)
            if (write_png(file, image, engine.log())) ++screenshots_written_;
    }
    parts_.window->swap();
    // The empty optional means no swap has happened yet, so the time is taken once, just after the
    // first one.
    if (!first_frame_ms_) {
        first_frame_ms_ = std::chrono::duration<double, std::milli>(SteadyClock::now() - launched_).count();
        char text[64];
        std::snprintf(text, sizeof text, "first frame after %.0f ms", *first_frame_ms_);
        engine.log().line(text);
    }
}

}  // namespace talmesa
