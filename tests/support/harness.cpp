#include "tests/support/harness.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_system.hpp"
#include "game/world/class_wide_values.hpp"

namespace talmesa::testing {

// The log and the preferences are declared before the engine, which is built from them. The
// services are declared after it and so are destroyed first.
Harness::Harness(std::uint64_t seed) : prefs_(log_), engine_(prefs_, log_, seed) {
    log_.set_echo(false);
    reset_class_wide_values();
    audio_ = AudioSystem::open(log_, AudioMode::headless);
    engine_.provide<AudioSystem>(*audio_);
    engine_.provide<AppSettings>(settings_);
    texts_ = game_texts();
    engine_.provide<TextCatalogue>(texts_);
    engine_.provide<DeviceServices>(device_);
    engine_.provide<WebClient>(web_);
    engine_.provide<AdService>(ads_);
    engine_.provide<ReviewService>(review_);
    register_scenes(engine_);
}

// Read once per test binary: every harness gets a copy, so a test that
// switches the language leaves the next one in English.
const TextCatalogue& Harness::game_texts() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const TextCatalogue texts = [] {
        TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
        if (!loaded.ok()) throw std::runtime_error("the game's texts do not load:\n" + loaded.error());
        return std::move(loaded.catalogue);
    }();
    return texts;
}

// The scene goes before the services it may still be using.
Harness::~Harness() { engine_.load_scene([](Scene&) {}); }

Scene& Harness::load_scene(int number) {
    if (!engine_.has_scene(number)) throw std::runtime_error("no scene " + std::to_string(number));
    engine_.load_scene(number);
    return scene();
}

Scene& Harness::load_fixture(const std::function<void(Scene&)>& build) { return engine_.load_scene(build); }

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(kFrame);
}

void Harness::step_seconds(double seconds) {
    // By the run's time, so a paused game (whose time stands still) still gets its frames.
    const Nanos end = engine_.clock().run_time_ns() + to_nanos(seconds);
    while (engine_.clock().run_time_ns() < end) engine_.step(kFrame);
}

GameObject& Harness::get(std::string_view name) {
    GameObject* o = find(name);
    // Throwing stops the test with the missing name instead of handing back a null to dereference.
    if (!o) throw std::runtime_error("no shown object named " + std::string(name));
    return *o;
}

}  // namespace talmesa::testing
