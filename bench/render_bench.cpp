// What a frame costs the renderer at 1280x720: 2000 boxes sharing one mesh,
// as separate scene objects and as one instanced renderer, on the low and
// high quality levels (high adds the shadow pass); and the real city scene,
// as the player first sees it, on every quality level. Each iteration waits
// for the GPU (glFinish), so the time is the whole frame, not just the
// submission. Needs a display: run under `xvfb-run -a`.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/people/figure.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/core/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/gl_api.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/platform/frame_drawer.hpp"
#include "engine/services/adverts.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/services/review.hpp"
#include "engine/services/web.hpp"
#include "engine/text/text_catalogue.hpp"

namespace talmesa {
namespace {

// Every benchmark here opens a BenchGl first, then builds its scene, then a renderer, and hands a
// draw lambda to time_frames, which runs the measured loop. That order matters: locals are
// destroyed in reverse, so the GL context outlives the scene and renderer that were made under it.
// Any set-up failure ends the benchmark through SkipWithError and an early return. The engine is
// stepped only during set-up, never in the measured loop, so each run times repeated draws of one
// unchanging scene.
constexpr glm::ivec2 kSize{1280, 720};

// A hidden window, an ES 3.0 context and a 1280x720 offscreen target.
class BenchGl {
public:
    // Each handle goes into its member as soon as it exists, so the destructor can undo an open
    // that stopped halfway.
    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display (run under xvfb-run -a): ") + SDL_GetError();
            return false;
        }
        video_ = true;
        // SDL reads these attributes when it creates the window and context, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        // The window is there only to own a context. Drawing goes to the framebuffer below, so its
        // 64x64 size does not limit the 1280x720 frame.
        window_ = SDL_CreateWindow("talmesa render bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // The context is created inside the condition, and only if there is a window. It is also
        // current from here on, which the function loading and GL calls below rely on.
        if (!window_ || !(context_ = SDL_GL_CreateContext(window_))) {
            error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        std::string missing;
        if (!gl_.load([](const char* name) { return SDL_GL_GetProcAddress(name); }, missing)) {
            error = "missing " + missing;
            return false;
        }
        gl_.GenFramebuffers(1, &fbo_);
        gl_.GenRenderbuffers(2, rbo_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, rbo_[0]);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize.x, kSize.y);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, rbo_[1]);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize.x, kSize.y);
        // Still bound when open returns, so it is the current target when a benchmark begins to
        // draw.
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_[0]);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo_[1]);
        return gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Undoes open in reverse, skipping what was never reached. The GL objects go first because
    // deleting them needs both the loaded functions and a live context; the context goes before
    // its window, and the video subsystem last.
    ~BenchGl() {
        if (context_) {
            if (gl_.loaded()) {
                gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
                gl_.DeleteFramebuffers(1, &fbo_);
                gl_.DeleteRenderbuffers(2, rbo_);
            }
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const GlApi& gl() const { return gl_; }

private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlApi gl_;
    GLuint fbo_ = 0;
    GLuint rbo_[2] = {0, 0};
};

// A 50 x 40 field of 1 m boxes on the ground ahead of a camera at eye height.
void build_field(Scene& s, bool instanced) {
    Camera& cam = s.create_object("camera").add_component<Camera>();
    cam.transform().set_position({0, 6, -10});
    cam.transform().set_euler_angles({15, 0, 0});
    MeshData ground;
    ground.add_box({-80, -0.1f, -20}, {80, 0, 150}, {0.55f, 0.6f, 0.5f, 1});
    s.create_object("ground").add_component<MeshRenderer>(Mesh::make(std::move(ground)));
    MeshData box;
    // The base is at y = 0, the height of the ground's top, so a box placed at y = 0 stands on the
    // ground.
    box.add_box(glm::vec3(-0.5f, 0, -0.5f), glm::vec3(0.5f, 1, 0.5f), {0.85f, 0.7f, 0.55f, 1});
    auto mesh = Mesh::make(std::move(box));
    auto material = std::make_shared<Material>();
    // A null group selects the separate-object path in the loop. Both paths use the same mesh and
    // material, so the two benchmarks differ only in how the boxes are submitted.
    InstancedMeshRenderer* group =
        instanced ? &s.create_object("boxes").add_component<InstancedMeshRenderer>(mesh, material) : nullptr;
    for (int i = 0; i < 2000; ++i) {
        // The remainder gives the column and the whole division the row, both before the
        // conversion to float. For i = 1234 that is column 34, row 24, so x = 24 and z = 62.
        // Overall x runs from -61 to 61.5 and z from 2 to 99.5, inside the ground slab.
        const glm::vec3 p(float(i % 50) * 2.5f - 61.0f, 0, float(i / 50) * 2.5f + 2.0f);
        if (group) {
            group->add_instance(glm::translate(glm::mat4(1.0f), p));
        } else {
            GameObject& o = s.create_object("box");
            o.transform().set_position(p);
            o.add_component<MeshRenderer>(mesh, material);
        }
    }
}

// Sums the CPU time of all threads in the process, so a difference of two readings can exceed the
// wall time between them. 2 s and 500,000,000 ns give 2500 ms.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Draws once to upload, then frame after frame for the benchmark. llvmpipe
// draws on worker threads: their CPU time is the work a frame costs, steadier
// than wall time on a busy machine.
template <typename Draw>
void time_frames(benchmark::State& state, const BenchGl& gl, Draw draw) {
    draw();  // uploads
    // Waits for the first draw to complete before the CPU clock is read, so the upload work stays
    // out of the average.
    gl.gl().Finish();
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        draw();
        gl.gl().Finish();
    }
    // An average per iteration: 640 ms over 20 frames gives 32. The lower bound of 1 prevents a
    // division by zero if no iteration ran.
    state.counters["all_threads_cpu_ms"] =
        (process_cpu_ms() - cpu_before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Copies the figures without dividing by the iteration count, so st has to describe a single
// frame.
void count_calls(benchmark::State& state, const FrameStats& st) {
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["shadow_calls"] = st.shadow_draw_calls;
    state.counters["triangles"] = static_cast<double>(st.triangles);
}

void run_frames(benchmark::State& state, bool instanced) {
    BenchGl gl;
    std::string error;
    if (!gl.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Log log;
    log.set_echo(false);
    MemoryPrefStore prefs(log);
    Engine engine(prefs, log);
    Scene& scene = engine.load_scene([&](Scene& s) { build_field(s, instanced); });
    Renderer renderer;
    if (!renderer.init(log)) {
        // The last log line serves as the reason when there is one; back() must not be called on
        // an empty log.
        state.SkipWithError(log.lines().empty() ? "renderer init failed" : log.lines().back().c_str());
        return;
    }
    renderer.set_quality(static_cast<int>(state.range(0)));
    time_frames(state, gl, [&] { renderer.render(scene, kSize); });
    const FrameStats st = renderer.stats();
    count_calls(state, st);
    state.counters["instances"] = st.instances;
    // kIsRate divides the count by the elapsed time, which is wall time because these benchmarks
    // register UseRealTime: 600 frames in 3 s show as 200.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(quality_name(static_cast<int>(state.range(0)))));
}

// The game's own city with the services a headless run has, stepped past
// its first frames so the start is done and the camera has settled.
struct CityRun {
    // Member order is part of the design: prefs needs log, engine needs both, and web and review
    // take the engine, so each must be declared after what it uses.
    Log log;
    MemoryPrefStore prefs{log};
    Engine engine{prefs, log, 3};
    std::unique_ptr<AudioSystem> audio = AudioSystem::open(log, AudioMode::headless);
    AppSettings settings;
    TextCatalogue texts;
    ScriptedDeviceServices device;
    ScriptedWebClient web{engine};
    ScriptedAdService ads;
    ScriptedReviewService review{engine};

    bool start(std::string& error) {
        log.set_echo(false);
        TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
        if (!loaded.ok()) {
            error = loaded.error();
            return false;
        }
        texts = std::move(loaded.catalogue);
        // The services are provided and the scenes registered before the load by index, so they
        // are in place while the city is being built.
        engine.provide<AudioSystem>(*audio);
        engine.provide<AppSettings>(settings);
        engine.provide<TextCatalogue>(texts);
        engine.provide<DeviceServices>(device);
        engine.provide<WebClient>(web);
        engine.provide<AdService>(ads);
        engine.provide<ReviewService>(review);
        register_scenes(engine);
        engine.input().set_screen_size(kSize);
        engine.load_scene(2);
        // Half a second of simulated time.
        for (int i = 0; i < 30; ++i) engine.step(1.0 / 60.0);
        return engine.scene() != nullptr;
    }
    // The body runs before any member is destroyed. The services declared after engine would go
    // before it, so the city is replaced by an empty scene while they all still exist.
    ~CityRun() { engine.load_scene([](Scene&) {}); }
};

}  // namespace

// The city frame the player first sees, scene and UI, by quality level.
void BM_RenderCity(benchmark::State& state) {
    BenchGl gl;
    std::string error;
    if (!gl.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CityRun city;
    if (!city.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameDrawer drawer;
    if (!drawer.init(city.log)) {
        state.SkipWithError("renderer init failed");
        return;
    }
    drawer.set_quality(static_cast<int>(state.range(0)));
    // The scene is looked up from the engine at each draw; start has already checked that it is
    // not null.
    time_frames(state, gl, [&] { drawer.draw(*city.engine.scene(), kSize); });
    count_calls(state, drawer.stats());
    state.SetLabel(std::string(quality_name(static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_RenderCity)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 passers-by standing 4 to 90 m ahead of the city's camera (near,
// middle and far ones), drawn through the shared composite meshes (arg 1)
// or each part on its own (arg 0), on the high level.
void BM_RenderCityCrowd(benchmark::State& state) {
    BenchGl gl;
    std::string error;
    if (!gl.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CityRun city;
    if (!city.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Scene& scene = *city.engine.scene();
    GameObject* cam = scene.find_with_tag("MainCamera");
    std::shared_ptr<const CityLayout> layout = shared_city_layout(city.log);
    if (!cam || !layout) {
        state.SkipWithError("no camera or city");
        return;
    }
    const glm::vec3 eye = cam->transform().position();
    glm::vec3 f = cam->transform().forward();
    // Flattened and scaled back to length 1, so that distances along it are metres over the ground
    // however the camera is tilted. The camera must not look straight down, which would leave
    // nothing to normalise.
    f.y = 0.0f;
    f = glm::normalize(f);
    // The horizontal perpendicular of f, already of unit length: f = (0, 0, 1) gives (1, 0, 0).
    const glm::vec3 side(f.z, 0.0f, -f.x);
    // The fixed seed gives both arguments the same crowd, so only the way it is drawn differs.
    Random random(5);
    for (int i = 0; i < 200; ++i) {
        const float along = 4.0f + 86.0f * float(i) / 200.0f;
        // The sideways spread grows with distance, up to 0.35 of it either way for values from 0
        // to 1: 1.4 m at 4 m, about 16 m at 47 m. The crowd so fills a widening wedge ahead of the
        // camera. The eye's height in this point is dropped below in favour of the ground's.
        const glm::vec3 at = eye + f * along + side * ((random.value() - 0.5f) * along * 0.7f);
        make_pedestrian(scene, random_wardrobe_look(random), {at.x, sample_surface(*layout, {at.x, at.z}).height, at.z},
                        random.range(0.0f, 360.0f));
    }
    for (int i = 0; i < 10; ++i) city.engine.step(1.0 / 60.0);
    const bool together = state.range(0) != 0;
    // Covers the figures found in the scene, not just the 200 added here; those without a
    // composite renderer are left as they are.
    for (Figure* fig : scene.find_components<Figure>(true))
        if (auto* c = fig->game_object().get_component<CompositeRenderer>()) c->set_enabled(together);
    FrameDrawer drawer;
    if (!drawer.init(city.log)) {
        state.SkipWithError("renderer init failed");
        return;
    }
    // Fixed here because this benchmark's argument already selects the drawing mode.
    drawer.set_quality(3);
    time_frames(state, gl, [&] { drawer.draw(scene, kSize); });
    count_calls(state, drawer.stats());
    state.SetLabel(together ? "composite" : "part by part");
}
BENCHMARK(BM_RenderCityCrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Render2000BoxObjects(benchmark::State& state) { run_frames(state, false); }
void BM_Render2000InstancedBoxes(benchmark::State& state) { run_frames(state, true); }

// Both registrations use the same quality arguments, so their results can be compared level by
// level.
BENCHMARK(BM_Render2000BoxObjects)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render2000InstancedBoxes)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace talmesa
