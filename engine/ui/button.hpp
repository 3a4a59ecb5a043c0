#pragma once
// A tappable button. A click is a press and a release on the same button
// with the same pointer, the release over the button; a release elsewhere is
// no click. Every on_press is followed by one on_release (also when the
// button is hidden while held), which the hold-to-use buttons (the horn) use.
// One pointer at a time: other fingers that land on a held button are ignored.
#include <optional>

#include "engine/core/handle.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class Button : public UiWidget {
public:
    UiTint tint;
    // The image tinted by state; the one on the button's own object when empty.
    Handle<UiImage> target_graphic;

    UiEvent<> on_click;
    UiEvent<> on_press;
    UiEvent<> on_release;

    bool pressed() const { return pointer_.has_value(); }
    // Held with the pointer over the button (what the pressed tint shows).
    bool pressed_inside() const { return pointer_.has_value() && inside_; }

    // Clicks as a tap would, when interactable (keyboard shortcuts, tests).
    void click();

    bool focusable() const override { return interactable; }

    void pointer_down(const UiPointerEvent& e) override;
    void pointer_drag(const UiPointerEvent& e) override;
    void pointer_up(const UiPointerEvent& e) override;
    void late_update() override { refresh_tint(); }
    void on_disable() override;

private:
    void refresh_tint();

    std::optional<int> pointer_;
    bool inside_ = false;
};

// Finds the image a tint applies to: the given one, else the object's own.
UiImage* tint_target(const Handle<UiImage>& target, const GameObject& object);

}  // namespace talmesa
