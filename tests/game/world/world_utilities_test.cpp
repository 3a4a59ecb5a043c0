// The small scene utilities: logo hand-over, timed removal, re-parenting, spinning.
#include <gtest/gtest.h>

#include "game/world/DestroyTimeObject.hpp"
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
        // Set while the scene is being built, so the logo has its text before its first frame and
        // can hide it there.
        logo.text_load = &text;
    });
    Handle<GameObject> text = h.find("loading");
    h.step();
    EXPECT_FALSE(text->active_self()) << "hidden before the first frame";
    // A number with no scene: the text still shows, the scene stays.
    h.scene().find_component<LogotipLoad>()->LoadScene_event(42);
    EXPECT_TRUE(text->active_self());
    h.scene().find_component<LogotipLoad>()->DeleteObject_event();
    // The removal is given a frame to finish before the scene is searched again.
    h.step();
    EXPECT_EQ(h.scene().find_component<LogotipLoad>(), nullptr);
}

TEST(WorldUtilities, LogoEventInsideAFrameLoadsAfterIt) {
    Harness h;
    // Registered before the fixture runs, so that number 9 has a scene to load when the event
    // comes.
    h.engine().register_scene(9, [](Scene& s) { s.create_object("next"); });
    // Fires the event from inside update(), while the logo object is itself being updated. The
    // load therefore has to wait until the frame is over, and a single step must be enough for it.
    class Timeline : public Component {
    public:
        void update() override {
            if (auto* l = game_object().get_component<LogotipLoad>()) l->LoadScene_event(9);
        }
    };
    h.load_fixture([](Scene& s) {
        GameObject& logo = s.create_object("logo");
        logo.add_component<LogotipLoad>();
        logo.add_component<Timeline>();
    });
    h.step();
    EXPECT_NE(h.find("next"), nullptr);
}

TEST(WorldUtilities, DestroyTimeObjectRemovesAfterItsTime) {
    struct Case {
        float seconds;
        // The first frame starts the timer and the time runs from there: 1.0 s is 60 frames more,
        // so the object outlives frame 60 and goes with frame 61. With 0 s it goes in the first
        // frame.
        int frames_alive;  // frames after which it is still there (the first frame runs its start)
    };
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 60}, Case{0.5f, 30}}) {
        SCOPED_TRACE(c.seconds);
        Harness h;
        h.load_fixture([&](Scene& s) { s.create_object("smoke").add_component<DestroyTimeObject>().destroy_time = c.seconds; });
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
        // The parent is looked up by name. The car stands at x = 10 and the badge at 11, so a
        // badge that kept its old numbers as a local offset would jump to 21.
        badge.add_component<ParentToNamedObject>().Parent_name = "car";
        s.create_object("lost").add_component<ParentToNamedObject>().Parent_name = "nobody";
    });
    h.step();
    GameObject& badge = h.get("badge");
    ASSERT_EQ(badge.parent(), h.find("car"));
    EXPECT_NEAR(glm::distance(badge.transform().position(), glm::vec3(11, 1, 0)), 0.0f, 1e-5f) << "keeps its place";
    // With no object of that name, it stays at the top level.
    EXPECT_EQ(h.get("lost").parent(), nullptr);
}

TEST(WorldUtilities, SpinAccumulatesWithoutWrapping) {
    Harness h;
    h.load_fixture([](Scene& s) { s.create_object("coin").add_component<Miss_check_rotate>(); });
    h.step(60 * 10);
    auto& spin = *h.get("coin").get_component<Miss_check_rotate>();
    // Ten seconds at 50 degrees each. The field keeps the full sum, while the transform reports
    // the same angle within one turn: 500 - 360 = 140. The tolerance allows for rounding over 600
    // additions.
    EXPECT_NEAR(spin.rotate_y, 500.0f, 0.05f);
    EXPECT_NEAR(h.get("coin").transform().euler_angles().y, 140.0f, 0.05f);
}

}  // namespace
}  // namespace talmesa
