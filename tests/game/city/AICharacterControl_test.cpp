// Passers-by: the walk from random point to random point, the stop and
// conversation countdowns and their same-frame order, the nearest-object
// search, and a destroyed behaviour that must stop counting.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "game/city/AICharacterControl.hpp"
#include "kits/character/character_walker.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/nav_fixture.hpp"

namespace talmesa {
namespace {

// Opens up what the reactions write, as they would.
class Probe : public AICharacterControl {
public:
    using AICharacterControl::action_timer;
    using AICharacterControl::fear;
    using AICharacterControl::human_action;
    using AICharacterControl::near_auto;
    using AICharacterControl::near_car;
    using AICharacterControl::reaction_pause_timer;
    using AICharacterControl::this_my_phone;
    // Counts the calls of MuckAbout, which is how the tests see that a new destination was asked
    // for.
    int muck_abouts = 0;

    // A stop as the reactions begin one.
    void begin_stop(float seconds) {
        // The end of the stop has to undo both settings: release the agent and give it a walking
        // or running speed again.
        agent()->set_stopped(true);
        agent()->set_speed(0.0f);
        action_timer = seconds;
    }

protected:
    // Counts and then passes the call on, so the behaviour under test stays as it is.
    void MuckAbout() override {
        ++muck_abouts;
        AICharacterControl::MuckAbout();
    }
};

class PedestrianTest : public ::testing::Test {
protected:
    testing::Harness h;

    void SetUp() override {
        // The crowd needs its mesh before any pedestrian asks for a path. Loading again gives a
        // fresh scene, which one test below uses between its cases.
        h.load_fixture([](Scene& s) { s.system<NavCrowd>().set_nav_mesh(testing::open_square_mesh()); });
    }

