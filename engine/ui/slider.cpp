/*
 * Turns presses, drags and nudges into a value within the range, and shows it by moving the
 * anchors of the fill and handle. Input ends in set_value, which tells listeners only when the
 * constrained value differs from the old one, after the visuals have moved. The pointer that
 * starts a drag owns it until its own pointer_up.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.hpp"

namespace talmesa {

float Slider::constrain(float v) const {
    // NaN would slip through the clamp, so anything not finite becomes min_ first.
    if (!std::isfinite(v)) v = min_;
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return whole_ ? std::round(v) : v;
}

bool Slider::assign(float v) {
    const float next = constrain(v);
    if (next == value_) return false;
    value_ = next;
    refresh_visuals();
    return true;
}

void Slider::set_value(float v) {
    if (assign(v)) on_value_changed.invoke(value_);
}

void Slider::set_value_without_notify(float v) { assign(v); }

bool Slider::nudge(int direction) {
    if (!interactable || direction == 0) return false;
    // Over a reversed range this step is negative, so a positive direction still leads towards
    // max_.
    const float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
    set_value(value_ + (direction > 0 ? step : -step));
    return true;
}

void Slider::set_range(float min_value, float max_value) {
    min_ = min_value;
    max_ = max_value;
    // Needed even when the value stays, as assign then skips the visuals: 5 sits at 0.5 in 0..10
    // but at 0.25 in 0..20.
    refresh_visuals();
    set_value(value_);
}

void Slider::set_whole_numbers(bool whole) {
    whole_ = whole;
    set_value(value_);
}

float Slider::normalized_value() const {
    if (max_ == min_) return 0.0f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float t) { set_value(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::follow(const UiPointerEvent& e) {
    const float width = e.rect.width();
    if (width <= 0.0f) return;
    set_normalized_value((e.position.x - e.rect.min.x) / width);
}

void Slider::pointer_down(const UiPointerEvent& e) {
    if (!interactable || dragging_) return;
    dragging_ = true;
    pointer_ = e.pointer_id;
    follow(e);
}

void Slider::pointer_drag(const UiPointerEvent& e) {
    if (dragging_ && e.pointer_id == pointer_ && interactable) follow(e);
}

void Slider::pointer_up(const UiPointerEvent& e) {
    if (dragging_ && e.pointer_id == pointer_) dragging_ = false;
}

void Slider::refresh_visuals() {
    const float t = normalized_value();
    if (RectTransform* fill = fill_rect.get()) fill->anchor_max.x = t;
    if (RectTransform* handle = handle_rect.get()) {
        handle->anchor_min.x = t;
        handle->anchor_max.x = t;
    }
}

}  // namespace talmesa
