/*
 * Turns one pointer's position over a pad into a vector of length 0 to 1 and places the knob to
 * match. follow() serves both press and drag, while release() resets value and knob together.
 * Other pointers are ignored while one is held.
 */
#include "engine/ui/touch_stick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.hpp"

namespace talmesa {

void TouchStick::pointer_down(const UiPointerEvent& e) {
    if (!interactable || held_) return;
    held_ = true;
    pointer_ = e.pointer_id;
    follow(e);
}

void TouchStick::pointer_drag(const UiPointerEvent& e) {
    if (held_ && e.pointer_id == pointer_) follow(e);
}

void TouchStick::pointer_up(const UiPointerEvent& e) {
    if (held_ && e.pointer_id == pointer_) release();
}

void TouchStick::follow(const UiPointerEvent& e) {
    // If disabled while held, the next drag event lets go, so value_ stops steering.
    if (!interactable) {
        release();
        return;
    }
    const float radius_px = radius > 0.0f ? radius * e.scale.y : std::min(e.rect.width(), e.rect.height()) * 0.5f;
    if (radius_px <= 0.0f) return;
    // Window pixels are y down; the stick reads y up.
    glm::vec2 offset = (e.position - e.rect.center()) / radius_px;
    offset.y = -offset.y;
    const float length = glm::length(offset);
    if (length > 1.0f) offset /= length;
    const float clamped = std::min(length, 1.0f);

    // The cap keeps 1 - dz above zero for the division below.
    const float dz = std::clamp(dead_zone, 0.0f, 0.99f);
    if (clamped <= dz || clamped == 0.0f)
        value_ = glm::vec2(0.0f);
    else
        value_ = offset * ((clamped - dz) / (1.0f - dz) / clamped);

    // The knob's offset is in the pad's reference pixels (anchored values are y up too).
    if (RectTransform* k = knob.get()) k->anchored_position = offset * radius_px / e.scale;
}

void TouchStick::release() {
    held_ = false;
    value_ = glm::vec2(0.0f);
    if (RectTransform* k = knob.get()) k->anchored_position = glm::vec2(0.0f);
}

}  // namespace talmesa
