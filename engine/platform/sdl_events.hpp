#pragma once
// SDL events into Input. The mapping of one event is a plain function of the
// event and the window's pixel scale, so tests feed it synthetic events; the
// pump around it owns the open game controllers and the text-input switch.
#include <optional>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "engine/input/input.hpp"

namespace talmesa {

class Engine;
class Log;
class Window;

Key key_from_scancode(SDL_Scancode code);
std::optional<PadButton> pad_button_from_sdl(Uint8 button);  // SDL_GameControllerButton
std::optional<PadAxis> pad_axis_from_sdl(Uint8 axis);        // SDL_GameControllerAxis

// Inside the dead zone a value reads 0, and past it the value is rescaled so it
// still reaches 1 at the edge. Events apply it to triggers only: sticks reach
// Input as they are, and whoever reads a stick applies its own dead zone once.
inline constexpr float kStickDeadZone = 0.15f;
inline constexpr float kTriggerDeadZone = 0.05f;
float stick_value(Sint16 raw, float dead_zone = kStickDeadZone);      // -1..1
float trigger_value(Sint16 raw, float dead_zone = kTriggerDeadZone);  // 0..1

// Whether a scripted run takes this event: window and quit events, not input.
bool reaches_a_scripted_run(const SDL_Event& event);

// Window coordinates (what SDL reports for the mouse) to drawable pixels (what
// Input and the renderer use); they differ on high-DPI screens.
struct PixelScale {
    glm::vec2 window_to_drawable{1.0f};
    glm::vec2 drawable_size{1280.0f, 720.0f};  // touch positions come normalised
};

// What the caller must do beyond the Input change.
enum class EventEffect { none, quit, resized, toggle_fullscreen, controller_added, controller_removed, focus_lost, focus_back };

// Applies one event to `input`; returns what else it asks for.
EventEffect apply_sdl_event(const SDL_Event& event, Input& input, const PixelScale& scale);

// Touch ids as Input's pointer ids: non-negative (the mouse is -1) and stable
// for as long as the finger is down.
int pointer_id_for_finger(SDL_FingerID finger);

class SdlEventPump {
public:
    explicit SdlEventPump(Log& log);
    ~SdlEventPump();
    SdlEventPump(const SdlEventPump&) = delete;
    SdlEventPump& operator=(const SdlEventPump&) = delete;

    // The window whose size scales pointers and which F11 toggles (none in tests).
    void set_window(Window* window);
    // Opens the game-controller subsystem; controllers plugged in before and
    // after arrive as CONTROLLERDEVICEADDED events.
    void enable_controllers();
    // A scripted run takes its input from the script alone: the display's own
    // keys, pointer, touches, pads and focus changes (tests share one display)
    // never reach it; closing and resizing the window still do.
    void set_scripted(bool scripted) { scripted_ = scripted; }


    // Drains SDL's queue into the engine's Input once a frame.
    void pump(Engine& engine);
    // One event (the pump's body; tests call it with pushed events too).
    void handle(const SDL_Event& event, Engine& engine);

    const PixelScale& scale() const { return scale_; }
    int open_controllers() const { return static_cast<int>(controllers_.size()); }

private:
    void refresh_scale(Input& input);
    void follow_text_input(const Input& input);
    void open_controller(int device_index, Input& input);
    void close_controller(SDL_JoystickID id, Input& input);

    Log& log_;
    Window* window_ = nullptr;
    PixelScale scale_;
    std::vector<SDL_GameController*> controllers_;
    bool scale_known_ = false;
    bool controllers_enabled_ = false;
    bool scripted_ = false;
    bool text_input_on_ = false;
};

}  // namespace talmesa
