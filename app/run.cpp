#include "app/run.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include <malloc.h>

#include "content/city/city_zones_data.hpp"
#include "content/economy/coin_spots.hpp"
#include "content/scenes/city_navmesh.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/data_dir.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/stop_signal.hpp"
#include "engine/platform/frame_drawer.hpp"
#include "engine/platform/platform_hooks.hpp"
#include "engine/platform/script_player.hpp"
#include "engine/platform/sdl_events.hpp"
#include "engine/platform/window.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/services/overlay_services.hpp"
#include "engine/services/web.hpp"
#include "engine/text/font.hpp"
#include "engine/text/font_files.hpp"
#include "engine/text/text_catalogue.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/GraphicsQuality.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

namespace {
using SteadyClock = std::chrono::steady_clock;

void on_stop_signal(int sig) { note_stop_signal(sig); }

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// True when the loop should end before the next frame.
bool should_stop(Engine& engine) {
    if (const int sig = stop_signal()) {
        engine.log().line("stopped by signal " + std::to_string(sig));
        return true;
    }
    return engine.quit_requested();
}

// Frame costs for --bench: what a frame took, and what the renderer did.
struct BenchFigures {
    std::vector<double> frame_ms;
    long long draw_calls = 0, triangles = 0, shadow_calls = 0, ui_calls = 0;
    int max_draw_calls = 0;

    void add(double ms) { frame_ms.push_back(ms); }
    void print(const char* what) {
        if (frame_ms.empty()) return;
        // The first frames load the scene; they are not what a frame costs.
        const std::size_t skip = std::min<std::size_t>(frame_ms.size() / 10, 30);
        std::vector<double> v(frame_ms.begin() + static_cast<std::ptrdiff_t>(skip), frame_ms.end());
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v) sum += x;
        const double mean = sum / static_cast<double>(v.size());
        const double p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
        std::printf("bench %s: %zu frames, frame mean %.2f ms, p95 %.2f ms", what, v.size(), mean, p95);
        if (draw_calls > 0)
            std::printf(", draw calls mean %lld max %d (shadows %lld, UI %lld), triangles mean %lld",
                        draw_calls / static_cast<long long>(frame_ms.size()), max_draw_calls,
                        shadow_calls / static_cast<long long>(frame_ms.size()),
                        ui_calls / static_cast<long long>(frame_ms.size()),
                        triangles / static_cast<long long>(frame_ms.size()));
        std::printf("\n");
    }
};

// The live counts at the end of a run, so a run can be checked from outside.
void print_live_counts(Engine& engine) {
    const TrafficManager* m = engine.scene() ? engine.scene()->find_component<TrafficManager>() : nullptr;
    std::printf("live: people %d, cars %d\n", m ? m->live_pedestrians() : 0, m ? m->live_cars() : 0);
}

int run_headless(Engine& engine, const Options& options) {
    const Nanos dt = to_nanos(options.dt);
    // With a frame count or a script (which ends it) the run goes as fast as it
    // can; without either it keeps real time until it is stopped.
    const bool paced = !options.frames.has_value() && !options.script.has_value();
    auto next = SteadyClock::now();
    long frame = 0;
    BenchFigures bench;
    for (; !options.frames || frame < *options.frames; ++frame) {
        if (should_stop(engine)) break;
        const auto frame_start = SteadyClock::now();
        engine.step_ns(dt);
        if (options.bench) bench.add(std::chrono::duration<double, std::milli>(SteadyClock::now() - frame_start).count());
        if (paced) {
            next += std::chrono::nanoseconds(dt);
            std::this_thread::sleep_until(next);
        }
    }
    engine.log().line("stopped after " + std::to_string(frame) + " frames");
    if (options.bench) {
        bench.print("headless");
        print_live_counts(engine);
    }
    return 0;
}

// The garage's quality setting, applied to the renderer at once.
class DrawerQuality final : public GraphicsQuality {
public:
    explicit DrawerQuality(FrameDrawer& drawer) : drawer_(drawer) {}
    void set_quality_level(int index) override { drawer_.set_quality(index); }

private:
    FrameDrawer& drawer_;
};

// A camera for pictures, drawn over the scene's own.
void place_view_camera(Engine& engine, const std::array<float, 5>& v) {
    GameObject& o = engine.scene()->create_object("View Camera");
    Camera& cam = o.add_component<Camera>();
    cam.depth = 5.0f;  // over the city camera, under the minimap
    cam.far_distance = 1500.0f;
    o.transform().set_position({v[0], v[1], v[2]});
    o.transform().set_euler_angles({v[4], v[3], 0.0f});
}

