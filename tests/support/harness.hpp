#pragma once
// Runs scenes headless for tests: an in-memory store, a quiet log, a fixed
// frame time, and the game's class-wide values as at program start.
#include <functional>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa::testing {

class Harness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Harness(std::uint64_t seed = 1);
    ~Harness();

    Engine& engine() { return engine_; }
    MemoryPrefStore& prefs() { return prefs_; }
    Log& log() { return log_; }
    Scene& scene() { return *engine_.scene(); }

    // The game's scene by number, or a scene built here.
    Scene& load_scene(int number);
    Scene& load_fixture(const std::function<void(Scene&)>& build);

    void step(int frames = 1);
    // Steps whole frames until at least `seconds` of game time have passed.
    void step_seconds(double seconds);
    double time() const { return engine_.clock().time(); }

    GameObject* find(std::string_view name) { return scene().find(name); }
    GameObject& get(std::string_view name);  // fails the test when absent

private:
    Log log_;
    MemoryPrefStore prefs_;
    Engine engine_;
};

}  // namespace talmesa::testing
