#pragma once
// Draws a scene's cameras and the UI with OpenGL ES 3.0. Needs a current GL
// context for its whole life (from init to shutdown or destruction); the
// platform layer owns the window and the context.
//
// Draws into whatever framebuffer is bound when render() is called, so tests
// and screenshots can hand it an offscreen one.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/gl_api.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class Log;
class Scene;

// What the last frame cost (render() starts a frame, render_ui() adds to it).
struct FrameStats {
    int draw_calls = 0;         // every call: meshes, shadows, sky, particles, UI
    int shadow_draw_calls = 0;  // of which into the shadow map
    int ui_draw_calls = 0;      // of which for the UI
    long long triangles = 0;    // submitted, shadow pass included
    int instances = 0;          // mesh instances drawn by cameras
    int particles = 0;
    int cameras = 0;
    int msaa_samples = 0;       // per pixel of the 3D picture (0: drawn straight into the target)
};

class Renderer {
public:
    Renderer();
    ~Renderer();  // frees GL objects: destroy before the context
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Loads GL through SDL_GL_GetProcAddress and builds the programs. False
    // (with the reason in the log) when a function or a shader fails.
    bool init(Log& log);
    bool init(Log& log, const GlLoader& loader);
    bool ready() const;
    void shutdown();

    // Every enabled camera of the scene, lowest depth first.
    void render(Scene& scene, glm::ivec2 framebuffer_size);
    // UI quads over whatever is drawn, in list order.
    void render_ui(const UiDrawList& list, glm::ivec2 size);

    FrameStats stats() const;
    // The framebuffer as last drawn: RGBA, top row first, opaque.
    Image read_pixels() const;

    // An index into the quality levels (clamped: it comes from saved settings).
    void set_quality(int index);
    int quality() const;

    // "OpenGL ES 3.2 Mesa ..." and the device, once init succeeded.
    const std::string& gl_version() const;
    const std::string& gl_device() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talmesa
