#pragma once
// A hidden SDL window with an OpenGL ES 3.0 context for GL tests, and an
// offscreen framebuffer to draw into. Without a display (run the RenderGL
// tests under `xvfb-run -a`) the fixture skips its tests and says why.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/render/gl_api.hpp"

struct SDL_Window;

namespace talmesa::testing {

class GlContext {
public:
    // Null with `error` set when there is no display or no ES 3 context.
    static std::unique_ptr<GlContext> create(std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    const GlApi& gl() const { return gl_; }
    // Current on this thread again: a game window opened and closed since
    // leaves no context current.
    bool make_current();
    // A colour + depth framebuffer of `size`, bound for drawing and reading;
    // replaces the last one.
    bool bind_target(glm::ivec2 size);
    glm::ivec2 target_size() const { return size_; }

private:
    GlContext() = default;
    void free_target();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlApi gl_;
    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    glm::ivec2 size_{0};
};

// Base of GL test fixtures: one context for every suite, skipped without a display.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static GlContext& context() { return *context_; }

private:
    static GlContext* context_;
    static std::string error_;
    static bool tried_;
};

}  // namespace talmesa::testing
