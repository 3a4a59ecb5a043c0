// A steady city frame allocates nothing: after a warm-up, 600 frames of the
// real city, loaded headless, are counted allocation by allocation (operator
// new and Bullet's allocator both). Traffic coming and going makes and frees
// cars; that is counted apart, with its own bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "content/scenes/scenes.hpp"
#include "engine/anim/detail_levels.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::AllocationCounter;
using testing::Harness;

constexpr int kFrames = 600;

struct Counted {
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::string report;
    double per_frame() const { return static_cast<double>(count) / kFrames; }
};

Counted count_frames(Harness& h) {
    Counted out;
    AllocationCounter counter;
    h.step(kFrames);
    out.count = counter.count();
    out.bytes = counter.bytes();
    out.report = counter.report();
    return out;
}

TEST(CityFrameAllocations, ASteadyFrameMakesNoHeapAllocations) {
    Harness h(3);
    h.load_scene(scene_numbers::city);
    // Traffic fills up, routines start, lists reach their working size.
    h.step(600);
    // Then nothing comes or goes: the cars there drive on, nobody spawns.
    TrafficManager* traffic = h.scene().find_component<TrafficManager>();
    ASSERT_NE(traffic, nullptr);
    traffic->settings.check_interval = 1e9f;
    // Everyone is seen from far once, so each person's far stand-in (made the
    // first time they go far) is made now rather than while counting.
    DetailLevels& levels = h.scene().system<DetailLevels>();
    const DetailSettings usual = levels.settings;
    levels.settings.near_distance = 0.0f;
    levels.settings.far_distance = 0.01f;
    h.step(30);
    levels.settings = usual;
    h.step(600);
    const Counted c = count_frames(h);
    std::printf("steady city: %zu allocations (%zu bytes) over %d frames, %.2f a frame\n", c.count, c.bytes, kFrames,
                c.per_frame());
    // Nothing per frame (one allocation a frame would be 600). What may still
    // come are one-off firsts: an animation parameter set for the first time,
    // a kept list growing past the most it ever held.
    EXPECT_LE(c.count, 12u) << c.report;
}

TEST(CityFrameAllocations, TrafficComingAndGoingAllocatesOnlyForItsCars) {
    Harness h(3);
    h.load_scene(scene_numbers::city);
    h.step(600);
    const Counted c = count_frames(h);
    std::printf("city with traffic spawning: %zu allocations (%zu bytes) over %d frames, %.2f a frame\n", c.count,
                c.bytes, kFrames, c.per_frame());
    EXPECT_LE(c.per_frame(), 4.0) << c.report;
}

}  // namespace
}  // namespace talmesa
