#pragma once
// Input as the game reads it, once per frame: keys, pointers (the mouse acts
// as a finger; every touch is one), a gamepad, typed text and the screen size.
// The platform feeds it from SDL events; scripts and tests feed it directly,
// so nothing here knows SDL.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace talmesa {

enum class Key : std::uint8_t {
    unknown,
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    num0, num1, num2, num3, num4, num5, num6, num7, num8, num9,
    up, down, left, right,
    space, enter, escape, backspace, tab, delete_key, home, end,
    left_shift, right_shift, left_ctrl, right_ctrl, left_alt, right_alt,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    count
};

// A key by its name in scripts: "w", "space", "left", "f11", "enter", ...
Key key_from_name(std::string_view name);
std::string_view key_name(Key key);

enum class PadButton : std::uint8_t { a, b, x, y, back, start, left_shoulder, right_shoulder, dpad_up, dpad_down, dpad_left, dpad_right, left_stick, right_stick, count };
enum class PadAxis : std::uint8_t { left_x, left_y, right_x, right_y, left_trigger, right_trigger, count };

// A finger on the screen (or the mouse while its left button is held).
struct Pointer {
    static constexpr int kMouse = -1;
    int id = 0;                 // kMouse for the mouse, otherwise the touch's own id
    glm::vec2 position{0.0f};   // window pixels, origin top left, y down
    glm::vec2 start{0.0f};      // where it went down
    glm::vec2 delta{0.0f};      // moved since the last frame
    bool began = false;         // went down this frame
    bool ended = false;         // lifted this frame (reported for that one frame)
};

class Input {
public:
    // --- reading (behaviours) ---
    // A key the UI took this frame (menu navigation) reads as up to everyone else.
    bool key(Key k) const { return held_[index(k)] && !claimed_[index(k)]; }
    bool key_down(Key k) const { return pressed_[index(k)] && !claimed_[index(k)]; }  // went down this frame
    bool key_up(Key k) const { return released_[index(k)] && !claimed_[index(k)]; }   // went up this frame

    // Fingers down now, plus those lifted this frame (ended = true).
    const std::vector<Pointer>& pointers() const { return pointers_; }
    const Pointer* pointer(int id) const;

    glm::vec2 mouse_position() const { return mouse_position_; }
    glm::vec2 mouse_delta() const { return mouse_delta_; }
    bool mouse_button(int button) const { return button >= 0 && button < 3 && mouse_buttons_[button]; }
    float scroll() const { return scroll_; }

    bool gamepad_connected() const { return pad_connected_; }
    bool pad_button(PadButton b) const { return pad_buttons_[pad(b)] && !pad_claimed_[pad(b)]; }
    bool pad_button_down(PadButton b) const { return pad_pressed_[pad(b)] && !pad_claimed_[pad(b)]; }
    bool pad_button_up(PadButton b) const { return pad_released_[pad(b)] && !pad_claimed_[pad(b)]; }
    // Sticks -1..1 (y down positive), triggers 0..1.
    float pad_axis(PadAxis a) const {
        const bool left = a == PadAxis::left_x || a == PadAxis::left_y;
        return left && left_stick_claimed_ ? 0.0f : pad_axes_[static_cast<int>(a)];
    }

    // --- the UI's own reading and claiming ---
    // What the keys and pads really do, claims or not (the UI reads these first).
    bool raw_key(Key k) const { return held_[index(k)]; }
    bool raw_key_down(Key k) const { return pressed_[index(k)]; }
    bool raw_key_up(Key k) const { return released_[index(k)]; }
    bool raw_pad_button(PadButton b) const { return pad_buttons_[pad(b)]; }
    bool raw_pad_button_down(PadButton b) const { return pad_pressed_[pad(b)]; }
    bool raw_pad_button_up(PadButton b) const { return pad_released_[pad(b)]; }
    float raw_pad_axis(PadAxis a) const { return pad_axes_[static_cast<int>(a)]; }
    // Takes a key, pad button or the left stick for the rest of this frame:
    // a menu on screen keeps the arrows from also walking the player behind it.
    void claim_key(Key k) {
        if (k != Key::unknown && k != Key::count) claimed_[index(k)] = true;
    }
    void claim_pad_button(PadButton b) { pad_claimed_[pad(b)] = true; }
    void claim_left_stick() { left_stick_claimed_ = true; }

    // UTF-8 typed since the last frame, and whether a text field wants typing.
    const std::string& text() const { return text_; }
    bool backspace_pressed() const { return key_down(Key::backspace); }
    void set_text_input_wanted(bool wanted) { text_wanted_ = wanted; }
    bool text_input_wanted() const { return text_wanted_; }
    // A field would take typing from a real keyboard though none has the
    // focus: the platform listens for it where that opens no on-screen keyboard.
    void set_keyboard_typing_wanted(bool wanted) { keyboard_typing_wanted_ = wanted; }
    bool keyboard_typing_wanted() const { return keyboard_typing_wanted_; }

    glm::ivec2 screen_size() const { return screen_; }
    void set_screen_size(glm::ivec2 size) { screen_ = size; }

    // --- feeding (platform, scripts, tests) ---
    // Clears what lasts one frame: presses, releases, deltas, text, lifted fingers.
    // The engine calls it after each frame, so what is fed between frames is
    // seen by the whole next frame.
    void next_frame();
    void set_key(Key k, bool down);
    void pointer_down(int id, glm::vec2 position);
    void pointer_move(int id, glm::vec2 position);
    void pointer_up(int id, glm::vec2 position);
    void mouse_move(glm::vec2 position, glm::vec2 delta);
    void set_mouse_button(int button, bool down);
    void add_scroll(float amount) { scroll_ += amount; }
    void add_text(std::string_view utf8) { text_ += utf8; }
    void set_gamepad_connected(bool connected);
    void set_pad_button(PadButton b, bool down);
    void set_pad_axis(PadAxis a, float value) { pad_axes_[static_cast<int>(a)] = value; }
    // Everything up, every finger lifted (focus lost, scene change).
    void release_all();

private:
    static int index(Key k) { return static_cast<int>(k); }
    static int pad(PadButton b) { return static_cast<int>(b); }
    static constexpr int kKeys = static_cast<int>(Key::count);

    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> pressed_{};
    std::array<bool, kKeys> released_{};
    std::vector<Pointer> pointers_;
    glm::vec2 mouse_position_{0.0f};
    glm::vec2 mouse_delta_{0.0f};
    std::array<bool, 3> mouse_buttons_{};
    float scroll_ = 0.0f;
    bool pad_connected_ = false;
    std::array<bool, static_cast<int>(PadButton::count)> pad_buttons_{};
    std::array<bool, static_cast<int>(PadButton::count)> pad_pressed_{};
    std::array<bool, static_cast<int>(PadButton::count)> pad_released_{};
    std::array<bool, kKeys> claimed_{};
    std::array<bool, static_cast<int>(PadButton::count)> pad_claimed_{};
    bool left_stick_claimed_ = false;
    std::array<float, static_cast<int>(PadAxis::count)> pad_axes_{};
    std::string text_;
    bool text_wanted_ = false;
    bool keyboard_typing_wanted_ = false;
    glm::ivec2 screen_{1920, 1080};
};

}  // namespace talmesa
