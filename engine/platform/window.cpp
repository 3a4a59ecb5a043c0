#include "engine/platform/window.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/platform/driver_allocations.hpp"

namespace talmesa {

namespace {

constexpr unsigned kGlVersion = 0x1F02;
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlColorBufferBit = 0x4000;
using GetStringFn = const unsigned char* (*)(unsigned);

std::string gl_string(unsigned name) {
    auto get = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(name) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

void ask_for(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

std::string sdl_error() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

}  // namespace

std::string display_problem(const char* display, const char* wayland_display, const char* video_driver) {
    auto set = [](const char* v) { return v && *v; };
    // A chosen driver (offscreen, kmsdrm) needs no display server.
    if (set(video_driver) || set(display) || set(wayland_display)) return "";
    return "no display found (DISPLAY is not set); run with --headless, or under xvfb-run";
}

Window::Opened Window::open(const WindowSettings& settings, Log& log) {
    Opened result;
    if (std::string problem = display_problem(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                              std::getenv("SDL_VIDEODRIVER"));
        !problem.empty()) {
        result.error = problem;
        return result;
    }
    // Our own SIGINT/SIGTERM handlers run the quit hook; SDL's would only queue a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches arrive as finger events; mouse copies of them (and touch copies of the mouse) would double them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    const DriverAllocations driver_allocations;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        result.error = std::string("the display ") + (display ? display : "") + " could not be opened (" + sdl_error() +
                       "); run with --headless, or under xvfb-run";
        return result;
    }
    // A display that does not answer makes SDL fall back to a driver that
    // shows nothing; unless that was asked for, nobody would see the game.
    if (const char* asked = std::getenv("SDL_VIDEODRIVER"); !asked || !*asked) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string_view name = driver ? driver : "";
        if (name != "x11" && name != "wayland") {
            const char* display = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            result.error = std::string("the display ") +
                           (display && *display ? display : (wayland && *wayland ? wayland : "")) +
                           " does not answer (SDL could only start its '" + std::string(name) +
                           "' driver); run with --headless, or under xvfb-run";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return result;
        }
    }

    std::unique_ptr<Window> w(new Window(log));
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    auto try_open = [&](bool es) -> bool {
        // On X11, EGL gives ES contexts directly and starts a good 20 ms sooner
        // than GLX; the desktop fallback leaves SDL its usual choice. (A value
        // in the environment still wins over these.)
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, es ? "1" : "0");
        ask_for(es);
        w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.size.x, settings.size.y, flags);
        if (!w->window_) return false;
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) return true;
        // The context kind decides how the window is made (EGL or GLX), so a
        // second try needs a new window.
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        return false;
    };
    if (!try_open(true)) {
        const std::string es_error = sdl_error();
        if (!try_open(false)) {
            result.error = "no OpenGL ES 3.0 context (" + es_error + ") and no desktop OpenGL 3.3 context (" +
                           sdl_error() + ")";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return result;
        }
        w->es_ = false;
        log.line("OpenGL ES 3.0 is not available here (" + es_error + "); using a desktop OpenGL 3.3 core context");
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    keep_driver_modules_loaded();
    if (settings.vsync) {
        // Adaptive first: a late frame tears instead of waiting a whole refresh.
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!w->vsync_) log.line("vsync is not available: frames are paced by the game");
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Something dark on screen at once, not whatever the new window's memory
    // held, while the renderer and the first scene get ready.
    auto clear_color = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    if (clear_color && clear) {
        clear_color(0.0f, 0.0f, 0.0f, 1.0f);
        clear(kGlColorBufferBit);
        SDL_GL_SwapWindow(w->window_);
    }
    w->gl_version_ = gl_string(kGlVersion);
    const glm::ivec2 d = w->drawable_size();
    log.line("window " + std::to_string(settings.size.x) + "x" + std::to_string(settings.size.y) + " (" +
             std::to_string(d.x) + "x" + std::to_string(d.y) + " pixels), " + w->gl_version_ + " on " +
             gl_string(kGlRenderer) + (w->vsync_ ? ", vsync" : ""));
    result.window = std::move(w);
    return result;
}

Window::~Window() {
    const DriverAllocations driver_allocations;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void Window::toggle_fullscreen() {
    const Uint32 mode = fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, mode) != 0) {
        log_.line("fullscreen could not be switched: " + sdl_error());
        return;
    }
    fullscreen_ = !fullscreen_;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace talmesa
