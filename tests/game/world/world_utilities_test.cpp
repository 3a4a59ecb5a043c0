// The small scene utilities: logo hand-over, timed removal, re-parenting, spinning.
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "game/world/DestroyTimeObject.hpp"
#include "game/world/Layer_Distance.hpp"
#include "game/world/fountain_distance.hpp"
#include "game/world/LogotipLoad.hpp"
#include "game/world/Miss_check_rotate.hpp"
#include "game/world/ParentToNamedObject.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

TEST(WorldUtilities, LogoHidesItsTextThenShowsItWhenLoading) {
    Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& text = s.create_object("loading");
        auto& logo = s.create_object("logo").add_component<LogotipLoad>();
        logo.text_load = &text;
    });
    Handle<GameObject> text = h.find("loading");
    h.step();
    EXPECT_FALSE(text->active_self()) << "hidden before the first frame";
    // A number with no scene: the text still shows, the scene stays.
    h.scene().find_component<LogotipLoad>()->LoadScene_event(42);
    EXPECT_TRUE(text->active_self());
    h.scene().find_component<LogotipLoad>()->DeleteObject_event();
    // The removal gets a frame to take effect before the component is looked up again.
    h.step();
    EXPECT_EQ(h.scene().find_component<LogotipLoad>(), nullptr);
}

// The load is asked for from inside a component's update. Swapping the scene on the spot would
// destroy the logo and the very component whose update is still running, so the request has to
// wait until the frame's updates are over.
TEST(WorldUtilities, LogoEventInsideAFrameLoadsAfterIt) {
    Harness h;
    h.engine().register_scene(9, [](Scene& s) { s.create_object("next"); });
    class Timeline : public Component {
    public:
        void update() override {
            // Sits on the same object as the logo and fires the event during the frame, as an
            // animation event would.
            if (auto* l = game_object().get_component<LogotipLoad>()) l->LoadScene_event(9);
        }
    };
    h.load_fixture([](Scene& s) {
        GameObject& logo = s.create_object("logo");
        logo.add_component<LogotipLoad>();
        logo.add_component<Timeline>();
    });
    h.step();
    // One step is enough: the waiting load is carried out by the end of the frame that asked for
    // it.
    EXPECT_NE(h.find("next"), nullptr);
}

TEST(WorldUtilities, DestroyTimeObjectRemovesAfterItsTime) {
    struct Case {
        float seconds;
        int frames_alive;  // frames after which it is still there (the first frame runs its start)
    };
    // At 60 frames a second, 1.0 s is 60 frames and 0.5 s is 30. The first frame only starts the
    // countdown, so removal comes with frame 61 or 31. With 0 seconds the object is still there
    // before any frame and gone after the first.
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 60}, Case{0.5f, 30}}) {
        SCOPED_TRACE(c.seconds);
        Harness h;
        h.load_fixture([&](Scene& s) { s.create_object("smoke").add_component<DestroyTimeObject>().destroy_time = c.seconds; });
        // A handle rather than a pointer, because it turns false once the object is destroyed and
        // can still be asked afterwards.
        Handle<GameObject> smoke = h.find("smoke");
        h.step(c.frames_alive);
        EXPECT_TRUE(smoke);
        h.step(1);
        EXPECT_FALSE(smoke) << "removed right after frame " << c.frames_alive + 1;
    }
}

TEST(WorldUtilities, ParentToNamedObjectFindsItsParentOrStaysPut) {
    Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& car = s.create_object("car");
        car.transform().set_position({10, 0, 0});
        GameObject& badge = s.create_object("badge");
        badge.transform().set_position({11, 1, 0});
        badge.add_component<ParentToNamedObject>().Parent_name = "car";
        s.create_object("lost").add_component<ParentToNamedObject>().Parent_name = "nobody";
    });
    h.step();
    GameObject& badge = h.get("badge");
    ASSERT_EQ(badge.parent(), h.find("car"));
    // Re-parenting keeps the world position, so under a car at (10, 0, 0) the badge's local
    // position becomes (1, 1, 0). Had the old numbers been kept as local ones, it would stand at
    // (21, 1, 0).
    EXPECT_NEAR(glm::distance(badge.transform().position(), glm::vec3(11, 1, 0)), 0.0f, 1e-5f) << "keeps its place";
    // With no object of that name the component leaves its object at the root.
    EXPECT_EQ(h.get("lost").parent(), nullptr);
}

TEST(WorldUtilities, ParentToNamedObjectNeverHangsAnObjectUnderItself) {
    // A name that finds the object itself, or something under it, would make
    // the tree a loop: the object stays where it is.
    for (const char* name : {"sign", "sign_light", "sign_bulb"}) {
        SCOPED_TRACE(name);
        Harness h;
        h.load_fixture([&](Scene& s) {
            GameObject& sign = s.create_object("sign");
            GameObject& light = s.create_object("sign_light", &sign);
            s.create_object("sign_bulb", &light);
            sign.add_component<ParentToNamedObject>().Parent_name = name;
        });
        h.step();
        EXPECT_EQ(h.get("sign").parent(), nullptr);
        // The branch below must come through unchanged as well, not only the sign's own place at
        // the root.
        EXPECT_EQ(h.get("sign_bulb").parent(), h.find("sign_light"));
    }
}

