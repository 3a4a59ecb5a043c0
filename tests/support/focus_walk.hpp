#pragma once
// Driving a scene's UI with keys and a pad, as a player without a mouse would.
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_widget.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::testing {

// Down for a frame, up the next.
inline void press(Harness& h, Key k) {
    h.engine().input().set_key(k, true);
    h.step();
    h.engine().input().set_key(k, false);
    h.step();
}
inline void press(Harness& h, PadButton b) {
    h.engine().input().set_gamepad_connected(true);
    h.engine().input().set_pad_button(b, true);
    h.step();
    h.engine().input().set_pad_button(b, false);
    h.step();
}

inline std::string name_of(const UiWidget* w) { return w ? w->game_object().name() : "(none)"; }

inline std::set<std::string> names_of(const std::vector<UiWidget*>& widgets) {
    std::set<std::string> out;
    for (const UiWidget* w : widgets) out.insert(name_of(w));
    return out;
}

// Every widget the arrows (or the D-pad) reach from where the first press
// puts the highlight, each step a real press: the highlight is put on each
// widget found and moved every way from there.
inline std::set<std::string> walk_by_arrows(Harness& h, bool pad = false) {
    UiSystem& ui = h.scene().system<UiSystem>();
    const Key keys[] = {Key::up, Key::down, Key::left, Key::right};
    const PadButton pads[] = {PadButton::dpad_up, PadButton::dpad_down, PadButton::dpad_left, PadButton::dpad_right};
    if (pad)
        press(h, PadButton::dpad_down);
    else
        press(h, Key::down);
    std::vector<Handle<UiWidget>> queue;
    std::set<std::string> seen;
    if (UiWidget* first = ui.nav_focus()) {
        queue.emplace_back(first);
        seen.insert(name_of(first));
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (int d = 0; d < 4; ++d) {
            if (!queue[i]) break;
            ui.set_nav_focus(queue[i].get());
            if (pad)
                press(h, pads[d]);
            else
                press(h, keys[d]);
            UiWidget* now = ui.nav_focus();
            if (now && seen.insert(name_of(now)).second) queue.emplace_back(now);
        }
    }
    return seen;
}

}  // namespace talmesa::testing