int run_windowed(Engine& engine, const Options& options, int first_scene, ScriptPlayer* script,
                 SteadyClock::time_point launched) {
    WindowSettings settings;
    if (options.size) settings.size = *options.size;
    Window::Opened opened = Window::open(settings, engine.log());
    if (!opened.window) {
        std::fprintf(stderr, "talmesa: %s\n", opened.error.c_str());
        engine.log().line(opened.error);
        return 1;
    }
    Window& window = *opened.window;
    FrameDrawer drawer;
    if (!drawer.init(engine.log())) {
        const std::string error = "the renderer could not start on " + window.gl_version();
        std::fprintf(stderr, "talmesa: %s\n", error.c_str());
        engine.log().line(error);
        return 1;
    }
    DrawerQuality quality(drawer);
    engine.provide<GraphicsQuality>(quality);
    // The saved quality from the first frame of the logo on, not only in the city.
    if (const int level = Garage_controller::quality_level_of(read(engine.prefs(), keys::GameQuality)); level != 0)
        drawer.set_quality(level);
    SdlEventPump events(engine.log());
    events.set_window(&window);
    events.set_scripted(script != nullptr);
    PlatformHooks hooks(PlatformParts{&window, &events, script, &drawer}, launched);
    if (options.screenshot) hooks.screenshot_at_frame(*options.screenshot, options.frames.value_or(1));
    engine.set_frame_hooks(&hooks);
    // A game someone watches pauses (Esc, Start, the window losing them); a headless one never does.
    engine.set_pausing_allowed(true);
    engine.load_scene(first_scene);
    if (options.view) place_view_camera(engine, *options.view);

    // Real time, measured; a stall (a drag of the window, a breakpoint) counts
    // as at most a tenth of a second so the world doesn't leap.
    constexpr Nanos kMaxFrame = to_nanos(0.1);
    // Without vsync, and with drivers that take a swap interval and don't wait
    // (Xvfb), frames are held to at most 240 a second instead of spinning.
    constexpr auto kMinFrame = std::chrono::nanoseconds(to_nanos(1.0 / 240.0));
    // A fixed frame time (scripts, tests) steps the same game time every frame
    // and draws each one as fast as the machine can: a slow machine plays the
    // same session, only slower.
    const std::optional<double> fixed = fixed_frame_time(options);
    const Nanos fixed_dt = fixed ? to_nanos(*fixed) : 0;
    if (fixed) engine.log().line("fixed frame time " + std::to_string(fixed_dt) + " ns");
    Nanos dt = fixed ? fixed_dt : to_nanos(1.0 / 60.0);  // the first frame has nothing to measure
    auto last = SteadyClock::now();
    long frame = 0;
    BenchFigures bench;
    for (; !options.frames || frame < *options.frames; ++frame) {
        if (should_stop(engine)) break;
        const auto frame_start = SteadyClock::now();
        engine.step_ns(dt);
        if (options.bench) {
            bench.add(std::chrono::duration<double, std::milli>(SteadyClock::now() - frame_start).count());
            const FrameStats st = drawer.stats();
            bench.draw_calls += st.draw_calls;
            bench.shadow_calls += st.shadow_draw_calls;
            bench.ui_calls += st.ui_draw_calls;
            bench.triangles += st.triangles;
            bench.max_draw_calls = std::max(bench.max_draw_calls, st.draw_calls);
        }
        // Opening controllers can take a while (device scans); not before the first frame is up.
        if (frame == 0) events.enable_controllers();
        if (fixed) continue;
        if (!options.bench) std::this_thread::sleep_until(last + kMinFrame);
        const auto now = SteadyClock::now();
        dt = std::clamp<Nanos>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count(), 0, kMaxFrame);
        last = now;
    }
    engine.log().line("stopped after " + std::to_string(frame) + " frames");
    if (options.bench) {
        bench.print("windowed");
        print_live_counts(engine);
    }
    engine.quit();
    // The scene goes while the GL context is still there, so whatever it holds
    // on the GPU is freed into a live context.
    engine.set_frame_hooks(nullptr);
    engine.load_scene([](Scene&) {});
    engine.withdraw<GraphicsQuality>();
    return 0;
}
}  // namespace

