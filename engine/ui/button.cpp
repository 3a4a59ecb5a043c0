/*
 * Follows one pointer from press to lift and turns it into events and a tint. pointer_down stores
 * the pointer's id, and a drag or lift with another id is ignored. The state is updated before an
 * event runs, so handlers already see the new one.
 */
#include "engine/ui/button.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/ui_image.hpp"

namespace talmesa {

UiImage* tint_target(const Handle<UiImage>& target, const GameObject& object) {
    if (UiImage* img = target.get()) return img;
    return object.get_component<UiImage>();
}

void Button::click() {
    if (interactable) on_click.invoke();
}

void Button::pointer_down(const UiPointerEvent& e) {
    if (!interactable || pointer_) return;
    pointer_ = e.pointer_id;
    inside_ = true;
    refresh_tint();
    on_press.invoke();
}

void Button::pointer_drag(const UiPointerEvent& e) {
    if (pointer_ != e.pointer_id) return;
    inside_ = e.inside;
    refresh_tint();
}

void Button::pointer_up(const UiPointerEvent& e) {
    if (pointer_ != e.pointer_id) return;
    pointer_.reset();
    inside_ = false;
    refresh_tint();
    on_release.invoke();
    if (e.inside && !e.cancelled && interactable) on_click.invoke();
}

// pointer_ stays set, so the later pointer_up still matches and invokes on_release.
void Button::on_disable() {
    // The UI system cancels the pointer next frame; show the normal state now.
    inside_ = false;
    refresh_tint();
}

void Button::refresh_tint() {
    if (UiImage* img = tint_target(target_graphic, game_object())) img->set_tint(tint.pick(interactable, pressed_inside()));
}

}  // namespace talmesa
