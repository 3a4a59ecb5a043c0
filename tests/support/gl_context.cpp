#include "tests/support/gl_context.hpp"

#include <SDL.h>

#include "engine/platform/driver_allocations.hpp"

namespace talmesa::testing {

std::unique_ptr<GlContext> GlContext::create(std::string& error) {
    error.clear();
    // SDL's video (D-Bus) and the GL driver keep some memory for the life of
    // the process: not leaks of ours.
    const DriverAllocations driver_allocations;
    // The context is made as the game's window makes its ES context: through
    // EGL on X11. SDL loads one GL library for as long as its video runs, and
    // this context keeps it running for the rest of the process, so a GLX one
    // loaded here would leave every game window opened later in the process
    // without ES (and the city's renderer without its context).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for an OpenGL ES 3.0 context (run under xvfb-run -a): ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext());
    // Whatever a window opened before asked for (a desktop fallback's core profile) is not asked again.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    c->window_ = SDL_CreateWindow("talmesa gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c->window_) {
        error = std::string("cannot open a hidden GL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(c->window_, c->context_);
    std::string missing;
    if (!c->gl_.load([](const char* name) { return SDL_GL_GetProcAddress(name); }, missing)) {
        error = "the GL function " + missing + " is missing";
        return nullptr;
    }
    return c;
}

GlContext::~GlContext() {
    if (context_) {
        // GL objects can only be deleted while their context still exists, so the target goes
        // first, then the context, then the window.
        free_target();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GlContext::make_current() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void GlContext::free_target() {
    // A context whose functions failed to load still comes through here from the destructor.
    if (!gl_.loaded()) return;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo_) gl_.DeleteFramebuffers(1, &fbo_);
    if (color_) gl_.DeleteRenderbuffers(1, &color_);
    if (depth_) gl_.DeleteRenderbuffers(1, &depth_);
    // Zeroed names make a second call delete nothing.
    fbo_ = color_ = depth_ = 0;
}

// Returns false when the framebuffer is incomplete, though the new objects stay bound and
// target_size() already gives the new size. The viewport is left alone, so a caller drawing at
// another size sets it.
bool GlContext::bind_target(glm::ivec2 size) {
    free_target();
    const GlApi& g = gl_;
    g.GenFramebuffers(1, &fbo_);
    g.GenRenderbuffers(1, &color_);
    g.GenRenderbuffers(1, &depth_);
    g.BindRenderbuffer(GL_RENDERBUFFER, color_);
    g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    g.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    g.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    g.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    size_ = size;
    return g.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

GlContext* GlTest::context_ = nullptr;
std::string GlTest::error_;
bool GlTest::tried_ = false;

void GlTest::SetUpTestSuite() {
    // One context for the whole run, never closed: closing unloads the GL
    // driver, whose own small leaks would then fail the sanitizer build.
    if (tried_) return;
    // Set before the attempt, so a failure is not retried by each later suite.
    tried_ = true;
    context_ = GlContext::create(error_).release();
}

void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
    if (!context_) GTEST_SKIP() << "no GL for this test (run the RenderGL tests under xvfb-run -a): " << error_;
    ASSERT_TRUE(context_->make_current()) << SDL_GetError();
}

}  // namespace talmesa::testing
