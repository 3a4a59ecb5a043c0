// The Animator: parameters kept by name, clips that fire events at points of
// their timeline and key their tracks, and the procedural driver hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Copies the events in the order given, without sorting, so a test can hand the animator a clip
// whose events are out of order.
AnimClip clip_with_events(std::string name, float length, bool loop, std::vector<std::pair<float, std::string>> events) {
    AnimClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    for (auto& [t, e] : events) {
        ClipEvent ce;
        ce.time = t;
        ce.event.name = e;
        c.events.push_back(ce);
    }
    return c;
}

struct AnimatorFixture : ::testing::Test {
    std::vector<std::string> heard;
    // Declared after heard and so destroyed before it: the listeners inside the harness write to
    // that vector.
    Harness h;
    Animator* animator = nullptr;

    void SetUp() override {
        h.load_fixture([&](Scene& s) { animator = &s.create_object("figure").add_component<Animator>(); });
    }
    void listen(const std::string& name) {
        // Notes the frame along with the name, as in "middle@31", so one comparison checks order,
        // timing and count. The name is captured by value because the listener outlives the
        // argument.
        animator->on_event(name, [this, name] { heard.push_back(name + "@" + std::to_string(h.engine().clock().frame_count())); });
    }
};

TEST_F(AnimatorFixture, ParametersKeepTheirValuesWhateverTheName) {
    animator->set_bool("walk", true);
    animator->set_float("speed", 1.6f);
    animator->set_int("Pol", 2);
    animator->set_bool("never_used_by_this_figure", true);
    EXPECT_TRUE(animator->get_bool("walk"));
    EXPECT_FLOAT_EQ(animator->get_float("speed"), 1.6f);
    EXPECT_EQ(animator->get_int("Pol"), 2);
    EXPECT_FLOAT_EQ(animator->get_float("Pol"), 2.0f);  // an int reads as a float too
    EXPECT_TRUE(animator->get_bool("never_used_by_this_figure"));
    EXPECT_TRUE(animator->has_parameter("never_used_by_this_figure"));
    // Unknown names read as nothing, and asking does not create them.
    EXPECT_FALSE(animator->get_bool("missing"));
    EXPECT_EQ(animator->get_float("missing"), 0.0f);
    EXPECT_FALSE(animator->has_parameter("missing"));
    // A name takes the type of its last write.
    animator->set_float("walk", 0.5f);
    // The float 0.5 is not zero, yet it does not read as true: get_bool does not convert a float.
    EXPECT_FALSE(animator->get_bool("walk"));
    EXPECT_FLOAT_EQ(animator->get_float("walk"), 0.5f);
    animator->set_bool("walk", false);
    EXPECT_FALSE(animator->get_bool("walk"));
}

TEST_F(AnimatorFixture, TriggerIsUsedUpOnceAndCanBeReset) {
    animator->set_trigger("jump");
    EXPECT_TRUE(animator->get_trigger("jump"));
    EXPECT_TRUE(animator->consume_trigger("jump"));
    EXPECT_FALSE(animator->consume_trigger("jump"));
    animator->set_trigger("jump");
    animator->reset_trigger("jump");
    EXPECT_FALSE(animator->get_trigger("jump"));
    // A bool of that name is not a trigger.
    animator->set_bool("jump", true);
    // Writing the bool replaced the trigger of that name, and the failed consume must leave the
    // bool as it was.
    EXPECT_FALSE(animator->consume_trigger("jump"));
    EXPECT_TRUE(animator->get_bool("jump"));
}

TEST_F(AnimatorFixture, OneShotClipFiresEachEventOnceInOrderThenStops) {
    // 60 frames a second: 0.51 s is passed in frame 31, the end (1 s) reached in frame 60.
    animator->add_clip(clip_with_events("logo", 1.0f, false, {{1.0f, "end"}, {0.0f, "begin"}, {0.51f, "middle"}}));
    for (const char* e : {"begin", "middle", "end"}) listen(e);
    ASSERT_TRUE(animator->play("logo"));
    // Runs 40 frames past the end, so an event fired twice or a clip that started over would show
    // up in the list.
    h.step(100);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin@1", "middle@31", "end@60"}));
    EXPECT_FALSE(animator->is_playing("logo"));
}

