/*
 * Keeps the ids of the fingers on the pedal and invokes events only when the list goes from empty
 * to one finger or back to empty. The list changes before an event runs, so held() is already up
 * to date in a handler.
 */
#include "engine/ui/pedal.hpp"

#include <algorithm>

#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"

namespace talmesa {

void Pedal::pointer_down(const UiPointerEvent& e) {
    if (!interactable || std::find(pointers_.begin(), pointers_.end(), e.pointer_id) != pointers_.end()) return;
    pointers_.push_back(e.pointer_id);
    refresh_tint();
    if (pointers_.size() == 1) on_press.invoke();
}

void Pedal::pointer_up(const UiPointerEvent& e) {
    auto it = std::find(pointers_.begin(), pointers_.end(), e.pointer_id);
    if (it == pointers_.end()) return;
    pointers_.erase(it);
    refresh_tint();
    if (pointers_.empty()) on_release.invoke();
}

void Pedal::late_update() {
    // Turned off under the finger: let go at once rather than at the lift.
    if (!interactable && !pointers_.empty()) {
        // With the ids gone, a later lift finds no match in pointer_up, so on_release is not
        // repeated.
        pointers_.clear();
        on_release.invoke();
    }
    refresh_tint();
}

void Pedal::refresh_tint() {
    if (UiImage* img = tint_target(target_graphic, game_object())) img->set_tint(tint.pick(interactable, held()));
}

}  // namespace talmesa
