// What the engine's own machinery costs per frame, apart from what the
// behaviours do: dispatching the per-frame hooks, and trigger events.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {
namespace {

struct World {
    Log log;
    MemoryPrefStore prefs;
    Engine engine{prefs, log};
    World() { log.set_echo(false); }
};

class Still : public Component {};  // a renderer or a collider: no per-frame hook

class Ticker : public Component {
public:
    void update() override { benchmark::DoNotOptimize(++ticks); }
    int ticks = 0;
};

// 10,000 components, one in ten with an update (the city's mix is about that):
// a whole frame, so the cost is the hooks' dispatch plus the frame's fixed cost.
void BM_FrameDispatch(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    const auto every = static_cast<int>(state.range(1));
    w.engine.load_scene([&](Scene& s) {
        for (int i = 0; i < n; ++i) {
            GameObject& o = s.create_object("o");
            if (i % every == 0)
                o.add_component<Ticker>();
            else
                o.add_component<Still>();
        }
    });
    w.engine.step(1.0 / 60.0);
    for (auto _ : state) w.engine.step(1.0 / 60.0);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Args({10000, 10})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
