// What the part drops cost a frame: each drop turns and bobs its part and
// keeps a trigger volume in the physics world, with the player standing among
// them. Today's city has five; measured at ten times that.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/garage/Drop_object.hpp"
#include "game/garage/Garage_controller.hpp"

namespace talmesa {
namespace {

void BM_DropsFrame(benchmark::State& state) {
    Log log;
    log.set_echo(false);
    MemoryPrefStore prefs{log};
    Engine engine{prefs, log};
    const int drops = static_cast<int>(state.range(0));
    engine.load_scene([&](Scene& s) {
        s.create_object("Garage_controller").add_component<Garage_controller>();
        for (int i = 0; i < drops; ++i) {
            GameObject& o = s.create_object("Drop");
            o.transform().set_position({static_cast<float>(i % 10) * 8.0f, 0.0f, static_cast<float>(i / 10) * 8.0f});
            Drop_object& drop = o.add_component<Drop_object>();
            drop.idetificator = i % 5 + 1;
            drop.model = &s.create_object("model", &o);
            o.add_component<SphereCollider>(1.4f, glm::vec3(0.0f, 1.3f, 0.0f)).set_trigger(true);
        }
        // Between the drops, touching none.
        GameObject& player = s.create_object("player");
        player.set_tag("Player");
        player.transform().set_position({4.0f, 0.9f, 4.0f});
        player.add_component<Rigidbody>(1.0f).set_kinematic(true);
        player.add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f));
    });
    for (int i = 0; i < 120; ++i) engine.step(1.0 / 60.0);
    for (auto _ : state) engine.step(1.0 / 60.0);
    state.counters["drops"] = drops;
}
BENCHMARK(BM_DropsFrame)->Arg(0)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