TEST_F(AnimatorFixture, LoopingClipFiresAgainEveryLoopEvenInOneLongFrame) {
    // A loop of 0.25 s lasts 15 frames, so 60 frames pass the event at 0.1 s four times.
    animator->add_clip(clip_with_events("steps", 0.25f, true, {{0.1f, "step"}}));
    int steps = 0;
    animator->on_event("step", [&] { ++steps; });
    animator->play("steps");
    h.step(60);  // four loops in a second
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(animator->is_playing("steps"));
    animator->advance(1.0f);  // a one-second frame passes the event four more times
    EXPECT_EQ(steps, 8);
    // The clip time is wrapped back into the loop and does not keep adding up over the eight
    // loops.
    EXPECT_LT(animator->clip_time("steps"), 0.25f);
}

TEST_F(AnimatorFixture, EventParametersReachTheListener) {
    // How the logo binds its scene load: the event carries the scene's number.
    AnimClip c = clip_with_events("logo", 0.5f, false, {{0.5f, "LoadScene_event"}});
    c.events[0].event.int_parameter = 1;
    animator->add_clip(c);
    int scene_asked = -1;
    std::string from_clip;
    animator->on_event("LoadScene_event", [&](const AnimEvent& e) {
        scene_asked = e.int_parameter;
        // The test sets no clip name on the event, so the animator must have filled it in.
        from_clip = e.clip;
    });
    animator->play("logo");
    // The event at 0.5 s is due in frame 30; the ten frames more are slack.
    h.step(40);
    EXPECT_EQ(scene_asked, 1);
    EXPECT_EQ(from_clip, "logo");
}

TEST_F(AnimatorFixture, ListenersCanBeRemovedEvenFromInsideAnEvent) {
    int a = 0, b = 0;
    // Declared before the listener is added because the lambda captures it by reference. It is
    // read only when the event fires, and by then it holds the real id.
    Animator::ListenerId id_a = 0;
    id_a = animator->on_event("ping", [&] {
        ++a;
        animator->remove_listener(id_a);
    });
    animator->on_event("ping", [&] { ++b; });
    EXPECT_EQ(animator->listener_count("ping"), 2u);
    animator->fire_event("ping");
    animator->fire_event("ping");
    EXPECT_EQ(a, 1);
    // The second listener must hear both events, including the one during which the first removed
    // itself. A removal that upset the running pass over the listeners would lose that call.
    EXPECT_EQ(b, 2);
    EXPECT_EQ(animator->listener_count("ping"), 1u);
    animator->fire_event("nobody_listens");  // dropped quietly
}

TEST_F(AnimatorFixture, ClipsStartByBoolTriggerOrOnStart) {
    AnimClip held = clip_with_events("hold", 1.0f, true, {});
    held.play_while = "phone";
    AnimClip shot = clip_with_events("shot", 0.2f, false, {});
    shot.play_on_trigger = "fire";
    animator->add_clip(held);
    animator->add_clip(shot);
    h.step();
    EXPECT_FALSE(animator->is_playing("hold"));
    animator->set_bool("phone", true);
    animator->set_trigger("fire");
    h.step();
    EXPECT_TRUE(animator->is_playing("hold"));
    EXPECT_TRUE(animator->is_playing("shot"));
    EXPECT_FALSE(animator->get_trigger("fire"));  // used up by the clip
    animator->set_bool("phone", false);
    // 20 frames are a third of a second, longer than the 0.2 s of the one-shot, which ends by
    // itself. The looping clip ends only because its bool went false.
    h.step(20);
    EXPECT_FALSE(animator->is_playing("hold"));
    EXPECT_FALSE(animator->is_playing("shot"));

    AnimClip intro = clip_with_events("intro", 1.0f, false, {});
    intro.play_on_start = true;
    animator->add_clip(intro);  // already started: plays at once
    EXPECT_TRUE(animator->is_playing("intro"));
}

TEST_F(AnimatorFixture, UnknownClipIsLoggedAndLoopWithoutLengthIsAnError) {
    EXPECT_FALSE(animator->play("nothing"));
    // A wrong clip name is reported by the false result and the log, without an exception, unlike
    // the two setup mistakes below.
    EXPECT_TRUE(h.log().contains("no clip named 'nothing'"));
    EXPECT_THROW(animator->add_clip(clip_with_events("bad", 0.0f, true, {})), std::invalid_argument);
    // The type is spelled out to pass an empty function with no parameters; it must be refused
    // when added, not when the event fires.
    EXPECT_THROW(animator->on_event("x", std::function<void()>{}), std::invalid_argument);
}

