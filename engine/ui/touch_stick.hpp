#pragma once
// A round steering pad. The finger that goes down on it drags the knob
// within `radius` of the pad's centre; value() is the knob's offset over the
// radius, -1..1 on each axis with y up positive, never longer than 1. On
// release the knob springs back to the centre and the value to zero.
#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class RectTransform;

class TouchStick : public UiWidget {
public:
    // Reference pixels; 0 means half the pad's smaller side.
    float radius = 0.0f;
    // Offsets shorter than this fraction of the radius read as zero; beyond
    // it the value grows from zero again, so it never jumps.
    float dead_zone = 0.0f;
    // Moved by its anchored position; anchor it at the pad's centre.
    Handle<RectTransform> knob;

    glm::vec2 value() const { return value_; }
    bool held() const { return held_; }

    void pointer_down(const UiPointerEvent& e) override;
    void pointer_drag(const UiPointerEvent& e) override;
    void pointer_up(const UiPointerEvent& e) override;

private:
    void follow(const UiPointerEvent& e);
    void release();

    glm::vec2 value_{0.0f};
    bool held_ = false;
    int pointer_ = 0;
};

}  // namespace talmesa
