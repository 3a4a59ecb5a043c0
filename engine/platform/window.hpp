#pragma once
// The game's window and its GL context: OpenGL ES 3.0 (what phones and WebGL 2
// give), a desktop 3.3 core context only when ES cannot be had. Resizable,
// high-DPI aware; F11 switches to desktop fullscreen and back.
#include <memory>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

namespace talmesa {

class Log;

struct WindowSettings {
    glm::ivec2 size{1280, 720};  // window coordinates
    std::string title = "Talmesa";
    bool vsync = true;
};

// Why no window can open, told before SDL is asked (its own message, "No
// available video device", says nothing of what to do). Empty when there
// looks to be a display. Arguments are the environment's values, or null.
std::string display_problem(const char* display, const char* wayland_display, const char* video_driver);

class Window {
public:
    struct Opened {
        std::unique_ptr<Window> window;  // null on failure
        std::string error;               // why, in words a player can act on
    };
    // Starts SDL's video and opens the window with a current GL context.
    static Opened open(const WindowSettings& settings, Log& log);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 window_size() const;    // window coordinates (mouse events)
    glm::ivec2 drawable_size() const;  // pixels of the framebuffer (drawing, Input)
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }
    void swap();

    bool gl_es() const { return es_; }        // false: the desktop fallback
    bool vsync() const { return vsync_; }     // swaps wait for the display
    const std::string& gl_version() const { return gl_version_; }
    SDL_Window* sdl_window() const { return window_; }

private:
    Window(Log& log) : log_(log) {}

    Log& log_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool es_ = true;
    bool vsync_ = false;
    bool fullscreen_ = false;
    std::string gl_version_;
};

}  // namespace talmesa
