// The player's car: how quickly it reaches 60 km/h at the garage's lowest
// and highest engine power (simulated seconds, as counters), and what a
// frame with the car driving costs next to the same scene without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/cars/player_car.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/prefs/pref_store.hpp"
#include "kits/vehicle/car_controller.hpp"

namespace talmesa {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A flat road strip as the city builds its ground: a triangle mesh in 25 m cells.
std::shared_ptr<const MeshData> road_strip() {
    auto mesh = std::make_shared<MeshData>();
    constexpr float kCell = 25.0f;
    for (float x = -50.0f; x < 50.0f; x += kCell)
        for (float z = -2000.0f; z < 2000.0f; z += kCell)
            mesh->add_quad({x, 0.0f, z}, {x, 0.0f, z + kCell}, {x + kCell, 0.0f, z + kCell}, {x + kCell, 0.0f, z},
                           glm::vec4(1.0f));
    return mesh;
}

class Drive {
public:
    explicit Drive(bool with_car) : prefs_(log_), engine_(prefs_, log_) {
        log_.set_echo(false);
        engine_.load_scene([&](Scene& s) {
            s.create_object("road").add_component<MeshCollider>(road_strip());
            if (with_car) car_ = make_player_car(s, {0.0f, 0.0f, -1900.0f}, 0.0f).get_component<CarController>();
        });
        for (int i = 0; i < 30; ++i) step();
    }
    void step() { engine_.step(kFrame); }
    CarController* car() { return car_; }
    double time() const { return engine_.clock().time(); }

private:
    Log log_;
    MemoryPrefStore prefs_;
    Engine engine_;
    CarController* car_ = nullptr;
};

// Simulated seconds from a standstill to `kmh` at full throttle.
double seconds_to(Drive& d, float kmh) {
    const double start = d.time();
    while (d.car()->speed() < kmh && d.time() - start < 30.0) d.step();
    return d.time() - start;
}

void BM_VehicleNoughtToSixty(benchmark::State& state) {
    const float power = static_cast<float>(state.range(0));
    double to60 = 0.0, to100 = 0.0;
    for (auto _ : state) {
        Drive d(true);
        d.car()->engine_power = power;
        d.car()->max_speed = 210.0f;
        d.car()->set_driver_present(true);
        d.car()->set_input({1.0f, 0.0f, false, false});
        to60 = seconds_to(d, 60.0f);
        to100 = to60 + seconds_to(d, 100.0f);
    }
    state.counters["seconds_0_60"] = to60;
    state.counters["seconds_0_100"] = to100;
}
BENCHMARK(BM_VehicleNoughtToSixty)->Arg(60)->Arg(185)->Iterations(2)->Unit(benchmark::kMillisecond);

// One frame (one fixed step) of a scene with the car going round at 60 km/h,
// and of the same scene without it: the difference is the car's cost.
void BM_VehicleFrame(benchmark::State& state) {
    const bool with_car = state.range(0) != 0;
    Drive d(with_car);
    if (CarController* car = d.car()) {
        car->max_speed = 60.0f;
        car->set_driver_present(true);
        car->set_input({1.0f, 0.35f, false, false});
        for (int i = 0; i < 300; ++i) d.step();
    }
    for (auto _ : state) d.step();
    state.counters["car"] = with_car ? 1 : 0;
    if (CarController* car = d.car()) state.counters["kmh_at_end"] = car->speed();
}
BENCHMARK(BM_VehicleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