TEST(WorldUtilities, LayerDistanceSetsTheCamerasCullDistancesEveryFrame) {
    Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& o = s.create_object("camera");
        o.add_component<Camera>();
        auto& d = o.add_component<Layer_Distance>();
        // The index is the layer number. Entries that are not set stay 0, which the check on layer
        // 8 relies on.
        d.distances[10] = 150.0f;
        d.distances[21] = 140.0f;
    });
    Camera& cam = *h.get("camera").get_component<Camera>();
    h.step();
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[10], 150.0f) << "before the first frame";
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[21], 140.0f);
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[8], 0.0f) << "0: the camera's far distance";
    // Whatever else changes them, the next frame puts them back; a change of
    // the component's own values shows the next frame.
    cam.layer_cull_distances[10] = 5.0f;
    // Layer 10 is spoiled on the camera and layer 8 is changed on the component, so one step shows
    // both directions: the component's values overwrite the camera's.
    h.get("camera").get_component<Layer_Distance>()->distances[8] = 400.0f;
    h.step();
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[10], 150.0f);
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[8], 400.0f);
}

TEST(WorldUtilities, FountainRunsOnlyNearTheCameraCheckedEveryTwoSeconds) {
    struct Case {
        float start_distance;
        bool playing_before_first_check;  // at 1.9 s
        bool playing_after_first_check;   // at 2.1 s
    };
    // The limit of 52 is exclusive: 51.9 starts the water, 52.0 does not. Even at 40 nothing plays
    // before the first check at 2 seconds.
    const Case cases[] = {{40.0f, false, true}, {51.9f, false, true}, {52.0f, false, false}, {200.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_distance);
        Harness h;
        h.load_fixture([&](Scene& s) {
            GameObject& camera = s.create_object("camera");
            // The fountain stays at the origin, so the camera's x is the distance between them.
            camera.transform().set_position({c.start_distance, 0.0f, 0.0f});
            GameObject& fountain = s.create_object("fountain");
            ParticleSystem& water = fountain.add_component<ParticleSystem>();
            // Without this the water could run from the start, and the check at 1.9 s would say
            // nothing about the distance.
            water.play_on_awake = false;
            fountain.add_component<fountain_distance>().main_camera = &camera;
        });
        ParticleSystem& water = *h.get("fountain").get_component<ParticleSystem>();
        h.step_seconds(1.9);
        EXPECT_EQ(water.is_playing(), c.playing_before_first_check);
        h.step_seconds(0.2);
        EXPECT_EQ(water.is_playing(), c.playing_after_first_check);
    }
}

TEST(WorldUtilities, FountainStopsAtTheCheckAfterTheCameraLeavesAndLetsItsDropsFall) {
    Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& camera = s.create_object("camera");
        camera.transform().set_position({10.0f, 0.0f, 0.0f});
        GameObject& fountain = s.create_object("fountain");
        ParticleSystem& water = fountain.add_component<ParticleSystem>();
        water.play_on_awake = false;
        fountain.add_component<fountain_distance>().main_camera = &camera;
    });
    ParticleSystem& water = *h.get("fountain").get_component<ParticleSystem>();
    // Past the check at 2 s, which starts the water, and a second short of the one at 4 s.
    h.step_seconds(3.0);
    ASSERT_TRUE(water.is_playing());
    EXPECT_GT(water.particle_count(), 0u);
    h.get("camera").transform().set_position({80.0f, 0.0f, 0.0f});
    // This brings the time to 3.9 s, and the 0.2 s below to 4.1 s, one on each side of the check.
    h.step_seconds(0.9);
    EXPECT_TRUE(water.is_playing()) << "until the next check, at 4 s";
    h.step_seconds(0.2);
    EXPECT_FALSE(water.is_playing());
    EXPECT_GT(water.particle_count(), 0u) << "what is in the air falls";
    // Stopping ends only the emission. The youngest drop needs one full lifetime to disappear, and
    // 0.1 s is to spare.
    h.step_seconds(water.lifetime + 0.1);
    EXPECT_EQ(water.particle_count(), 0u);
    // Back near: it starts again at a check, and a check while it plays changes nothing.
    h.get("camera").transform().set_position({0.0f, 0.0f, 30.0f});
    // Four seconds hold two checks wherever in the rhythm they begin: the first starts the water,
    // the second finds it already playing.
    h.step_seconds(4.0);
    EXPECT_TRUE(water.is_playing());
}

TEST(WorldUtilities, SpinAccumulatesWithoutWrapping) {
    Harness h;
    h.load_fixture([](Scene& s) { s.create_object("coin").add_component<Miss_check_rotate>(); });
    h.step(60 * 10);
    auto& spin = *h.get("coin").get_component<Miss_check_rotate>();
    // 600 frames are 10 seconds, so 500 means 50 degrees a second. The tolerance is far below one
    // frame's share of about 0.83, so a skipped or doubled frame would show.
    EXPECT_NEAR(spin.rotate_y, 500.0f, 0.05f);
    // The transform reports the same turn within one circle: 500 - 360 = 140.
    EXPECT_NEAR(h.get("coin").transform().euler_angles().y, 140.0f, 0.05f);
}

}  // namespace
}  // namespace talmesa
