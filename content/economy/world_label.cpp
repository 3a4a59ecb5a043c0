/*
 * Works out in each late update whether a label may be seen and where on the screen it belongs.
 * The tests run in turn: a usable camera and screen, distance and side, then the point inside the
 * view. The first that fails hides the label and ends the update. Only a point that passes them
 * moves the label, and the panel test then has the last word.
 */
#include "content/economy/world_label.hpp"

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void WorldLabel::show(bool shown) {
    if (label && label->active_self() != shown) label->set_active(shown);
}

void WorldLabel::on_disable() { show(false); }

bool WorldLabel::under_a_panel(glm::ivec2 screen) const {
    if (keep_clear.empty()) return false;
    const UiSystem& ui = scene().system<UiSystem>();
    const std::optional<UiRect> mine = ui.screen_rect(*label, screen);
    if (!mine) return false;
    for (const Handle<GameObject>& panel : keep_clear) {
        if (!panel || !panel->active()) continue;
        // A panel that stepped aside keeps its place but is not drawn.
        if (const UiImage* image = panel->get_component<UiImage>(); image && !image->enabled()) continue;
        const std::optional<UiRect> r = ui.screen_rect(*panel, screen);
        // Strict comparisons: a label ending at x 100 does not meet a panel starting at 100.
        if (r && mine->min.x < r->max.x && r->min.x < mine->max.x && mine->min.y < r->max.y && r->min.y < mine->max.y)
            return true;
    }
    return false;
}

void WorldLabel::late_update() {
    if (!label) return;
    const glm::ivec2 screen = input().screen_size();
    Camera* cam = camera.get();
    if (!cam || !cam->active_and_enabled() || screen.x <= 0 || screen.y <= 0) {
        show(false);
        return;
    }
    const glm::vec3 at = transform().position();
    const glm::vec3 eye = cam->transform().position();
    const glm::vec3 to_eye = eye - at;
    const glm::vec3 out = transform().rotation() * facing;
    // An eye exactly in the plane of the place gives a dot of zero and counts as behind.
    if (glm::length(to_eye) > max_distance || glm::dot(to_eye, out) <= 0.0f) {
        show(false);
        return;
    }
    const glm::vec3 p = cam->world_to_viewport_point(at, static_cast<float>(screen.x) / static_cast<float>(screen.y));
    if (p.z <= 0.0f || p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f) {
        show(false);
        return;
    }
    if (RectTransform* rt = label->get_component<RectTransform>()) {
        // Anchored at the point itself, so the layer's scale does not matter.
        rt->anchor_min = rt->anchor_max = {p.x, p.y};
        rt->anchored_position = {0.0f, 0.0f};
    }
    // Asked last, because the overlap is measured from the label's rect, which the anchors above
    // have just moved.
    show(!under_a_panel(screen));
}

}  // namespace talmesa
