// Ragdolls: what a frame costs with ten of them tumbling at once (the
// physics step with their bodies and joints, and their bones written back),
// against the same frame with the ten figures standing, ragdolls off.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/people/figure.hpp"
#include "content/people/figure_ragdoll.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_RagdollFrame(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    const int n = 10;
    Log log;
    log.set_echo(false);
    MemoryPrefStore prefs(log);
    Engine engine(prefs, log, 5);
    std::vector<Ragdoll*> ragdolls;
    engine.load_scene([&](Scene& s) {
        GameObject& ground = s.create_object("ground");
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<BoxCollider>(glm::vec3(400, 1, 400));
        for (int i = 0; i < n; ++i) {
            GameObject& person = s.create_object("person");
            person.transform().set_position({static_cast<float>(i) * 4.0f, 0.0f, 0.0f});
            GameObject& model = build_figure(s, FigureLook{}, &person);
            ragdolls.push_back(&add_figure_ragdoll(model));
        }
    });
    for (int i = 0; i < 5; ++i) engine.step(kFrame);
    auto throw_all = [&] {
        for (Ragdoll* r : ragdolls) {
            r->deactivate();
            r->activate({0.0f, 3.0f, 9.0f});
        }
    };
    if (on) {
        for (Ragdoll* r : ragdolls)
            if (Animator* a = r->game_object().get_component<Animator>()) a->set_enabled(false);
        throw_all();
    }
    int frame = 0;
    for (auto _ : state) {
        // Thrown again before they come to rest: ten always tumbling.
        if (on && ++frame % 60 == 0) {
            state.PauseTiming();
            throw_all();
            state.ResumeTiming();
        }
        engine.step(kFrame);
    }
    state.counters["ragdolls"] = on ? n : 0;
}
BENCHMARK(BM_RagdollFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
