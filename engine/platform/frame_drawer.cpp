/*
 * Owns one renderer and one reusable UI list, and runs each frame through them in a fixed order;
 * the tap lookup at the end needs only a scene.
 */
#include "engine/platform/frame_drawer.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

struct FrameDrawer::Parts {
    Renderer renderer;
    UiDrawList ui;  // kept between frames so its storage is reused
};

FrameDrawer::FrameDrawer() : parts_(std::make_unique<Parts>()) {}
FrameDrawer::~FrameDrawer() = default;

bool FrameDrawer::init(Log& log) { return parts_->renderer.init(log); }

void FrameDrawer::draw(Scene& scene, glm::ivec2 size) {
    parts_->renderer.render(scene, size);
    parts_->ui.clear();
    // A scene without a UiSystem gets no UI pass; the list was cleared above, so nothing from the
    // previous frame lingers in it.
    if (UiSystem* ui = scene.find_system<UiSystem>()) {
        ui->build_draw_list(parts_->ui, size);
        parts_->renderer.render_ui(parts_->ui, size);
    }
}

Image FrameDrawer::read_pixels() { return parts_->renderer.read_pixels(); }

void FrameDrawer::set_quality(int level) { parts_->renderer.set_quality(level); }

FrameStats FrameDrawer::stats() const { return parts_->renderer.stats(); }

std::optional<glm::vec2> ui_tap_point(Scene& scene, std::string_view name) {
    UiSystem* ui = scene.find_system<UiSystem>();
    GameObject* object = scene.find(name);
    // Three misses give the same empty result: no UI system, no object of that name, or an object
    // without a screen rectangle.
    if (!ui || !object) return std::nullopt;
    const std::optional<UiRect> rect = ui->screen_rect(*object);
    if (!rect) return std::nullopt;
    return rect->center();
}

}  // namespace talmesa
