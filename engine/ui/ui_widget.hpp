#pragma once
// What the UI system tells an interactive widget (button, slider, text
// field, touch stick, pedal). A pointer belongs to the widget it went down on
// until it lifts: that widget alone gets its drags and its release, wherever
// the finger goes, so two fingers on two widgets never mix.
#include <glm/glm.hpp>

#include <optional>

#include "engine/core/component.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_rect.hpp"

namespace talmesa {

class UiImage;
class UiSystem;

struct UiPointerEvent {
    int pointer_id = 0;
    glm::vec2 position{0.0f};  // window pixels, y down
    glm::vec2 start{0.0f};     // where the pointer went down
    UiRect rect;               // the widget's rect this frame
    glm::vec2 scale{1.0f};     // window pixels per reference pixel inside the widget
    bool inside = false;       // the widget is what the pointer is over now (topmost)
    // On a release: the widget was hidden, disabled or destroyed, or the
    // pointer vanished, rather than the finger lifting.
    bool cancelled = false;
};

class UiWidget : public Component {
public:
    bool interactable = true;

    // --- focus navigation (arrows, D-pad or stick; Enter or A; Esc or B) ---
    // Picked first when a screen comes up with nothing focused.
    bool preferred_focus = false;
    // Esc or B presses it from anywhere on its screen: the back and close
    // buttons. Of several reachable ones the highest rank wins.
    int cancel_rank = 0;
    // A key or pad button that presses it, as a tap would, whenever a tap
    // could reach it (the city's garage button); Key::unknown for none.
    Key shortcut_key = Key::unknown;
    std::optional<PadButton> shortcut_pad;

    // Whether the arrows stop on it (on a navigable canvas, when a tap could reach it).
    virtual bool focusable() const { return false; }
    // Left or right (-1, +1) on the focused widget, for those with a value of
    // their own (a slider); true when it used the press.
    virtual bool nudge(int /*direction*/) { return false; }
    // Takes typed text (a text field): a gamepad opens the on-screen keyboard for it.
    virtual bool takes_text() const { return false; }

    void awake() override;

    virtual void pointer_down(const UiPointerEvent& /*e*/) {}
    virtual void pointer_drag(const UiPointerEvent& /*e*/) {}
    virtual void pointer_up(const UiPointerEvent& /*e*/) {}

    // Keyboard focus (text fields): typing while focused, and the end of it.
    virtual void focus_gained() {}
    virtual void focus_lost() {}
    virtual void typed(const Input& /*input*/) {}

    // The scene's UI system (made by awake, so present from then on).
    UiSystem& ui() const;
};

// Tint colours for a widget's image by state, multiplied into its colour.
struct UiTint {
    glm::vec4 normal{1.0f};
    glm::vec4 pressed{0.75f, 0.75f, 0.75f, 1.0f};
    glm::vec4 disabled{0.7f, 0.7f, 0.7f, 0.5f};

    glm::vec4 pick(bool interactable, bool pressed_now) const {
        if (!interactable) return disabled;
        return pressed_now ? pressed : normal;
    }
};

}  // namespace talmesa
