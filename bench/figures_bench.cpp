// People in the city: what a headless frame of the real city scene costs with
// 50, 500 and 5000 passers-by walking straight lines back and forth (no
// navigation), spread over the ground within 150 m of where the player
// starts, the main camera behind the player. The steps between the counts
// give the cost of one figure; `figures_near`, `_middle` and `_far` say how
// many were in each detail band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/people/figure.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_world.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

constexpr int kCityScene = 2;
constexpr float kRadius = 150.0f;

// Walks its object from where it stands `length` metres along its heading
// and back, turning round at each end, and tells the figure its speed.
class StraightWalker : public Component {
public:
    float speed = 1.4f;
    float length = 20.0f;
    Handle<Animator> animator;

    void start() override {
        origin_ = transform().position();
        const glm::vec3 f = transform().forward();
        heading_ = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
        if (Animator* a = animator.get()) {
            a->set_bool("grounded", true);
            a->set_float("speed", speed);
        }
    }
    void update() override {
        along_ += direction_ * speed * clock().delta_time();
        if (along_ > length || along_ < 0.0f) {
            along_ = std::clamp(along_, 0.0f, length);
            direction_ = -direction_;
            transform().set_rotation(glm::quatLookAtLH(heading_ * direction_, glm::vec3(0, 1, 0)));
        }
        transform().set_position(origin_ + heading_ * along_);
    }

private:
    glm::vec3 origin_{0.0f};
    glm::vec3 heading_{0.0f, 0.0f, 1.0f};
    float along_ = 0.0f;
    float direction_ = 1.0f;
};

class CityWithPeople {
public:
    explicit CityWithPeople(int people) {
        harness_.load_scene(kCityScene);
        Scene& scene = harness_.scene();
        layout_ = shared_city_layout(harness_.log());
        if (!layout_) return;
        Random random(11);
        const glm::vec3 centre = layout_->player_start.position;
        int placed = 0;
        for (int tries = 0; placed < people && tries < people * 50; ++tries) {
            const float r = kRadius * std::sqrt(random.value());
            const float a = random.range(0.0f, 6.2831853f);
            const glm::vec2 at{centre.x + r * std::cos(a), centre.z + r * std::sin(a)};
            const SurfaceSample ground = sample_surface(*layout_, at);
            if (ground.kind == SurfaceKind::none || ground.kind == SurfaceKind::sea) continue;
            GameObject& person = make_pedestrian(scene, random_pedestrian_look(random), {at.x, ground.height, at.y},
                                                 random.range(0.0f, 360.0f));
            StraightWalker& walker = person.add_component<StraightWalker>();
            walker.speed = random.range(1.0f, 1.8f);
            walker.animator = person.find_descendant("model")->get_component<Figure>()->animator();
            animators_.emplace_back(walker.animator);
            ++placed;
        }
        placed_ = placed;
        // Let the scene start and everyone settle into their walk and band.
        harness_.step(120);
    }
    void step() { harness_.engine().step(testing::Harness::kFrame); }
    bool ok() const { return layout_ != nullptr; }
    int placed() const { return placed_; }
    std::array<int, 3> bands() const {
        std::array<int, 3> n{};
        for (const Handle<Animator>& a : animators_)
            if (const Animator* live = a.get()) ++n[static_cast<std::size_t>(live->detail_band())];
        return n;
    }

private:
    testing::Harness harness_{3};
    std::shared_ptr<const CityLayout> layout_;
    std::vector<Handle<Animator>> animators_;
    int placed_ = 0;
};

void BM_CityFrameWithPeople(benchmark::State& state) {
    CityWithPeople city(static_cast<int>(state.range(0)));
    if (!city.ok()) {
        state.SkipWithError("no city layout");
        return;
    }
    for (auto _ : state) city.step();
    const auto bands = city.bands();
    state.counters["figures"] = static_cast<double>(city.placed());
    state.counters["figures_near"] = static_cast<double>(bands[0]);
    state.counters["figures_middle"] = static_cast<double>(bands[1]);
    state.counters["figures_far"] = static_cast<double>(bands[2]);
}
BENCHMARK(BM_CityFrameWithPeople)->Arg(0)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace talmesa
