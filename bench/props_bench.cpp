// What the knock-over street props cost: standing, nothing per frame however
// many there are (measured at today's count of the city and ten times it),
// with a car and its sensor driving past them all the while.
#include <benchmark/benchmark.h>

#include "bench/bench_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/city/Physics_forObjects_and_destroy.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using World = BenchWorld;

// Keeps its kinematic body driving along x, 3 m from the row of props, with a
// sensor that reaches nearly to them: the sensor's broadphase pairs are the
// ones a car on a city street has.
class Driver : public Component {
public:
    void fixed_update() override {
        glm::vec3 p = transform().position();
        p.x += 14.0f / 60.0f;
        if (p.x > 2000.0f) p.x = 0.0f;
        transform().set_position(p);
    }
};

// Bullet keeps its tree of static shapes tidy a little each step (a share of
// them re-inserted), so static colliders cost a few nanoseconds each, whatever
// is on them: the pairs with and without the behaviour show what it adds.
// Props in rows 4 m apart along streets 20 m apart; a car drives down the first street.
void BM_StandingProps(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    const bool behaviour = state.range(1) != 0;  // 0: bare colliders, as the props were before they could fall
    w.engine.load_scene([&](Scene& s) {
        s.create_object("ground").add_component<BoxCollider>(glm::vec3(4000.0f, 1.0f, 4000.0f), glm::vec3(0, -0.5f, 0));
        for (int i = 0; i < n; ++i) {
            GameObject& o = s.create_object("Prop_bin");
            o.set_layer(10);
            o.transform().set_position({static_cast<float>(i % 500) * 4.0f, 0.0f, static_cast<float>(i / 500) * 20.0f});
            o.add_component<BoxCollider>(glm::vec3(0.6f, 0.93f, 0.6f), glm::vec3(0.0f, 0.465f, 0.0f));
            if (!behaviour) continue;
            auto& prop = o.add_component<Physics_forObjects_and_destroy>();
            prop.vehicle_s = true;
            prop.humans_s = true;
        }
        GameObject& car = s.create_object("car");
        car.set_tag("Vehicle");
        car.transform().set_position({0.0f, 0.6f, 3.2f});
        car.add_component<Rigidbody>(1200.0f).set_kinematic(true);
        car.add_component<Driver>();
        GameObject& sensor = s.create_object("sensor", &car);
        sensor.set_layer(20);
        sensor.add_component<BoxCollider>(glm::vec3(2.1f, 1.1f, 6.3f)).set_trigger(true);
        PhysicsWorld& physics = s.system<PhysicsWorld>();
        for (int layer = 0; layer < 32; ++layer) physics.set_layers_collide(20, layer, layer == 10);
    });
    w.engine.step(1.0 / 60.0);
    for (auto _ : state) w.engine.step(1.0 / 60.0);
    state.counters["props"] = static_cast<double>(n);
}
BENCHMARK(BM_StandingProps)
    ->Args({0, 1})
    ->Args({484, 0})
    ->Args({484, 1})
    ->Args({4840, 0})
    ->Args({4840, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
