#pragma once
// Where the platform meets the renderer and the UI: drawing a frame (scene,
// then the UI's draw list over it), reading it back, and finding a UI object
// on screen for scripted taps.
#include <memory>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/render/renderer.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class Log;
class Scene;
class GameObject;

class FrameDrawer {
public:
    FrameDrawer();
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // Needs the window's GL context current.
    bool init(Log& log);
    void draw(Scene& scene, glm::ivec2 framebuffer_size);
    // The frame just drawn, RGBA, top row first.
    Image read_pixels();
    void set_quality(int level);
    FrameStats stats() const;  // what the last frame cost

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The centre of the shown UI object `name` in window pixels, if there is one.
std::optional<glm::vec2> ui_tap_point(Scene& scene, std::string_view name);

}  // namespace talmesa
