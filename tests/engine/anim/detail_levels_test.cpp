// Detail by distance: which band a thing is in as seen from the main view's
// camera, and how often an animator's driver is posed in each band.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/detail_levels.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Counts its poses and the time they covered; remembers the bands it was told.
struct CountingDriver : PoseDriver {
    int poses = 0;
    float posed_time = 0.0f;
    std::vector<std::int64_t> frames;
    std::vector<DetailBand> told;
    const Clock* clock = nullptr;
    void evaluate(Animator& /*a*/, float dt) override {
        ++poses;
        posed_time += dt;
        if (clock) frames.push_back(clock->frame_count());
    }
    void detail_changed(Animator& /*a*/, DetailBand band) override { told.push_back(band); }
};

TEST(DetailLevels, BandsByDistanceKeepAMarginAroundTheCurrentOne) {
    Harness h;
    h.load_fixture([](Scene&) {});
    DetailLevels& levels = h.scene().system<DetailLevels>();
    levels.settings = DetailSettings{20.0f, 50.0f, 2.0f, 3};
    using B = DetailBand;
    struct Case {
        float distance;
        B current;
        B expected;
    };
    const Case cases[] = {
        {0.0f, B::near, B::near},     {21.9f, B::near, B::near},   {22.1f, B::near, B::middle},
        {18.1f, B::middle, B::middle}, {17.9f, B::middle, B::near}, {51.9f, B::middle, B::middle},
        {52.1f, B::middle, B::far},   {48.1f, B::far, B::far},     {47.9f, B::far, B::middle},
        {17.9f, B::far, B::near},     {500.0f, B::near, B::far},   {30.0f, B::far, B::middle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(levels.band_at(c.distance, c.current), c.expected);
    }
}

struct DetailScene : ::testing::Test {
    Harness h;
    GameObject* eye = nullptr;
    std::vector<Animator*> animators;
    std::vector<CountingDriver*> drivers;

    // Animators standing at `distances` along +z from a camera at the origin.
    void build(const std::vector<float>& distances, bool with_camera = true) {
        h.load_fixture([&](Scene& s) {
            if (with_camera) {
                eye = &s.create_object("eye");
                eye->add_component<Camera>();
            }
            for (float d : distances) {
                GameObject& o = s.create_object("thing");
                o.transform().set_position({0.0f, 0.0f, d});
                Animator& a = o.add_component<Animator>();
                auto driver = std::make_unique<CountingDriver>();
                driver->clock = &h.engine().clock();
                drivers.push_back(driver.get());
                a.set_driver(std::move(driver));
                animators.push_back(&a);
            }
        });
        h.scene().system<DetailLevels>().settings = DetailSettings{20.0f, 50.0f, 2.0f, 3};
    }
};

TEST_F(DetailScene, NearEveryFrameMiddleOneInThreeFarNever) {
    build({5.0f, 35.0f, 120.0f});
    h.step(30);
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::near);
    EXPECT_EQ(animators[1]->detail_band(), DetailBand::middle);
    EXPECT_EQ(animators[2]->detail_band(), DetailBand::far);
    EXPECT_EQ(drivers[0]->poses, 30);
    // The frame it turned middle, then one in three.
    EXPECT_GE(drivers[1]->poses, 10);
    EXPECT_LE(drivers[1]->poses, 11);
    EXPECT_EQ(drivers[2]->poses, 0);
    // A middle pose covers all the time since the last one: it keeps time.
    EXPECT_NEAR(drivers[1]->posed_time, drivers[0]->posed_time, 3.0f * Harness::kFrame + 1e-4f);
    EXPECT_EQ(drivers[1]->told, std::vector<DetailBand>{DetailBand::middle});
    EXPECT_EQ(drivers[2]->told, std::vector<DetailBand>{DetailBand::far});
    EXPECT_TRUE(drivers[0]->told.empty());
}

TEST_F(DetailScene, MiddleFiguresAreStaggeredSoEachFramePosesItsShare) {
    build(std::vector<float>(12, 35.0f));
    h.step(1);  // all turn middle (and are posed) on the first frame
    for (CountingDriver* d : drivers) d->frames.clear();
    const std::int64_t first = h.engine().clock().frame_count() + 1;
    h.step(9);
    std::vector<int> per_frame(9, 0);
    for (CountingDriver* d : drivers) {
        EXPECT_EQ(d->frames.size(), 3u);
        for (std::size_t i = 1; i < d->frames.size(); ++i) EXPECT_EQ(d->frames[i] - d->frames[i - 1], 3);
        for (std::int64_t f : d->frames) ++per_frame[static_cast<std::size_t>(f - first)];
    }
    for (int n : per_frame) EXPECT_EQ(n, 4);
}

TEST_F(DetailScene, ComingCloserPosesAtOnceAndTheEyeFollowsTheCameraSwitch) {
    build({120.0f});
    h.step(5);
    ASSERT_EQ(drivers[0]->poses, 0);
    // The thing walks up to the camera: posed the first frame it is middle,
    // with all the time it was not posed.
    animators[0]->transform().set_position({0.0f, 0.0f, 30.0f});
    h.step(1);
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::middle);
    EXPECT_EQ(drivers[0]->poses, 1);
    EXPECT_NEAR(drivers[0]->posed_time, 6.0f * Harness::kFrame, 1e-4f);
    EXPECT_EQ(drivers[0]->told.back(), DetailBand::middle);

    // A small picture-in-picture view beside the thing is not the main view;
    // it takes over once the main camera is switched off.
    GameObject& inset = h.scene().create_object("inset eye");
    inset.transform().set_position({0.0f, 0.0f, 28.0f});
    Camera& inset_camera = inset.add_component<Camera>();
    inset_camera.viewport = {0.7f, 0.7f, 0.3f, 0.3f};
    inset_camera.depth = 3.0f;
    h.step(1);
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::middle) << "the main view is still the first camera";
    eye->get_component<Camera>()->set_enabled(false);
    h.step(1);
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::near);
    EXPECT_EQ(h.scene().system<DetailLevels>().eye_camera(), &inset_camera);

    // A full view drawn over the first one (a picture's camera) is the eye while it is there.
    eye->get_component<Camera>()->set_enabled(true);
    GameObject& over = h.scene().create_object("picture eye");
    over.transform().set_position({0.0f, 0.0f, 200.0f});
    over.add_component<Camera>().depth = 5.0f;
    h.step(1);
    EXPECT_EQ(h.scene().system<DetailLevels>().eye_camera(), over.get_component<Camera>());
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::far);
}

TEST_F(DetailScene, AMapCameraIsNoEyeAndWithoutAnEyeEverythingIsNear) {
    build({300.0f, 300.0f}, false);
    GameObject& map = h.scene().create_object("map");
    map.transform().set_position({0.0f, 0.0f, 300.0f});
    Camera& ortho = map.add_component<Camera>();
    ortho.orthographic = true;
    ortho.depth = -1.0f;
    animators[1]->set_always_near(true);
    h.step(4);
    EXPECT_EQ(h.scene().system<DetailLevels>().eye_camera(), nullptr);
    EXPECT_EQ(drivers[0]->poses, 4);
    // A real eye far away: the thing goes far, the pinned one stays posed.
    GameObject& e = h.scene().create_object("eye");
    e.add_component<Camera>();
    h.step(4);
    EXPECT_EQ(animators[0]->detail_band(), DetailBand::far);
    EXPECT_EQ(drivers[0]->poses, 4);
    EXPECT_EQ(animators[1]->detail_band(), DetailBand::near);
    EXPECT_EQ(drivers[1]->poses, 8);
}

}  // namespace
}  // namespace talmesa
