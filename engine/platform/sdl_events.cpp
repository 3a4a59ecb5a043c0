/*
 * Drains SDL's event queue into the engine's Input. For each pump call the pixel scale and the
 * text-input switch are brought up to date first; then every event goes through handle, which
 * drops player input in a scripted run and passes the rest to apply_sdl_event. That function
 * changes Input itself and returns an EventEffect for what needs the engine, the window or the
 * controller list, which handle then carries out. The scale is the state they share: refresh_scale
 * writes it, and apply_sdl_event reads it to turn positions into drawable pixels.
 */
#include "engine/platform/sdl_events.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/driver_allocations.hpp"
#include "engine/platform/window.hpp"

namespace talmesa {

// Relies on Key listing its letters, num1 to num9 and f1 to f12 in the same unbroken order as SDL,
// so reordering that enum would silently remap keys. SDL_SCANCODE_C, for instance, is two past A
// and gives the value two past Key::a. Scancodes stand for physical positions, so the result does
// not follow the keyboard layout.
Key key_from_scancode(SDL_Scancode code) {
    // SDL numbers letters, digits and function keys in runs.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::a) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::num1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::f1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        // SDL places 0 after 9, so it cannot join the run that starts at 1.
        case SDL_SCANCODE_0: return Key::num0;
        case SDL_SCANCODE_UP: return Key::up;
        case SDL_SCANCODE_DOWN: return Key::down;
        case SDL_SCANCODE_LEFT: return Key::left;
        case SDL_SCANCODE_RIGHT: return Key::right;
        case SDL_SCANCODE_SPACE: return Key::space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::enter;
        case SDL_SCANCODE_ESCAPE: return Key::escape;
        case SDL_SCANCODE_BACKSPACE: return Key::backspace;
        case SDL_SCANCODE_TAB: return Key::tab;
        case SDL_SCANCODE_DELETE: return Key::delete_key;
        case SDL_SCANCODE_HOME: return Key::home;
        case SDL_SCANCODE_END: return Key::end;
        case SDL_SCANCODE_LSHIFT: return Key::left_shift;
        case SDL_SCANCODE_RSHIFT: return Key::right_shift;
        case SDL_SCANCODE_LCTRL: return Key::left_ctrl;
        case SDL_SCANCODE_RCTRL: return Key::right_ctrl;
        case SDL_SCANCODE_LALT: return Key::left_alt;
        case SDL_SCANCODE_RALT: return Key::right_alt;
        default: return Key::unknown;
    }
}

// Buttons without a PadButton, such as the guide button, give nullopt, and apply_sdl_event then
// leaves Input alone.
std::optional<PadButton> pad_button_from_sdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::a;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::b;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::x;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::left_shoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::right_shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::dpad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::dpad_down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::dpad_right;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::left_stick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::right_stick;
        default: return std::nullopt;
    }
}

std::optional<PadAxis> pad_axis_from_sdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::left_x;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::left_y;
        case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::right_x;
        case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::right_y;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::left_trigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::right_trigger;
        default: return std::nullopt;
    }
}

// Raw values reach -32768, which over 32767 falls just below -1, hence the clamp. With a dead zone
// of 0.15, raw 16384 becomes about 0.5, then (0.5 - 0.15) / 0.85, about 0.41. The rescaling works
// on the magnitude, and copysign puts the direction back.
float stick_value(Sint16 raw, float dead_zone) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float magnitude = std::abs(v);
    if (magnitude <= dead_zone) return 0.0f;
    return std::copysign((magnitude - dead_zone) / (1.0f - dead_zone), v);
}

// Negative readings clamp to 0, since a trigger has one direction. With the default dead zone of
// 0.05, raw 16384 gives (0.5 - 0.05) / 0.95, about 0.47.
float trigger_value(Sint16 raw, float dead_zone) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
    if (v <= dead_zone) return 0.0f;
    return (v - dead_zone) / (1.0f - dead_zone);
}

// The mask keeps 30 bits, so the highest id is one below ScriptPlayer::kFirstPointerId, and real
// fingers cannot take a scripted finger's id.
int pointer_id_for_finger(SDL_FingerID finger) {
    // Drivers hand out small slot numbers; keeping the low bits keeps them
    // distinct while they are down and never collides with the mouse's -1.
    return static_cast<int>(static_cast<std::uint64_t>(finger) & 0x3fffffffu);
}