TEST(AnimatorTracks, KeysMoveTheNamedDescendantAndStopAtTheLastKey) {
    Animator* animator = nullptr;
    GameObject* logo = nullptr;
    Harness h;
    h.load_fixture([&](Scene& s) {
        GameObject& root = s.create_object("root");
        logo = &s.create_object("logo", &root);
        animator = &root.add_component<Animator>();
    });
    AnimClip c;
    c.name = "grow";
    c.length = 1.0f;
    AnimTrack scale;
    // The path is looked up from the animator's own object, so this names the child of root.
    scale.path = "logo";
    scale.property = AnimProperty::scale;
    scale.keys = {{1.0f, glm::vec3(2.0f)}, {0.0f, glm::vec3(0.0f)}};  // sorted on add
    AnimTrack spin;
    spin.path = "logo";
    spin.property = AnimProperty::euler_angles;
    spin.keys = {{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}};
    c.tracks = {scale, spin};
    animator->add_clip(c);
    animator->play("grow");
    h.step(30);
    // Halfway through, the scale is 1 and the angle 45. The tolerances leave room for one frame
    // more or less, which is 2/60 or about 0.033 in scale and 90/60 or 1.5 degrees.
    EXPECT_NEAR(logo->transform().local_scale().x, 1.0f, 0.05f);
    EXPECT_NEAR(logo->transform().local_euler_angles().y, 45.0f, 2.0f);
    // 90 frames are 1.5 s, half a second past the end, so the checks below see the last keys held.
    h.step(60);
    EXPECT_FLOAT_EQ(logo->transform().local_scale().x, 2.0f);
    EXPECT_NEAR(logo->transform().local_euler_angles().y, 90.0f, 0.01f);

    AnimTrack smooth;
    smooth.smooth = true;
    smooth.keys = {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(1.0f)}};
    // The easing is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(smooth.sample(0.25f).x, 0.15625f, 1e-5f);  // eased, not linear
    // Times before the first key or after the last give that key's value, with no extrapolation.
    EXPECT_FLOAT_EQ(smooth.sample(-1.0f).x, 0.0f);
    EXPECT_FLOAT_EQ(smooth.sample(9.0f).x, 1.0f);
}

// Counts through pointers to the test's own variables, since the animator takes ownership of the
// driver. Those variables must outlive the harness, so the test declares them before it.
struct CountingDriver : PoseDriver {
    int* binds;
    float* time;
    CountingDriver(int* b, float* t) : binds(b), time(t) {}
    void bind(Animator&) override { ++*binds; }
    void evaluate(Animator& a, float dt) override {
        *time += dt;
        // Shows that a driver can use up a trigger and fire an event from within its own update.
        if (a.consume_trigger("wave")) a.fire_event("waved");
    }
};

TEST(AnimatorDriver, BoundOnceDrivenEveryFrameScaledBySpeed) {
    int binds = 0;
    float driven = 0.0f;
    int waved = 0;
    Animator* animator = nullptr;
    Harness h;
    h.load_fixture([&](Scene& s) {
        animator = &s.create_object("figure").add_component<Animator>();
        animator->set_driver(std::make_unique<CountingDriver>(&binds, &driven));
    });
    animator->on_event("waved", [&] { ++waved; });
    h.step(60);
    EXPECT_EQ(binds, 1);
    EXPECT_NEAR(driven, 1.0f, 1e-4f);
    animator->speed = 0.5f;
    h.step(60);
    // The second 60 frames count for half a second at speed 0.5, on top of the 1.0 already driven.
    EXPECT_NEAR(driven, 1.5f, 1e-4f);
    animator->set_trigger("wave");
    // Two frames but one wave: the first frame uses up the trigger, so the second finds none.
    h.step(2);
    EXPECT_EQ(waved, 1);
    EXPECT_NE(animator->driver_as<CountingDriver>(), nullptr);
}

}  // namespace
}  // namespace talmesa
