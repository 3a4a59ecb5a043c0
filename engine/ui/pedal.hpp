#pragma once
// A touch button that is held while any finger that went down on it stays
// down, wherever it slides: brake, accelerator, hand brake. on_press when the
// first finger lands, on_release when the last one lifts (or the pedal is
// hidden or made non-interactable).
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class Pedal : public UiWidget {
public:
    UiTint tint;
    Handle<UiImage> target_graphic;  // the pedal's own image when empty

    UiEvent<> on_press;
    UiEvent<> on_release;

    bool held() const { return !pointers_.empty(); }
    std::size_t finger_count() const { return pointers_.size(); }

    void pointer_down(const UiPointerEvent& e) override;
    void pointer_up(const UiPointerEvent& e) override;
    void late_update() override;

private:
    void refresh_tint();

    std::vector<int> pointers_;
};

}  // namespace talmesa
