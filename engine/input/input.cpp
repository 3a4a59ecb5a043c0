/*
 * Turns device events into state that game code reads once per frame. Held flags and positions
 * last between frames, while pressed and released edges, deltas, scroll and text are wiped by
 * next_frame. Events within a frame add up, so a key tapped between two calls shows both edges
 * though it is no longer held. The left mouse button also acts as a pointer in the same list as
 * touches.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <string_view>

namespace talmesa {

namespace {
// Indexed by the numeric value of Key, so the order must match the enum.
constexpr std::array<std::string_view, static_cast<int>(Key::count)> kKeyNames{
    "unknown", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "up", "down", "left", "right",
    "space", "enter", "escape", "backspace", "tab", "delete", "home", "end", "left_shift", "right_shift",
    "left_ctrl", "right_ctrl", "left_alt", "right_alt", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
    "f10", "f11", "f12"};
}  // namespace

Key key_from_name(std::string_view name) {
    // Skips entry 0, so "unknown" is matched by the fallback. The aliases below work one way:
    // "return" gives Key::enter, whose name reads back as "enter".
    for (std::size_t i = 1; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    if (name == "shift") return Key::left_shift;
    if (name == "ctrl") return Key::left_ctrl;
    if (name == "return") return Key::enter;
    return Key::unknown;
}

std::string_view key_name(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : kKeyNames[0];
}

const Pointer* Input::pointer(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void Input::next_frame() {
    pressed_.fill(false);
    released_.fill(false);
    pad_pressed_.fill(false);
    pad_released_.fill(false);
    claimed_.fill(false);
    pad_claimed_.fill(false);
    left_stick_claimed_ = false;
    // Lifted pointers stay listed until here, so the frame in which they ended can still see them.
    std::erase_if(pointers_, [](const Pointer& p) { return p.ended; });
    for (Pointer& p : pointers_) {
        p.began = false;
        p.delta = glm::vec2(0.0f);
    }
    mouse_delta_ = glm::vec2(0.0f);
    scroll_ = 0.0f;
    text_.clear();
}

void Input::set_key(Key k, bool down) {
    if (k == Key::unknown || k == Key::count) return;
    const int i = index(k);
    // Edges need a change of state, so a repeated down event for a held key is no new press.
    if (down && !held_[i]) pressed_[i] = true;
    if (!down && held_[i]) released_[i] = true;
    held_[i] = down;
}

void Input::pointer_down(int id, glm::vec2 position) {
    for (Pointer& p : pointers_) {
        if (p.id != id) continue;
        // A finger that lifted and touched again in one frame starts afresh.
        p = Pointer{id, position, position, {}, true, false};
        return;
    }
    pointers_.push_back(Pointer{id, position, position, {}, true, false});
}

void Input::pointer_move(int id, glm::vec2 position) {
    for (Pointer& p : pointers_) {
        if (p.id != id || p.ended) continue;
        // Moves add up: from (0,0) to (3,0) to (5,1) gives a delta of (5,1).
        p.delta += position - p.position;
        p.position = position;
    }
}

void Input::pointer_up(int id, glm::vec2 position) {
    for (Pointer& p : pointers_) {
        if (p.id != id || p.ended) continue;
        p.delta += position - p.position;
        p.position = position;
        p.ended = true;
    }
}

void Input::mouse_move(glm::vec2 position, glm::vec2 delta) {
    mouse_position_ = position;
    mouse_delta_ += delta;
    // Without the left button, movement changes only the mouse values, not a pointer.
    if (mouse_buttons_[0]) pointer_move(Pointer::kMouse, position);
}

void Input::set_mouse_button(int button, bool down) {
    if (button < 0 || button >= 3) return;
    const bool was = mouse_buttons_[button];
    mouse_buttons_[button] = down;
    // The left button is a finger, so touch controls work with a mouse.
    if (button == 0 && down && !was) pointer_down(Pointer::kMouse, mouse_position_);
    if (button == 0 && !down && was) pointer_up(Pointer::kMouse, mouse_position_);
}

void Input::set_gamepad_connected(bool connected) {
    pad_connected_ = connected;
    if (!connected) {
        // Goes through set_pad_button so that held buttons report a release.
        for (int i = 0; i < static_cast<int>(PadButton::count); ++i)
            if (pad_buttons_[i]) set_pad_button(static_cast<PadButton>(i), false);
        pad_axes_.fill(0.0f);
    }
}

void Input::set_pad_button(PadButton b, bool down) {
    const int i = static_cast<int>(b);
    if (down && !pad_buttons_[i]) pad_pressed_[i] = true;
    if (!down && pad_buttons_[i]) pad_released_[i] = true;
    pad_buttons_[i] = down;
}

void Input::release_all() {
    for (int i = 0; i < kKeys; ++i)
        if (held_[i]) set_key(static_cast<Key>(i), false);
    for (Pointer& p : pointers_) p.ended = true;
    // Cleared directly, since the mouse pointer was ended above; a later button-up then finds
    // nothing held and does nothing.
    mouse_buttons_.fill(false);
    for (int i = 0; i < static_cast<int>(PadButton::count); ++i)
        if (pad_buttons_[i]) set_pad_button(static_cast<PadButton>(i), false);
    pad_axes_.fill(0.0f);
}

}  // namespace talmesa
