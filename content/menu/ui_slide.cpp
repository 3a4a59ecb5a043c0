/*
 * Places a UI element at the position it had on start plus its transform's current local offset,
 * starting from that stored base so repeated frames don't accumulate.
 */
#include "content/menu/ui_slide.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace talmesa {

void UiSlide::start() {
    if (const RectTransform* rt = game_object().get_component<RectTransform>()) base_ = rt->anchored_position;
    late_update();
}

void UiSlide::late_update() {
    if (RectTransform* rt = game_object().get_component<RectTransform>()) {
        const glm::vec3 p = transform().local_position();
        rt->anchored_position = base_ + glm::vec2(p.x, p.y);
    }
}

}  // namespace talmesa