    // A pedestrian as the city builds one; `before_start` runs between creation and set-up.
    Probe& person(glm::vec3 at = {5, 0.2f, 5}, const std::function<void(Probe&)>& before_start = {}) {
        // The agent, animator and walker are added before the Probe, whose set-up looks for them
        // on the same object. That set-up waits for the next step, so values written by
        // `before_start` are already there when it runs, and callers must step once before they
        // use agent().
        GameObject& o = h.scene().create_object("Pedestrian");
        o.transform().set_position(at);
        NavMeshAgent& agent = o.add_component<NavMeshAgent>();
        agent.set_speed(1.2f);
        agent.stopping_distance = 0.2f;
        o.add_component<Animator>();
        o.add_component<CharacterWalker>();
        Probe& p = o.add_component<Probe>();
        if (before_start) before_start(p);
        return p;
    }
    Animator& anim(Probe& p) { return *p.game_object().get_component<Animator>(); }
};

TEST_F(PedestrianTest, SetUpFindsItsPartsAndLeavesTurningToTheWalker) {
    Probe& p = person();
    h.step();
    ASSERT_TRUE(p.agent());
    ASSERT_TRUE(p.character());
    // The agent moves the body but must not turn it: with both turning it, the agent and the
    // walker would fight over the heading.
    EXPECT_FALSE(p.agent()->update_rotation);
    EXPECT_TRUE(p.agent()->update_position);
    EXPECT_FALSE(p.agent()->is_stopped());
    EXPECT_FALSE(p.near_car);
    EXPECT_EQ(p.action_timer, 0.0f);
}

TEST_F(PedestrianTest, WalksToRandomPointsOfTheFirstAreaWithFeetMatchingTheGround) {
    Probe& p = person();
    const glm::vec3 start = p.transform().position();
    // A negative size marks bounds that have not been worked out yet. The first target fills them
    // in.
    EXPECT_LT(p.boundsSize, 0.0f) << "the bounds wait for the first target";
    h.step_seconds(6.0);
    ASSERT_GE(p.boundsSize, 0.0f);
    EXPECT_NEAR(p.minBoundsPoint.x, 0.0f, 0.7f);
    EXPECT_NEAR(p.maxBoundsPoint.x, 40.0f, 0.7f);
    EXPECT_NEAR(p.boundsSize, glm::distance(p.minBoundsPoint, p.maxBoundsPoint), 1e-3f);
    EXPECT_GT(glm::distance(p.transform().position(), start), 1.0f) << "never walked";
    const glm::vec3 d = p.agent()->destination();
    EXPECT_TRUE(testing::open_square_mesh()->nearest_point(d, 0.1f, 1)) << "destination off the mesh";

    // The walker gets half the steering, and the figure is told the speed the
    // body really goes, so the stride matches the ground covered.
    const glm::vec3 before = p.transform().position();
    h.step();
    const glm::vec3 after = p.transform().position();
    h.step();
    const glm::vec3 wish = p.character()->wish();
    // Within the stopping distance the body is arriving and the steering is no longer a fair
    // measure, so the comparison is left out.
    if (p.agent()->remaining_distance() > p.agent()->stopping_distance) {
        EXPECT_NEAR(glm::length(wish), 0.5f * glm::length(p.agent()->desired_velocity()), 0.2f);
    }
    // Metres covered in one frame of 1/60 s, times 60, give metres per second: 0.02 m is 1.2.
    // Height is left out, since the stride follows the ground plane.
    const float ground = glm::length(glm::vec2(after.x - before.x, after.z - before.z)) * 60.0f;
    EXPECT_NEAR(anim(p).get_float("speed"), ground, 0.25f);
}

TEST_F(PedestrianTest, StopEndsOnTheFrameItReachesItsEnd) {
    struct Case {
        double seconds;  // as written in the game's tables
        bool fear;
        float speed_after;
    };
    // Fear decides the speed after the stop: 5.0 to run away, 1.35 to walk on. The lengths vary to
    // catch rounding that would end a stop one frame early or late.
    const Case cases[] = {{3.0, false, 1.35f}, {0.3, true, 5.0f}, {4.5, false, 1.35f}, {5.0, true, 5.0f}, {0.2, false, 1.35f}};
    for (const Case& c : cases) {
        // Called by hand so that each case starts in a fresh scene, without the pedestrian of the
        // case before.
        SetUp();
        Probe& p = person();
        h.step();
        p.fear = c.fear;
        p.human_action = true;
        GameObject& phone = h.scene().create_object("phone");
        p.this_my_phone = Handle<GameObject>(&phone);
        anim(p).set_bool("phone_look", true);
        p.begin_stop(static_cast<float>(c.seconds));
        // Whole frames of 1/60 s until at most 0.1 s are left, counted exactly.
        const long long frames = (static_cast<long long>(std::llround(c.seconds * 1e9)) - 100'000'000LL +
                                  16'666'666LL) / 16'666'667LL;
        // For 0.3 s, 200,000,000 ns must pass before a tenth is left. Rounded up to whole frames
        // of 16,666,667 ns that is 12, so the stop must hold through frame 11 and end on frame 12.
        h.step(static_cast<int>(frames) - 1);
        EXPECT_TRUE(p.agent()->is_stopped()) << c.seconds << " s ended a frame early";
        EXPECT_GT(p.action_timer, 0.0f);
        h.step();
        EXPECT_FALSE(p.agent()->is_stopped()) << c.seconds << " s did not end on its frame";
        EXPECT_EQ(p.agent()->speed(), c.speed_after);
        // The last tenth is dropped, not counted down: the timer goes straight to zero.
        EXPECT_EQ(p.action_timer, 0.0f);
        EXPECT_FALSE(p.human_action);
        EXPECT_FALSE(p.near_car);
        EXPECT_FALSE(anim(p).get_bool("phone_look"));
        EXPECT_FALSE(p.this_my_phone);
        // The handle is empty as soon as the stop ends, but the phone itself is looked for only
        // after one more frame, when its removal is complete.
        h.step();
        EXPECT_EQ(h.find("phone"), nullptr) << "the phone stays in the hand";
    }
}

TEST_F(PedestrianTest, TimerComingToExactlyATenthEndsTheStop) {
    Probe& p = person();
    h.step();
    // Frames of 1/50 s: five of them take a 0.2-second stop to exactly its last tenth.
    p.begin_stop(0.2f);
    for (int i = 0; i < 4; ++i) h.engine().step(0.02);
    EXPECT_TRUE(p.agent()->is_stopped()) << "a frame before";
    h.engine().step(0.02);
    EXPECT_FALSE(p.agent()->is_stopped()) << "on the frame itself, not one later";
    EXPECT_EQ(p.action_timer, 0.0f);
}

// The pause before the next gesture at a car ends on the frame in which
// whole-nanosecond game time reaches its end, whatever the frame's length.
// Taking float frame times off a float, 1 s at 1/60 s ended a frame late and
// 10 s at 1/30 s a frame early.
TEST_F(PedestrianTest, ReactionPauseEndsOnTheFrameItReachesItsEnd) {
    struct Case {
        float seconds;
        Nanos frame;
    };
    const Case cases[] = {{10.0f, 16'666'667}, {10.0f, 33'333'333}, {10.0f, 7'000'000},
                          {1.0f, 16'666'667},  {3.0f, 16'666'667},  {2.0f, 7'000'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s in frames of " + std::to_string(c.frame) + " ns");
        SetUp();
        Probe& p = person();
        h.step();
        p.reaction_pause_timer = c.seconds;
        const Nanos end = to_nanos(c.seconds);
        const Nanos frames = (end + c.frame - 1) / c.frame;  // the first whose end is at or past it
        for (Nanos f = 1; f < frames; ++f) h.engine().step_ns(c.frame);
        EXPECT_GT(p.reaction_pause_timer, 0.0f) << "ended a frame early";
        h.engine().step_ns(c.frame);
        EXPECT_LE(p.reaction_pause_timer, 0.0f) << "did not end on its frame";
        const float overshot = p.reaction_pause_timer;
        EXPECT_NEAR(overshot, to_seconds(end - frames * c.frame), 1e-6);
        h.engine().step_ns(c.frame);
        EXPECT_EQ(p.reaction_pause_timer, overshot) << "an ended pause counts on";
    }
}

TEST_F(PedestrianTest, ConversationCountdownRunsSecondSoItsWalkingSpeedWins) {
    Probe& p = person({5, 0.2f, 5}, [](Probe& q) {
        q.talk_mode = true;
        q.talk_timer = 5.0f;
    });
    h.step();  // set-up stops the talker; its countdown starts
    ASSERT_TRUE(p.agent()->is_stopped());
    EXPECT_EQ(p.agent()->speed(), 0.0f);
    // With fear set, the end of the stop picks the speed 5.0. The conversation ends in the same
    // frame and sets 1.35 after it; in the opposite order the result would be 5.0.
    p.fear = true;
    p.action_timer = 0.1f;  // ends this frame too
    p.talk_timer = 0.25f;   // above the cue, to at most a tenth in one frame
    // One long frame takes the conversation from 0.25 to 0.09 s, past both the cue at 0.2 and the
    // end at 0.1. A normal frame of 1/60 s would stop at about 0.23, before either.
    h.engine().step(0.16);
    EXPECT_FALSE(p.agent()->is_stopped());
    EXPECT_EQ(p.agent()->speed(), 1.35f) << "the stop's running speed must give way to the walk";
    EXPECT_FALSE(anim(p).get_bool("talk_stop")) << "set and cleared in the same frame";
    EXPECT_FALSE(p.talk_mode);
    EXPECT_EQ(p.talk_timer, 0.0f);
}

TEST_F(PedestrianTest, ConversationCueHoldsBetweenTheTenthAndTheFifth) {
    Probe& p = person({5, 0.2f, 5}, [](Probe& q) {
        q.talk_mode = true;
        // Far longer than this test runs, so the countdown comes near its end only when the test
        // sets it there.
        q.talk_timer = 12.0f;
    });
    h.step();
    // Pairs talk for the same time: the gesture plays once, early on.
    h.step_seconds(0.15);
    int gestures = 0;
    for (int n = 1; n <= 8; ++n) gestures += anim(p).get_bool("talk_anim0" + std::to_string(n)) ? 1 : 0;
    // Exactly one of the eight flags, whichever gesture was drawn.
    EXPECT_EQ(gestures, 1);
    h.step_seconds(0.4);
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(anim(p).get_bool("talk_anim0" + std::to_string(n)));
    EXPECT_TRUE(p.agent()->is_stopped());
    // About 0.167 s, which one frame brings to 0.15: below the cue at 0.2 and above the end at
    // 0.1. There the agent already walks while the conversation still counts as running.
    p.talk_timer = 0.2f + 1.0f / 60.0f - 0.05f;  // into the cue, above its end
    h.step();
    EXPECT_TRUE(anim(p).get_bool("talk_stop"));
    EXPECT_TRUE(p.talk_mode);
    EXPECT_FALSE(p.agent()->is_stopped());
    EXPECT_EQ(p.agent()->speed(), 1.35f);
    // Six frames take another tenth, from 0.15 to 0.05, so the end at 0.1 is passed.
    h.step(6);
    EXPECT_FALSE(anim(p).get_bool("talk_stop"));
    EXPECT_FALSE(p.talk_mode);
}

TEST_F(PedestrianTest, StandingStillGetsADestinationAndWalksOnToTheLastOneGiven) {
    Probe& p = person();
    h.step();
    p.begin_stop(2.0f);
    const int before = p.muck_abouts;
    h.step(30);
    // Its desired velocity is zero, so it was given a destination; the agent
    // plans it once it walks on, and meanwhile the path counts as pending.
    EXPECT_GE(p.muck_abouts, before + 1);
    EXPECT_TRUE(p.agent()->path_pending());
    EXPECT_LT(glm::length(p.agent()->desired_velocity()), 0.1f);
    const glm::vec3 held = p.transform().position();
    h.step(60);
    EXPECT_LT(glm::distance(p.transform().position(), held), 0.05f);
    const glm::vec3 last = p.agent()->destination();
    // The stop of 2 s ends with a tenth left, after 1.9 s. The 90 frames before this took 1.5 s,
    // so it ends within this stretch.
    h.step_seconds(1.5);
    EXPECT_FALSE(p.agent()->is_stopped());
    h.step(30);
    EXPECT_GT(glm::length(p.agent()->desired_velocity()), 0.5f);
    const glm::vec3 v = p.agent()->velocity();
    // A positive dot product only asks for a heading within 90 degrees of the target, which leaves
    // room for turning and avoidance.
    EXPECT_GT(glm::dot(glm::vec2(v.x, v.z), glm::vec2(last.x - held.x, last.z - held.z)), 0.0f)
        << "heads for the last destination given";
}

TEST_F(PedestrianTest, FindNearObjectKeepsTheFirstOfTiesAndTheOldOneWhenNoneIsThere) {
    Probe& p = person({10, 0.2f, 10});
    h.step();
    // Held in place exactly, so the two near ones are at the very same distance.
    p.agent()->set_enabled(false);
    p.transform().set_position({10, 0.25f, 10});
    EXPECT_EQ(p.findNearObject("Vehicle"), nullptr);
    EXPECT_FALSE(p.near_auto);
    GameObject& far = h.scene().create_object("far");
    far.set_tag("Vehicle");
    // Created first but 20 m away, so a search that simply returned the first tagged object would
    // fail.
    far.transform().set_position({10, 0.2f, 30});
    GameObject& first = h.scene().create_object("first");
    first.set_tag("Vehicle");
    first.transform().set_position({12, 0.25f, 10});
    GameObject& tie = h.scene().create_object("tie");
    tie.set_tag("Vehicle");
    // 2 m to one side, as `first` is to the other, and at the same height. The tie goes to the
    // earlier one, so a later object has to be strictly nearer to replace it.
    tie.transform().set_position({8, 0.25f, 10});
    EXPECT_EQ(p.findNearObject("Vehicle"), &first);
    EXPECT_EQ(p.near_auto.get(), &first);
    EXPECT_EQ(p.findNearObject("Nothing"), nullptr);
    EXPECT_EQ(p.near_auto.get(), &first) << "a search that finds nothing keeps the last vehicle";
}

TEST_F(PedestrianTest, TurnsToFaceTheCarItStoppedBeside) {
    Probe& p = person({10, 0.2f, 10});
    h.step();
    GameObject& car = h.scene().create_object("car");
    // 4 m away along x and higher than the pedestrian. Turning must ignore the height, or the body
    // would tilt.
    car.transform().set_position({14, 1.0f, 10});
    p.near_auto = Handle<GameObject>(&car);
    p.near_car = true;
    p.begin_stop(1.0f);
    h.step();
    const glm::vec3 f = p.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-3f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f) << "stays upright";
    // near_car stays set while its handle goes empty, so the turning has to check the handle on
    // each frame.
    car.destroy();
    h.step(3);  // a car gone during the stop is no car to face
    h.step_seconds(1.0);
    EXPECT_FALSE(p.near_car);
}

TEST_F(PedestrianTest, DestroyedBehaviourRunsNoCountdownOrRoutine) {
    Probe& p = person({5, 0.2f, 5}, [](Probe& q) {
        q.talk_mode = true;
        q.talk_timer = 0.5f;
    });
    h.step();
    // These are taken before the destruction, because p must not be used once the component is
    // gone. Only the behaviour is destroyed: its object, animator and agent live on and show
    // whether anything still acts on them.
    GameObject& o = p.game_object();
    Animator& a = anim(p);
    NavMeshAgent& agent = *p.agent();
    p.begin_stop(0.3f);
    p.destroy();
    h.step();
    // Left alive, the stop would have ended after 0.2 s and the conversation after 0.4 s, so two
    // seconds would show either one.
    h.step_seconds(2.0);
    EXPECT_EQ(o.get_component<Probe>(), nullptr);
    EXPECT_TRUE(agent.is_stopped()) << "a countdown of the dead behaviour released the agent";
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(a.get_bool("talk_anim0" + std::to_string(n))) << "its routine went on";
    EXPECT_FALSE(a.get_bool("talk_stop"));
}

TEST_F(PedestrianTest, DisabledAgentEndsTheFrameAfterTheCountdowns) {
    Probe& p = person();
    h.step();
    p.agent()->set_enabled(false);
    const int before = p.muck_abouts;
    // Three frames use up 0.05 s and six leave about -0.05. The countdowns run before the check
    // for a disabled agent, so this one goes on while no new destination is asked for.
    p.reaction_pause_timer = 0.05f;
    h.step(6);
    EXPECT_EQ(p.muck_abouts, before);
    EXPECT_LT(p.reaction_pause_timer, 0.0f) << "the pause keeps counting, below zero";
}

}  // namespace
}  // namespace talmesa
