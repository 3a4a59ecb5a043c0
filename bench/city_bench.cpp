// How long the city takes to load and build, and how much it makes.
#include <benchmark/benchmark.h>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"

namespace talmesa {
namespace {

// Loads the layout on the first call and keeps it until the program ends, so the returned
// reference stays good and the benchmarks share one copy. Callers fetch it before their timed loop
// to keep the load out of the figures. A layout that fails to load throws on every call.
const CityLayout& bench_city() {
    static const CityLayoutResult r = load_city_layout(city_layout_path());
    if (!r.ok()) throw std::runtime_error(r.error);
    return *r.layout;
}

void BM_CityLoadLayout(benchmark::State& state) {
    const std::filesystem::path path = city_layout_path();
    for (auto _ : state) {
        CityLayoutResult r = load_city_layout(path);
        if (!r.ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CityLoadLayout)->Unit(benchmark::kMillisecond);

void BM_CityBuildGeometry(benchmark::State& state) {
    const CityLayout& city = bench_city();
    // Keeps the newest geometry for the counters, which are worked out after the loop and so
    // aren't timed. They describe a single build, not a sum over the iterations.
    CityGeometry last;
    for (auto _ : state) {
        CityGeometry g = build_city_geometry(city);
        benchmark::DoNotOptimize(g);
        last = std::move(g);
    }
    std::size_t vertices = 0;
    for (const CityChunk& c : last.chunks) vertices += c.mesh.vertices.size();
    state.counters["chunks"] = static_cast<double>(last.chunks.size());
    state.counters["draw_calls"] = static_cast<double>(last.draw_calls());
    state.counters["static_tris"] = static_cast<double>(last.static_triangles());
    state.counters["instanced_tris"] = static_cast<double>(last.instanced_triangles());
    state.counters["chunk_vertices"] = static_cast<double>(vertices);
    state.counters["collision_tris"] = static_cast<double>(last.collision.ground.triangle_count());
    state.counters["building_boxes"] = static_cast<double>(last.collision.buildings.size());
    state.counters["prop_colliders"] = static_cast<double>(last.collision.props.size());
}
BENCHMARK(BM_CityBuildGeometry)->Unit(benchmark::kMillisecond);

// Times the collision build without the rest of the geometry, for comparison with the full build
// above.
void BM_CityBuildCollisionOnly(benchmark::State& state) {
    const CityLayout& city = bench_city();
    for (auto _ : state) {
        CityCollision c = build_city_collision(city);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_CityBuildCollisionOnly)->Unit(benchmark::kMillisecond);

void BM_CitySampleSurface(benchmark::State& state) {
    const CityLayout& city = bench_city();
    float x = city.bounds.min.x;
    for (auto _ : state) {
        // Moves 7.3 along x for each sample and returns to the minimum when the next step would
        // pass the maximum, so successive calls ask about different places inside the x bounds.
        x = x + 7.3f > city.bounds.max.x ? city.bounds.min.x : x + 7.3f;
        benchmark::DoNotOptimize(sample_surface(city, {x, 1000.0f}));
    }
}
BENCHMARK(BM_CitySampleSurface);

}  // namespace
}  // namespace talmesa
