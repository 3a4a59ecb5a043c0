#pragma once
// A horizontal slider: pressing on it jumps the value to the finger, dragging
// follows it. The fill (a child image stretched from the left edge) and the
// handle (a child anchored at the value) are moved by setting their anchors'
// x, so they can be styled freely otherwise.
#include "engine/core/handle.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class RectTransform;

class Slider : public UiWidget {
public:
    Handle<RectTransform> fill_rect;
    Handle<RectTransform> handle_rect;
    // Fired once for each change of the value, with the new value.
    UiEvent<float> on_value_changed;

    float min_value() const { return min_; }
    float max_value() const { return max_; }
    bool whole_numbers() const { return whole_; }
    // Keeps the value within the new range (and whole); fires if that changes it.
    void set_range(float min_value, float max_value);
    void set_whole_numbers(bool whole);

    float value() const { return value_; }
    void set_value(float v);
    // For loading a saved setting: moves the slider without telling anyone.
    void set_value_without_notify(float v);
    float normalized_value() const;
    void set_normalized_value(float t);

    // A tenth of the range per press (one for whole numbers).
    bool focusable() const override { return interactable; }
    bool nudge(int direction) override;

    void start() override { refresh_visuals(); }
    void pointer_down(const UiPointerEvent& e) override;
    void pointer_drag(const UiPointerEvent& e) override;
    void pointer_up(const UiPointerEvent& e) override;
    bool dragging() const { return dragging_; }

private:
    float constrain(float v) const;
    bool assign(float v);  // true when the value changed
    void follow(const UiPointerEvent& e);
    void refresh_visuals();

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
    bool dragging_ = false;
    int pointer_ = 0;
};

}  // namespace talmesa
