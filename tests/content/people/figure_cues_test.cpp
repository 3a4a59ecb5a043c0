// A passer-by's cues: each is set for a moment by its behaviour, and the
// figure plays the whole pose it stands for, reads as that pose halfway
// through, and lets go of it again; the phone holds while its cue is on, and
// a talk goes on until "talk_stop".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/people/figure.hpp"
#include "content/people/figure_animation.hpp"
#include "content/people/pedestrian.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using P = FigurePart;

glm::vec3 world(const Figure& f, FigurePart p) { return f.part(p)->transform().position(); }

// Holds one figure in a fixture scene. gtest runs SetUp before each test, and the case loop also
// calls it by hand, which loads a new scene and points `figure` at the new model.
struct FigureCues : ::testing::Test {
    testing::Harness h;
    Figure* figure = nullptr;

    void SetUp() override {
        h.load_fixture([&](Scene& s) {
            GameObject& model = build_figure(s, pedestrian_wardrobe().front());
            figure = model.get_component<Figure>();
            figure->animation()->takes_cues = true;
        });
        // Ten frames, a sixth of a second, so the figure stands before a test measures its head
        // height or sets a cue.
        h.step(10);
    }
    Animator& anim() { return *figure->animator(); }
    // As the behaviour sets a cue: on, a few frames, off.
    void pulse(const std::string& cue) {
        // Six frames are a tenth of a second. The times in the cases count from the end of this
        // pulse, so a pose has to outlast its cue.
        anim().set_bool(cue, true);
        h.step(6);
        anim().set_bool(cue, false);
    }
};

TEST_F(FigureCues, EachCuePlaysItsWholePoseFromAMomentsPulse) {
    struct Case {
        const char* cue;
        double look_at;  // seconds after the pulse
        double over_by;  // seconds after the pulse
        std::function<bool(const Figure&)> reads;
    };
    const float head = 1.6f;
    const Case cases[] = {
        {"hello_anim01", 1.0, 3.5, [&](const Figure& f) { return world(f, P::hand_r).y > head; }},
        {"talk_no_anim", 1.0, 3.5,
         [&](const Figure& f) { return world(f, P::hand_r).y > world(f, P::torso).y + 0.2f; }},
        {"angry1_anim", 1.0, 3.8,
         [&](const Figure& f) { return world(f, P::hand_r).y > head && world(f, P::hand_l).y > head; }},
        {"angry2_anim", 1.0, 3.8,
         [&](const Figure& f) {
             // The figure is never turned here, so world z serves as its forward direction: the
             // right hand reaches over 0.4 ahead of the torso while the left stays within 0.35 of
             // the pelvis.
             return world(f, P::hand_r).z - world(f, P::torso).z > 0.4f &&
                    glm::distance(world(f, P::hand_l), world(f, P::pelvis)) < 0.35f;
         }},
        {"drink", 1.5, 5.6, [&](const Figure& f) { return glm::distance(world(f, P::hand_r), world(f, P::head)) < 0.3f; }},
        {"podbor", 0.9, 3.0,
         [&](const Figure& f) { return world(f, P::pelvis).y < f.proportions().hip_height() - 0.2f; }},
        {"padenie", 1.5, 4.0, [&](const Figure& f) { return world(f, P::pelvis).y < 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        // A new figure for each cue, so nothing left of the last pose can help or spoil this one.
        SetUp();
        const float standing_head = world(*figure, P::head).y;
        pulse(c.cue);
        h.step_seconds(c.look_at);
        EXPECT_TRUE(c.reads(*figure)) << "does not read as its pose";
        // Waits only for the remainder: `drink` gets 5.6 - 1.5 = 4.1 s more, which ends 5.6 s
        // after its pulse.
        h.step_seconds(c.over_by - c.look_at);
        EXPECT_NEAR(world(*figure, P::head).y, standing_head, 0.05f) << "still in it";
        EXPECT_LT(glm::distance(world(*figure, P::hand_r), world(*figure, P::hand_l)), 0.8f) << "arms not down";
    }
}

TEST_F(FigureCues, ThePhoneHoldsWhileItsCueIsOnAndATalkUntilItsStop) {
    anim().set_bool("phone_look", true);
    // Longer than the longest `over_by` above, 5.6 s, so a pose that merely ran its time would be
    // over by now.
    h.step_seconds(8.0);
    EXPECT_LT(glm::distance(world(*figure, P::hand_r), world(*figure, P::head)), 0.2f) << "hand not at the ear";
    anim().set_bool("phone_look", false);
    h.step_seconds(1.0);
    EXPECT_GT(glm::distance(world(*figure, P::hand_r), world(*figure, P::head)), 0.5f);

    pulse("talk_anim05");
    h.step_seconds(10.0);
    EXPECT_EQ(figure->animation()->talk_style(), 5);
    EXPECT_GT(figure->animation()->gesture_weight(FigureGesture::talk), 0.99f) << "the talk stopped by itself";
    anim().set_bool("talk_stop", true);
    h.step(6);
    anim().set_bool("talk_stop", false);
    h.step_seconds(1.0);
    // Compared with exactly zero: the talk has to fade out completely within the second, not just
    // come close.
    EXPECT_EQ(figure->animation()->gesture_weight(FigureGesture::talk), 0.0f);
}

}  // namespace
}  // namespace talmesa
