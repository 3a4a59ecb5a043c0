// The per-frame cost of the scene machinery.
#include <benchmark/benchmark.h>

#include "bench/bench_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {
namespace {

class Waiter : public Component {
public:
    void start() override { start_routine(loop()); }
    Routine loop() {
        while (true) co_await wait(3600.0);
    }
};

class Empty : public Component {};

using World = BenchWorld;

// Routines that are waiting cost a check each per frame; nothing else moves.
void BM_WaitingRoutinesPerFrame(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    Scene& scene = w.engine.load_scene([n](Scene& s) {
        GameObject& holder = s.create_object("holder");
        for (int i = 0; i < n; ++i) holder.add_component<Waiter>();
    });
    w.engine.step(1.0 / 60.0);  // starts them
    for (auto _ : state) scene.run_routines();
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingRoutinesPerFrame)->Arg(10000);

// A whole frame with 10,000 behaviours that do nothing: the fixed cost of the frame loop.
void BM_FrameWithIdleBehaviours(benchmark::State& state) {
    World w;
    w.engine.load_scene([](Scene& s) {
        for (int i = 0; i < 10000; ++i) s.create_object("o").add_component<Empty>();
    });
    for (auto _ : state) w.engine.step(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithIdleBehaviours);

// Finding the one tagged object must not depend on how many others exist.
void BM_FindByTag(benchmark::State& state) {
    World w;
    const auto untagged = static_cast<int>(state.range(0));
    Scene& scene = w.engine.load_scene([untagged](Scene& s) {
        for (int i = 0; i < untagged; ++i) s.create_object("prop");
        s.create_object("player").set_tag("Player");
        for (int i = 0; i < 10; ++i) s.create_object("car").set_tag("Vehicle");
    });
    for (auto _ : state) benchmark::DoNotOptimize(scene.find_with_tag("Player"));
}
BENCHMARK(BM_FindByTag)->Arg(100)->Arg(10000)->Arg(100000);

void BM_FindByName(benchmark::State& state) {
    World w;
    Scene& scene = w.engine.load_scene([](Scene& s) {
        for (int i = 0; i < 10000; ++i) s.create_object("prop");
        s.create_object("Garage_controller");
    });
    for (auto _ : state) benchmark::DoNotOptimize(scene.find("Garage_controller"));
}
BENCHMARK(BM_FindByName);

}  // namespace
}  // namespace talmesa
