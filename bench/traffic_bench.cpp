// City traffic: what a frame of the static city costs with its traffic
// manager keeping 24 cars (and, for comparison, 0 and 48) around a player
// standing at the start with the main camera behind them. The difference to
// 0 cars is the traffic's cost: lane following, gaps, obstacle rays against
// the city's colliders, kinematic bodies in Bullet, spawns and removals.
#include <benchmark/benchmark.h>

#include "content/scenes/city_traffic.hpp"
#include "content/scenes/city_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/camera.hpp"

namespace talmesa {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class CityWithTraffic {
public:
    explicit CityWithTraffic(int cars) : prefs_(log_), engine_(prefs_, log_) {
        log_.set_echo(false);
        layout_ = shared_city_layout(log_);
        engine_.load_scene([&](Scene& s) {
            build_city_world(s, layout_.get());
            if (!layout_) return;
            GameObject& player = s.create_object("player");
            player.transform().set_position(layout_->player_start.position);
            GameObject& camera = s.create_object("Main Camera");
            camera.transform().set_position(layout_->player_start.position + glm::vec3(0.0f, 3.0f, 0.0f));
            camera.transform().set_euler_angles({10.0f, layout_->player_start.heading_deg, 0.0f});
            camera.add_component<Camera>();
            GameObject& car = s.create_object("car");
            car.transform().set_position(layout_->car_start.position);
            TrafficSettings settings;
            settings.target_cars = cars;
            manager_ = &add_city_traffic(s, *layout_, player, car, settings);
        });
        // Fill up and let the traffic settle into its lanes.
        for (int i = 0; i < 60 * 10; ++i) step();
    }
    void step() { engine_.step(kFrame); }
    int live() const { return manager_ ? manager_->live_cars() : 0; }
    bool ok() const { return layout_ != nullptr; }

private:
    Log log_;
    MemoryPrefStore prefs_;
    Engine engine_;
    std::shared_ptr<const CityLayout> layout_;
    TrafficManager* manager_ = nullptr;
};

void BM_TrafficCityFrame(benchmark::State& state) {
    CityWithTraffic city(static_cast<int>(state.range(0)));
    if (!city.ok()) {
        state.SkipWithError("no city layout");
        return;
    }
    long long frames = 0, cars = 0;
    for (auto _ : state) {
        city.step();
        ++frames;
        cars += city.live();
    }
    state.counters["target_cars"] = static_cast<double>(state.range(0));
    state.counters["mean_live_cars"] = frames ? static_cast<double>(cars) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_TrafficCityFrame)->Arg(0)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace talmesa