int run_game(const Options& options, SteadyClock::time_point launched) {
    // First of all: a SIGTERM while the data loads must end the run cleanly at
    // its first frame, not kill it half-started.
    install_stop_signals();
    if (options.headless) {
        // A silent device: no sound server is asked, so CI machines and
        // containers without one behave like the rest.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    const auto data_dir = resolve_data_dir(options.data_dir);
    Log log;
    log.open_file(data_dir / "talmesa.log");

    // A bad script stops the run before anything opens.
    std::optional<ScriptPlayer> script;
    if (options.script) {
        ScriptParse parsed = load_script(*options.script);
        if (!parsed.ok()) {
            std::fprintf(stderr, "talmesa: %s\n", parsed.error.c_str());
            log.line(parsed.error);
            return 2;
        }
        log.line("script " + options.script->string() + ": " + std::to_string(parsed.script.actions.size()) + " actions");
        script.emplace(std::move(parsed.script));
    }

    // The game's data first: without it there is no game, and the message says
    // where it was looked for.
    const ContentDataLookup content = find_content_data();
    if (content.dir.empty()) {
        log.line("talmesa: " + content.error());
        return 1;
    }
    log.line("data: " + content.dir.string() + " (" + content.from + ")");

    // The big files are read on two other threads while this one reads the
    // rest and opens the store, sound and window; whoever needs one first
    // waits for it. Each caches what it read and reports nothing itself, so
    // the errors below still come from here. Both are joined when the run ends.
    // Without a thread to be had, each is read where it is first needed.
    auto read_beside = [](auto work) {
        try {
            return std::async(std::launch::async, std::move(work));
        } catch (const std::system_error&) {
            return std::future<void>();
        }
    };
    const std::future<void> city_reading = read_beside([] {
        (void)city_data_error();
        // The parsed text was spread over the parsing threads' heaps; what they
        // freed goes back to the system rather than staying beside the main heap.
        malloc_trim(0);
    });
    const std::future<void> rest_reading = read_beside([] {
        preload_city_navmesh();
        (void)ui_font_file(FontWeight::regular);
    });

    // Every text the player reads; broken catalogues are our own fault and stop the start.
    TextCatalogue::Loaded texts = TextCatalogue::load(content_data_dir() / "texts");
    if (!texts.ok()) {
        // The log echoes to the terminal, so this reaches both.
        log.line("talmesa: the texts do not load:\n" + texts.error());
        return 1;
    }

    // The city's layout, zones, coin places and settings likewise: broken ones
    // are an error, never an empty city, a city without its doors or quietly
    // built-in addresses.
    if (const std::string city_error = city_data_error(); !city_error.empty()) {
        log.line("talmesa: the city does not load: " + city_error);
        return 1;
    }
    if (const CityZonesResult zones = load_city_zones(city_zones_path()); !zones.ok()) {
        log.line("talmesa: the city's zones do not load: " + zones.error);
        return 1;
    }
    if (const CoinSpotsResult coins = load_coin_spots(coin_spots_path()); !coins.ok()) {
        log.line("talmesa: the coins do not load: " + coins.error);
        return 1;
    }
    AppSettingsLoad settings_file = read_app_settings(content_data_dir() / "settings.json");
    if (!settings_file.ok()) {
        log.line("talmesa: the settings do not load: " + settings_file.error);
        return 1;
    }

    // A window draws text: a font that will not load is as fatal as missing data.
    if (!options.headless) {
        for (FontWeight weight : {FontWeight::regular, FontWeight::bold}) {
            if (const FontLoadResult font = Font::load(ui_font_file(weight)); !font) {
                log.line("talmesa: the UI font does not load: " + font.error +
                         " (install fonts-dejavu-core, or a font with Cyrillic that fontconfig knows)");
                return 1;
            }
        }
    }

    auto prefs = SqlitePrefStore::open(data_dir / "prefs.db", log);
    // Sound outlives every scene, so it is made before the engine that owns them.
    const std::unique_ptr<AudioSystem> audio =
        AudioSystem::open(log, options.headless ? AudioMode::headless : AudioMode::device);
    const std::uint64_t seed = options.seed_given ? options.seed : std::random_device{}();
    Engine engine(*prefs, log, seed);
    engine.provide<AudioSystem>(*audio);
    engine.provide<TextCatalogue>(texts.catalogue);
    // Addresses and identifiers come from the settings file, never from code.
    AppSettings settings = std::move(settings_file.settings);
    engine.provide<AppSettings>(settings);
    SdlDeviceServices device(settings.app_identifier);
    engine.provide<DeviceServices>(device);
    // Declared after the engine, so its requests are done before the engine goes.
    CurlWebClient web(engine);
    engine.provide<WebClient>(web);
    // No advertising network or app store here: both are layers of the game's own.
    Connectivity connectivity(web, settings.connectivity_url);
    OverlayAdService adverts(engine, connectivity, settings);
    engine.provide<AdService>(adverts);
    OverlayReviewService review(engine, connectivity);
    engine.provide<ReviewService>(review);
    register_scenes(engine);

    const int first_scene = options.scene.value_or(scene_numbers::logo);
    if (!engine.has_scene(first_scene)) {
        std::fprintf(stderr, "talmesa: there is no scene %d\n", first_scene);
        return 2;
    }
    ScriptPlayer* player = script ? &*script : nullptr;
    if (!options.headless) return run_windowed(engine, options, first_scene, player, launched);

    if (options.size) engine.input().set_screen_size(*options.size);
    PlatformHooks hooks(PlatformParts{nullptr, nullptr, player, nullptr}, launched);
    engine.set_frame_hooks(&hooks);
    engine.load_scene(first_scene);
    const int code = run_headless(engine, options);
    // Closing, a signal, a script's quit and the end of --frames all pass through here.
    engine.quit();
    engine.set_frame_hooks(nullptr);
    // The scene goes while the services its behaviours reach are still here.
    engine.load_scene([](Scene&) {});
    return code;
}

}  // namespace talmesa