// Mouse and touch positions need different factors to reach drawable pixels. With a 1280 by 720
// window on a 2560 by 1440 drawable, the mouse at (100, 50) becomes (200, 100) through
// window_to_drawable, while a touch at (0.5, 0.5) becomes (1280, 720) through drawable_size.
EventEffect apply_sdl_event(const SDL_Event& e, Input& input, const PixelScale& scale) {
    auto window_point = [&](float x, float y) { return glm::vec2(x, y) * scale.window_to_drawable; };
    switch (e.type) {
        case SDL_QUIT: return EventEffect::quit;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key k = key_from_scancode(e.key.keysym.scancode);
            const bool down = e.type == SDL_KEYDOWN;
            // Runs for auto-repeated presses and for Key::unknown as well. Only the fullscreen
            // switch below filters repeats, so holding F11 toggles once.
            input.set_key(k, down);
            if (down && !e.key.repeat && k == Key::f11) return EventEffect::toggle_fullscreen;
            return EventEffect::none;
        }
        case SDL_TEXTINPUT: input.add_text(e.text.text); return EventEffect::none;
        case SDL_MOUSEMOTION:
            // Touches come as finger events; SDL's mouse copies of them would be a second finger.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return EventEffect::none;
            input.mouse_move(window_point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                             window_point(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
            return EventEffect::none;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return EventEffect::none;
            // Stays -1 for other buttons, such as the side ones; those return before mouse_move,
            // so they do not move the pointer either.
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            if (button < 0) return EventEffect::none;
            // The finger goes down where the button was pressed, not where the last motion left it.
            input.mouse_move(window_point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), glm::vec2(0.0f));
            input.set_mouse_button(button, e.type == SDL_MOUSEBUTTONDOWN);
            return EventEffect::none;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return EventEffect::none;
            // SDL reports a flipped direction when the system has inverted the wheel values.
            // Negating undoes that: a flipped preciseY of -1.5 is added as 1.5.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.add_scroll(e.wheel.preciseY * flip);
            return EventEffect::none;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const glm::vec2 at = glm::vec2(e.tfinger.x, e.tfinger.y) * scale.drawable_size;
            const int id = pointer_id_for_finger(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) input.pointer_down(id, at);
            if (e.type == SDL_FINGERMOTION) input.pointer_move(id, at);
            if (e.type == SDL_FINGERUP) input.pointer_up(id, at);
            return EventEffect::none;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = pad_axis_from_sdl(e.caxis.axis);
            if (!axis) return EventEffect::none;
            const bool trigger = *axis == PadAxis::left_trigger || *axis == PadAxis::right_trigger;
            // Sticks arrive as they are: each reader has the one dead zone its use
            // needs (radial for walking, per axis for steering and looking); a
            // second one here would swallow the first 28 % of travel.
            input.set_pad_axis(*axis, trigger ? trigger_value(e.caxis.value) : stick_value(e.caxis.value, 0.0f));
            return EventEffect::none;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto b = pad_button_from_sdl(e.cbutton.button))
                input.set_pad_button(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return EventEffect::none;
        case SDL_CONTROLLERDEVICEADDED: return EventEffect::controller_added;
        case SDL_CONTROLLERDEVICEREMOVED: return EventEffect::controller_removed;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // SDL gives this size in window units, so it is scaled and rounded: 1000 at a
                    // factor of 1.25 becomes 1250. The factor may still be the one from before the
                    // resize, which is why handle follows up with refresh_scale and sets the size
                    // again from the window itself.
                    input.set_screen_size(glm::ivec2(glm::round(glm::vec2(static_cast<float>(e.window.data1),
                                                                         static_cast<float>(e.window.data2)) *
                                                               scale.window_to_drawable)));
                    return EventEffect::resized;
                // Another display can have a different pixel density while the window size stays
                // the same, so this asks for the same refresh.
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: return EventEffect::resized;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Keys let go in another window never reach us.
                    input.release_all();
                    return EventEffect::focus_lost;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: return EventEffect::focus_back;
                case SDL_WINDOWEVENT_CLOSE: return EventEffect::quit;
                default: return EventEffect::none;
            }
        default: return EventEffect::none;
    }
}

SdlEventPump::SdlEventPump(Log& log) : log_(log) {}

