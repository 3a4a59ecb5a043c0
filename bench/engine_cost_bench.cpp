// What the engine's own machinery costs per frame, apart from what the
// behaviours do: dispatching the per-frame hooks, and trigger events.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_world.hpp"
#include "content/scenes/scenes.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using World = BenchWorld;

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

// --- triggers ---------------------------------------------------------------

// A deterministic scatter in [0, 1), each salt independent of the others.
float scatter(int i, int salt) {
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

// Walks its kinematic body back and forth along x (a passer-by, a car on its lane).
class Walker : public Component {
public:
    explicit Walker(float speed) : speed_(speed) {}
    void fixed_update() override {
        glm::vec3 p = transform().position();
        p.x += speed_ * static_cast<float>(clock().delta_time());
        if (std::fabs(p.x) > 380.0f) speed_ = -speed_;
        transform().set_position(p);
    }

private:
    float speed_;
};

class Counter : public Component {
public:
    void on_trigger_enter(GameObject&) override { ++events; }
    void on_trigger_stay(GameObject&) override { ++events; }
    void on_trigger_exit(GameObject&) override { ++events; }
    long events = 0;
};

// The city has 58 triggers (coins, pickups, the car's door and sea zones)
// among 2,900 static colliders. Here: `triggers` of them, nine in ten fixed
// (coins) and one in ten riding a walker (a capsule on a kinematic body), 25
// cars moving among them, a ground slab and `statics` static boxes spread at
// the city's density (more boxes, more ground), the triggers and movers in
// the middle 700 m. A whole frame of one fixed step. Ten times the triggers
// should cost ten times their share, and more boxes elsewhere nothing.
void BM_Triggers(benchmark::State& state) {
    World w;
    const auto statics = static_cast<int>(state.range(0));
    const auto triggers = static_cast<int>(state.range(1));
    const int walkers = triggers / 10, fixed = triggers - walkers;
    constexpr int kCars = 25;
    const float side = 780.0f * std::sqrt(static_cast<float>(statics) / 3000.0f);
    Counter* counter = nullptr;
    w.engine.load_scene([&](Scene& s) {
        GameObject& ground = s.create_object("ground");
        ground.transform().set_position({0.0f, -0.5f, 0.0f});
        ground.add_component<BoxCollider>(glm::vec3(side + 20.0f, 1.0f, side + 20.0f));
        for (int i = 0; i < statics; ++i) {
            GameObject& box = s.create_object("block");
            const glm::vec3 size(2.0f + 8.0f * scatter(i, 3), 2.0f + 20.0f * scatter(i, 4), 2.0f + 8.0f * scatter(i, 5));
            box.transform().set_position({(scatter(i, 1) - 0.5f) * side, 0.5f * size.y, (scatter(i, 2) - 0.5f) * side});
            box.add_component<BoxCollider>(size);
        }
        counter = &s.create_object("counter").add_component<Counter>();
        for (int i = 0; i < fixed; ++i) {
            GameObject& coin = s.create_object("coin");
            coin.transform().set_position({(scatter(i, 11) - 0.5f) * 700.0f, 1.0f, (scatter(i, 12) - 0.5f) * 700.0f});
            coin.add_component<SphereCollider>(0.6f).set_trigger(true);
        }
        for (int i = 0; i < walkers + kCars; ++i) {
            const bool car = i >= walkers;
            GameObject& mover = s.create_object(car ? "car" : "walker");
            mover.transform().set_position({(scatter(i, 21) - 0.5f) * 700.0f, car ? 1.0f : 0.95f, (scatter(i, 22) - 0.5f) * 700.0f});
            mover.add_component<Rigidbody>().set_kinematic(true);
            mover.add_component<Walker>(car ? 9.0f : 1.4f);
            if (car) {
                mover.add_component<BoxCollider>(glm::vec3(1.8f, 1.2f, 4.0f));
            } else {
                GameObject& sense = s.create_object("sense", &mover);
                sense.transform().set_local_position({0.0f, 0.0f, 0.0f});
                sense.add_component<CapsuleCollider>(0.35f, 1.8f).set_trigger(true);
            }
        }
    });
    for (int i = 0; i < 10; ++i) w.engine.step(1.0 / 60.0);
    for (auto _ : state) w.engine.step(1.0 / 60.0);
    state.counters["static_boxes"] = statics;
    state.counters["triggers"] = triggers;
    benchmark::DoNotOptimize(counter->events);
}
BENCHMARK(BM_Triggers)
    ->Args({3000, 0})
    ->Args({3000, 58})
    ->Args({3000, 580})
    ->Args({30000, 0})
    ->Args({30000, 580})
    ->Unit(benchmark::kMicrosecond);

// --- the city ---------------------------------------------------------------

// The city as the game loads it, headless (the tests' harness): frames 600 to
// 1,200, each timed on its own; traffic comes and goes as it does in play.
void BM_CityFrame(benchmark::State& state) {
    testing::Harness h(3);
    h.load_scene(scene_numbers::city);
    h.step(600);
    std::vector<double> micros;
    micros.reserve(600);
    for (auto _ : state) {
        for (int i = 0; i < 600; ++i) {
            const auto start = std::chrono::steady_clock::now();
            h.step();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0.0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p95_us"] = micros[micros.size() * 95 / 100];
}
BENCHMARK(BM_CityFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmesa
