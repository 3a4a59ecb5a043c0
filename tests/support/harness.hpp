#pragma once
// Runs scenes headless for tests: an in-memory store, a quiet log, a fixed
// frame time, and the game's class-wide values as at program start.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/services/adverts.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/services/review.hpp"
#include "engine/services/web.hpp"
#include "engine/text/text_catalogue.hpp"

namespace talmesa {
class AudioSystem;
}

namespace talmesa::testing {

class Harness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Harness(std::uint64_t seed = 1);
    ~Harness();

    Engine& engine() { return engine_; }
    // The scripted services every scene of the harness sees.
    ScriptedDeviceServices& device() { return device_; }
    ScriptedWebClient& web() { return web_; }
    ScriptedAdService& ads() { return ads_; }
    ScriptedReviewService& review() { return review_; }
    AppSettings& settings() { return settings_; }
    // The game's own catalogues from content/data/texts.
    TextCatalogue& texts() { return texts_; }
    static const TextCatalogue& game_texts();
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
    std::unique_ptr<AudioSystem> audio_;
    AppSettings settings_;
    TextCatalogue texts_;
    ScriptedDeviceServices device_;
    ScriptedWebClient web_{engine_};
    ScriptedAdService ads_;
    ScriptedReviewService review_{engine_};
};

}  // namespace talmesa::testing
