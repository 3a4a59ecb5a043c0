// Passers-by on the city's navigation mesh: what a frame of 40, 200 and 500
// people costs (the crowd update, AICharacterControl and the character kit's
// walker, no figures), and the bare dtCrowd::update with as many agents, for
// comparison. People stand within 150 m of the player's start, where the
// traffic manager keeps them.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <random>

#include "content/city/city_layout.hpp"
#include "content/scenes/city_navmesh.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/city/AICharacterControl.hpp"
#include "kits/character/character_walker.hpp"

namespace talmesa {
namespace {

// Times crowd movement at three levels: the Detour crowd alone, whole engine frames with
// pedestrians, and such frames with parked cars as obstacles. A last benchmark times loading the
// mesh itself. The crowd benchmarks share one mesh and start point, loaded on first use, and draw
// positions from a seeded scatter, so equal seeds give equal layouts. Each checks that the mesh
// exists, builds its crowd, runs at least 120 untimed steps and only then times single steps.
constexpr float kFrame = 1.0f / 60.0f;

struct City {
    std::shared_ptr<NavMesh> mesh;
    glm::vec3 start{0.0f};
};

// The static is filled on the first call and shared after that. Benchmarks call this before their
// timed loop, so the load never lands in a measurement.
const City& city() {
    static const City c = [] {
        City out;
        Log log;
        log.set_echo(false);
        out.mesh = shared_city_navmesh(log);
        auto layout = load_city_layout(city_layout_path());
        // If the layout fails to load, `start` stays at the origin and the scatter is centred
        // there. A null mesh is left for each benchmark to check.
        if (layout.ok()) out.start = layout.layout->player_start.position;
        return out;
    }();
    return c;
}

// Points on the pavements within 150 m of the start.
std::vector<glm::vec3> places(int n, std::uint32_t seed) {
    std::vector<glm::vec3> out;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-150.0f, 150.0f);
    const City& c = city();
    // Runs until `n` points are found, so it needs a non-null mesh with matching ground near the
    // start. A smaller `n` with the same seed gives the first points of the larger set.
    while (static_cast<int>(out.size()) < n) {
        const glm::vec3 p = c.start + glm::vec3(u(rng), 0.0f, u(rng));
        // The draw covers a 300 m square, and dropping its corners leaves an even spread over the
        // disc. An offset of (120, 100) is about 156 m out and is redrawn; (100, 100) is about 141
        // m and stays.
        if (glm::distance(p, c.start) > 150.0f) continue;
        // The distance was tested before this snap to the mesh, so a stored point may lie slightly
        // outside the disc.
        if (auto q = c.mesh->nearest_point(p, 4.0f, kNavWalkMask)) out.push_back(*q);
    }
    return out;
}

void BM_CrowdUpdateBare(benchmark::State& state) {
    const City& c = city();
    if (!c.mesh) {
        state.SkipWithError("no navigation bake");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    dtCrowd* crowd = dtAllocCrowd();
    // Room for 1024 agents covers the largest run of 500, and 0.6 is the largest agent radius the
    // crowd accepts, above the 0.3 used below.
    crowd->init(1024, 0.6f, c.mesh->detour());
    const dtObstacleAvoidanceParams p = pedestrian_avoidance_params();
    crowd->setObstacleAvoidanceParams(0, &p);
    crowd->getEditableFilter(0)->setIncludeFlags(kNavPedestrianMask);
    // Different seeds keep each agent's goal apart from its starting place.
    const std::vector<glm::vec3> at = places(n, 1), to = places(n, 2);
    for (int i = 0; i < n; ++i) {
        // Zero-initialising also selects query filter 0 and avoidance slot 0, the two set up
        // above.
        dtCrowdAgentParams ap{};
        ap.radius = 0.3f;
        ap.height = 1.8f;
        ap.maxAcceleration = 6.0f;
        ap.maxSpeed = 1.35f;
        ap.collisionQueryRange = 3.6f;
        ap.pathOptimizationRange = 9.0f;
        ap.separationWeight = 1.0f;
        ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        const int idx = crowd->addAgent(&at[static_cast<std::size_t>(i)].x, &ap);
        // `ref` stays 0 when no polygon is found near the goal. The move request is then refused
        // and the agent stands without a target.
        dtPolyRef ref = 0;
        float nearest[3];
        crowd->getNavMeshQuery()->findNearestPoly(&to[static_cast<std::size_t>(i)].x, crowd->getQueryExtents(),
                                                  crowd->getFilter(0), &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    }
    // Two simulated seconds let the crowd work on its queued path requests and get agents moving
    // before timing begins.
    for (int i = 0; i < 120; ++i) crowd->update(kFrame, nullptr);
    for (auto _ : state) crowd->update(kFrame, nullptr);
    state.counters["agents"] = n;
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_CrowdUpdateBare)->Arg(40)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// A passer-by as the city makes one, without its figure: agent, walker, behaviour.
void add_pedestrian(Scene& s, glm::vec3 p) {
    GameObject& o = s.create_object("Pedestrian");
    o.transform().set_position(p);
    NavMeshAgent& agent = o.add_component<NavMeshAgent>();
    agent.set_speed(1.3f);
    agent.stopping_distance = 0.2f;
    // The same mask as the bare crowd's filter, so both benchmarks route over the same kinds of
    // ground.
    agent.set_area_mask(kNavPedestrianMask);
    o.add_component<CharacterWalker>();
    o.add_component<AICharacterControl>();
}

void BM_PedestrianFrame(benchmark::State& state) {
    const City& c = city();
    if (!c.mesh) {
        state.SkipWithError("no navigation bake");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    // 0: the walk and countdowns alone; 1: with the timed routines looking
    // for cars, phoning, drinking and picking up, among a few parked cars.
    const bool routines = state.range(1) != 0;
    Log log;
    log.set_echo(false);
    MemoryPrefStore prefs(log);
    Engine engine(prefs, log, 5);
    const std::vector<glm::vec3> at = places(n, 1);
    engine.load_scene([&](Scene& s) {
        // The crowd gets its mesh before any agent is created.
        s.system<NavCrowd>().set_nav_mesh(c.mesh);
        // The eight cars are present with and without routines, so the two variants differ only in
        // the routines. They carry a tag but no `NavObstacle`.
        for (const glm::vec3& p : places(8, 3)) {
            GameObject& car = s.create_object("car");
            car.set_tag("Vehicle");
            car.transform().set_position(p);
        }
        for (const glm::vec3& p : at) add_pedestrian(s, p);
    });
    // One step has to run before the stop below, so that routines begun in that first frame are
    // there to be stopped.
    engine.step(kFrame);
    if (!routines)
        for (AICharacterControl* ai : engine.scene()->find_components<AICharacterControl>()) ai->stop_all_routines();
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
    state.counters["agents"] = n;
}
BENCHMARK(BM_PedestrianFrame)
    ->ArgsProduct({{40, 200, 500}, {0, 1}})
    ->ArgNames({"people", "routines"})
    ->Unit(benchmark::kMicrosecond);

// What parked cars that people walk round cost the crowd: none, the player's
// one, and ten times that, among 200 people.
void BM_CrowdAmongParkedCars(benchmark::State& state) {
    const City& c = city();
    if (!c.mesh) {
        state.SkipWithError("no navigation bake");
        return;
    }
    const int people = static_cast<int>(state.range(0));
    const int cars = static_cast<int>(state.range(1));
    Log log;
    log.set_echo(false);
    MemoryPrefStore prefs(log);
    Engine engine(prefs, log, 5);
    engine.load_scene([&](Scene& s) {
        s.system<NavCrowd>().set_nav_mesh(c.mesh);
        // With one seed, the single car of the second run stands where the first of the ten does.
        for (const glm::vec3& p : places(cars, 3)) {
            GameObject& car = s.create_object("car");
            car.transform().set_position(p);
            // The obstacle component is what sets these cars apart from the merely tagged ones in
            // the pedestrian benchmark.
            NavObstacle& in_the_way = car.add_component<NavObstacle>();
            in_the_way.width = 1.8f;
            in_the_way.length = 4.3f;
        }
        for (const glm::vec3& p : places(people, 1)) add_pedestrian(s, p);
    });
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    for (auto _ : state) engine.step(kFrame);
    state.counters["cars"] = cars;
}
BENCHMARK(BM_CrowdAmongParkedCars)
    ->ArgsProduct({{200}, {0, 1, 10}})
    ->ArgNames({"people", "cars"})
    ->Unit(benchmark::kMicrosecond);

void BM_CityNavMeshLoad(benchmark::State& state) {
    for (auto _ : state) {
        // Loads afresh each time instead of using the shared mesh. The result dies at the end of
        // the iteration, so freeing it is timed too.
        NavMesh::LoadResult r = NavMesh::load(city_navmesh_path());
        if (!r.ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.mesh);
    }
}
BENCHMARK(BM_CityNavMeshLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmesa
