// One physics step of a city-sized world: a 20 000-triangle mesh ground, 300
// static boxes (buildings, kerbs, props) and 50 moving bodies. Per-step times
// are taken one by one so the tail (p99, max) shows, not just the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kGrid = 100;  // 100 x 100 quads = 20 000 triangles
constexpr float kCell = 4.0f;
constexpr int kStaticBoxes = 300;
constexpr int kMovingBodies = 50;

float ground_height(float x, float z) { return 0.6f * std::sin(x * 0.05f) * std::cos(z * 0.04f); }

std::shared_ptr<const MeshData> make_ground() {
    auto mesh = std::make_shared<MeshData>();
    const float half = 0.5f * kGrid * kCell;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const float x0 = static_cast<float>(i) * kCell - half, z0 = static_cast<float>(j) * kCell - half;
            const float x1 = x0 + kCell, z1 = z0 + kCell;
            mesh->add_quad({x0, ground_height(x0, z0), z0}, {x0, ground_height(x0, z1), z1},
                           {x1, ground_height(x1, z1), z1}, {x1, ground_height(x1, z0), z0}, glm::vec4(1.0f));
        }
    return mesh;
}

// A small deterministic scatter so every run builds the same city.
float scatter(int i, int salt) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    return static_cast<float>((h >> 8) % 10000u) / 10000.0f;
}

class BenchWorld {
public:
    explicit BenchWorld(bool never_sleep) : prefs_(log_), engine_(prefs_, log_) {
        log_.set_echo(false);
        const auto ground = make_ground();
        triangles_ = ground->triangle_count();
        engine_.load_scene([&](Scene& s) {
            s.create_object("ground").add_component<MeshCollider>(ground);
            const float span = 0.4f * kGrid * kCell;
            for (int i = 0; i < kStaticBoxes; ++i) {
                GameObject& box = s.create_object("block" + std::to_string(i));
                const float x = (scatter(i, 1) - 0.5f) * 2.0f * span, z = (scatter(i, 2) - 0.5f) * 2.0f * span;
                const glm::vec3 size(2.0f + 10.0f * scatter(i, 3), 1.0f + 20.0f * scatter(i, 4), 2.0f + 10.0f * scatter(i, 5));
                box.transform().set_position({x, ground_height(x, z) + 0.5f * size.y, z});
                box.transform().set_euler_angles({0.0f, 90.0f * scatter(i, 6), 0.0f});
                box.add_component<BoxCollider>(size);
            }
            // The moving bodies crowd one district, so they land on each other and on blocks.
            for (int i = 0; i < kMovingBodies; ++i) {
                GameObject& body = s.create_object("body" + std::to_string(i));
                start_.push_back({(scatter(i, 7) - 0.5f) * 30.0f, 3.0f + 0.8f * static_cast<float>(i), (scatter(i, 8) - 0.5f) * 30.0f});
                body.transform().set_position(start_.back());
                switch (i % 3) {
                    case 0: body.add_component<BoxCollider>(glm::vec3(1.8f, 1.2f, 4.0f)); break;  // a car-sized box
                    case 1: body.add_component<SphereCollider>(0.5f); break;
                    default: body.add_component<CapsuleCollider>(0.35f, 1.8f); break;  // a walker
                }
                Rigidbody& rb = body.add_component<Rigidbody>(i % 3 == 0 ? 1200.0f : 70.0f);
                rb.set_never_sleep(never_sleep);
                bodies_.push_back(&rb);
            }
        });
        world_ = &engine_.scene()->system<PhysicsWorld>();
    }

    PhysicsWorld& world() { return *world_; }
    int awake() const {
        int n = 0;
        for (const Rigidbody* rb : bodies_) n += !rb->is_sleeping();
        return n;
    }
    std::size_t triangles() const { return triangles_; }

    void step() { world_->fixed_step(kStep); }
    // Throws every body back up so the step keeps falls, impacts and piles in it.
    void relaunch(int round) {
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            Rigidbody& rb = *bodies_[i];
            rb.transform().set_position(start_[i]);
            rb.set_velocity({2.0f * scatter(static_cast<int>(i), 9 + round) - 1.0f, 0.0f, 0.0f});
            rb.set_angular_velocity({0.0f, 0.0f, 0.0f});
        }
    }

private:
    Log log_;
    MemoryPrefStore prefs_;
    Engine engine_;
    PhysicsWorld* world_ = nullptr;
    std::vector<Rigidbody*> bodies_;
    std::vector<glm::vec3> start_;
    std::size_t triangles_ = 0;
};

void report(benchmark::State& state, std::vector<double>& micros, const BenchWorld& w) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["triangles"] = static_cast<double>(w.triangles());
    state.counters["static_boxes"] = kStaticBoxes;
    state.counters["moving"] = kMovingBodies;
    state.counters["awake_at_end"] = w.awake();
}

template <class Between>
void run_steps(benchmark::State& state, BenchWorld& w, Between between) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int64_t i = 0;
    for (auto _ : state) {
        between(i++);
        const auto start = std::chrono::steady_clock::now();
        w.step();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    report(state, micros, w);
}

// Bodies kept awake and thrown back up every 2 s: the worst a busy street costs.
void BM_PhysicsStepBusy(benchmark::State& state) {
    BenchWorld w(true);
    for (int i = 0; i < 60; ++i) w.step();
    run_steps(state, w, [&](std::int64_t i) {
        if (i % 120 == 119) w.relaunch(static_cast<int>(i / 120));
    });
}

// Ten seconds after the drop: most bodies asleep, balls still rolling down
// the ground's slopes. The cost of a quiet street.
void BM_PhysicsStepSettled(benchmark::State& state) {
    BenchWorld w(false);
    for (int i = 0; i < 600; ++i) w.step();
    run_steps(state, w, [](std::int64_t) {});
}

// Downward rays over the whole map (wheels, ground checks, the camera).
void BM_PhysicsRaycastDown(benchmark::State& state) {
    BenchWorld w(false);
    w.step();
    const float span = 0.45f * kGrid * kCell;
    int i = 0;
    for (auto _ : state) {
        const glm::vec3 from((scatter(i, 10) - 0.5f) * 2.0f * span, 40.0f, (scatter(i, 11) - 0.5f) * 2.0f * span);
        benchmark::DoNotOptimize(w.world().raycast(from, {0.0f, -1.0f, 0.0f}, 100.0f));
        ++i;
    }
}

constexpr benchmark::IterationCount kSteps = 2400;
BENCHMARK(BM_PhysicsStepBusy)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepSettled)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRaycastDown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
