#include "app/run.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

#include "content/scenes/scenes.hpp"
#include "engine/core/data_dir.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {

namespace {
volatile std::sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int sig) { g_stop_signal = sig; }

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int run_headless(Engine& engine, const Options& options) {
    const Nanos dt = to_nanos(options.dt);
    // With a frame count the run goes as fast as it can; without one it keeps
    // real time until it is stopped.
    const bool paced = !options.frames.has_value();
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (g_stop_signal || engine.quit_requested()) break;
        engine.step_ns(dt);
        if (paced) {
            next += std::chrono::nanoseconds(dt);
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}
}  // namespace

int run_game(const Options& options) {
    const auto data_dir = resolve_data_dir(options.data_dir);
    Log log;
    log.open_file(data_dir / "talmesa.log");

    auto prefs = SqlitePrefStore::open(data_dir / "prefs.db", log);
    const std::uint64_t seed = options.seed_given ? options.seed : std::random_device{}();
    Engine engine(*prefs, log, seed);
    register_scenes(engine);

    install_stop_signals();
    const int first_scene = options.scene.value_or(scene_numbers::logo);
    if (!engine.has_scene(first_scene)) {
        std::fprintf(stderr, "talmesa: there is no scene %d\n", first_scene);
        return 2;
    }
    if (!options.headless) log.line("no window yet: running headless (stop with Ctrl+C)");
    engine.load_scene(first_scene);
    const int code = run_headless(engine, options);
    // Closing, a signal and the end of a headless run all pass through here.
    engine.quit();
    return code;
}

}  // namespace talmesa