// Closes the controllers before quitting the subsystem they belong to. SDL counts subsystem
// starts, so the quit runs only if this pump's own start succeeded. The guard comes first so that
// it covers both steps.
SdlEventPump::~SdlEventPump() {
    const DriverAllocations driver_allocations;
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (controllers_enabled_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Clearing scale_known_ makes the next pump measure the new window even if its drawable size
// equals the old one. With a null window, refresh_scale and follow_text_input do nothing and the
// last scale stays in use.
void SdlEventPump::set_window(Window* window) {
    window_ = window;
    scale_known_ = false;
    // SDL starts with text input on; the game turns it on only for text fields,
    // so letters typed while driving don't open an input method.
    if (window_) SDL_StopTextInput();
    text_input_on_ = false;
}

// The early return keeps starts and the destructor's single quit in balance. A failed start leaves
// the flag clear, so the game runs on without pads and a later call can try again.
void SdlEventPump::enable_controllers() {
    if (controllers_enabled_) return;
    const DriverAllocations driver_allocations;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log_.line(std::string("game controllers unavailable: ") + SDL_GetError());
        return;
    }
    controllers_enabled_ = true;
}

void SdlEventPump::refresh_scale(Input& input) {
    if (!window_) return;
    scale_known_ = true;
    const glm::ivec2 win = window_->window_size();
    const glm::ivec2 drawable = window_->drawable_size();
    scale_.drawable_size = glm::vec2(drawable);
    // A window size of zero would mean dividing by zero, so the factor falls back to 1. Otherwise
    // each axis has its own ratio: 2560 by 1440 pixels over 1280 by 720 units gives (2, 2).
    scale_.window_to_drawable =
        win.x > 0 && win.y > 0 ? glm::vec2(drawable) / glm::vec2(win) : glm::vec2(1.0f);
    input.set_screen_size(drawable);
}

void SdlEventPump::follow_text_input(const Input& input) {
    // Listening for a real keyboard's typing must not bring up a phone's keyboard.
    const bool wanted =
        input.text_input_wanted() || (input.keyboard_typing_wanted() && SDL_HasScreenKeyboardSupport() == SDL_FALSE);
    // text_input_on_ mirrors what SDL was last told, so SDL is called only when the answer changes
    // and not on every frame.
    if (!window_ || wanted == text_input_on_) return;
    text_input_on_ = wanted;
    if (text_input_on_) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlEventPump::pump(Engine& engine) {
    Input& input = engine.input();
    // Comparing the drawable size on each call catches a change before its resize event is
    // handled, so the pointer events drained below are scaled by the current size.
    if (window_ && (!scale_known_ || scale_.drawable_size != glm::vec2(window_->drawable_size()))) refresh_scale(input);
    follow_text_input(input);
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, engine);
}

bool reaches_a_scripted_run(const SDL_Event& e) {
    switch (e.type) {
        // The script is the only player: what the display's own pointer, keys
        // and pads do (tests share one display; the pointer rests wherever the
        // server put it) must not reach the game at a frame nobody chose.
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        // With arrivals dropped, no pad is opened while the run is scripted, so hardware plugged
        // into the machine cannot change Input's gamepad-connected state.
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            return false;
        case SDL_WINDOWEVENT:
            // Another window taking the focus would let go of the script's held
            // keys and pause the game at a frame nobody chose.
            return e.window.event != SDL_WINDOWEVENT_FOCUS_LOST && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                   e.window.event != SDL_WINDOWEVENT_MINIMIZED && e.window.event != SDL_WINDOWEVENT_RESTORED &&
                   e.window.event != SDL_WINDOWEVENT_ENTER && e.window.event != SDL_WINDOWEVENT_LEAVE;
        // Whatever is not listed above gets through, so a further kind of player input needs its
        // own case to be kept out.
        default:
            return true;
    }
}

void SdlEventPump::handle(const SDL_Event& event, Engine& engine) {
    Input& input = engine.input();
    // Must come before apply_sdl_event, which changes Input as it goes: a focus loss filtered any
    // later would already have released the script's held keys.
    if (scripted_ && !reaches_a_scripted_run(event)) return;
    switch (apply_sdl_event(event, input, scale_)) {
        case EventEffect::none: break;
        case EventEffect::quit:
            // Closing the last window can send both a window close event and SDL_QUIT, so the line
            // is logged only if no quit was requested before.
            if (!engine.quit_requested()) log_.line("window closed: quitting");
            engine.request_quit();
            break;
        case EventEffect::resized: refresh_scale(input); break;
        case EventEffect::toggle_fullscreen:
            if (window_) window_->toggle_fullscreen();
            // Done at once so that events still waiting in this drain are scaled by the size the
            // window reports after the switch.
            refresh_scale(input);
            break;
        // SDL fills `which` differently for the two events: a device index when a controller is
        // added, an instance id when it is removed.
        case EventEffect::controller_added: open_controller(event.cdevice.which, input); break;
        case EventEffect::controller_removed: close_controller(event.cdevice.which, input); break;
        // The game pauses itself while the window has lost the player (see Engine::set_app_focused).
        case EventEffect::focus_lost: engine.set_app_focused(false); break;
        case EventEffect::focus_back: engine.set_app_focused(true); break;
    }
}

// A device index can shift as pads come and go, so an open pad is recognised by its instance id,
// which holds while it stays connected. Without that check a repeated announcement would list the
// pad twice, and close_controller, which removes one entry, would leave the other behind.
void SdlEventPump::open_controller(int device_index, Input& input) {
    if (!controllers_enabled_) return;
    // Each controller arrives once at start-up and again on every plug-in.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) {
        log_.line(std::string("a game controller could not be opened: ") + SDL_GetError());
        return;
    }
    controllers_.push_back(c);
    input.set_gamepad_connected(true);
    // SDL may have no name for the pad and return null, which must not be added to a std::string.
    const char* name = SDL_GameControllerName(c);
    log_.line(std::string("game controller connected: ") + (name ? name : "unnamed"));
}

void SdlEventPump::close_controller(SDL_JoystickID id, Input& input) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
        SDL_GameControllerClose(*it);
        // erase invalidates the iterator, so the loop has to end here rather than step on.
        controllers_.erase(it);
        log_.line("game controller disconnected");
        break;
    }
    // The flag covers all pads together: with two open, unplugging one leaves it set, and it
    // clears when the last one goes.
    if (controllers_.empty()) input.set_gamepad_connected(false);
}

}  // namespace talmesa
