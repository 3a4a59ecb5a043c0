// Passers-by between their walks: cars knocking them over or killing them
// (the speed thresholds in and out of the weakness window, overlapping
// falls), stops beside cars, calls, drinks and pick-ups over a long day,
// and a pedestrian taken away in the middle of what it was doing.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/ragdoll.hpp"
#include "game/city/AICharacterControl.hpp"
#include "kits/character/character_walker.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/nav_fixture.hpp"

namespace talmesa {
namespace {

class Probe : public AICharacterControl {
public:
    using AICharacterControl::action_timer;
    using AICharacterControl::fear;
    using AICharacterControl::human_action;
    using AICharacterControl::near_car;
    using AICharacterControl::reaction_pause_timer;
    using AICharacterControl::this_my_bootle;
    using AICharacterControl::this_my_phone;
    using AICharacterControl::weakness;
    void hit(float speed) {
        Collision c;
        c.other_tag = "Vehicle";
        c.other_velocity = {0, 0, speed};
        on_collision_enter(c);
    }
};

class ReactionsTest : public ::testing::Test {
protected:
    testing::Harness h{7};

    void SetUp() override {
        h.load_fixture([](Scene& s) { s.system<NavCrowd>().set_nav_mesh(testing::open_square_mesh()); });
    }

    Probe& person(glm::vec3 at = {5, 0.2f, 5}) {
        Scene& s = h.scene();
        GameObject& o = s.create_object("Pedestrian");
        o.transform().set_position(at);
        NavMeshAgent& agent = o.add_component<NavMeshAgent>();
        agent.set_speed(1.2f);
        agent.stopping_distance = 0.2f;
        o.add_component<Animator>();
        o.add_component<CharacterWalker>();
        GameObject& model = s.create_object("model", &o);
        GameObject& hand = s.create_object("hand_r", &model);
        hand.transform().set_local_position({0.2f, 1.0f, 0.0f});
        RagdollBone bone;
        bone.object = Handle<GameObject>(&hand);
        model.add_component<Ragdoll>().bones.push_back(bone);
        Probe& p = o.add_component<Probe>();
        p.playerRoot = Handle<GameObject>(&model);
        p.my_right_hand = Handle<GameObject>(&hand);
        auto held = [](const char* name) {
            auto t = std::make_shared<Template>();
            t->name = name;
            return t;
        };
        p.phone_pref = held("held_phone");
        p.bootle_pref = held("held_bottle");
        p.deathSoundClips = {AudioClip::from_float("death", 44100, 1, std::vector<float>(44100, 0.1f))};
        return p;
    }
    Animator& anim(Probe& p) { return *p.game_object().get_component<Animator>(); }
    bool ragdoll_on(Probe& p) { return p.playerRoot->get_component<Ragdoll>()->active(); }
};

TEST_F(ReactionsTest, HitsKnockOverOrKillByTheirSpeedInAndOutOfTheWeaknessWindow) {
    struct Case {
        const char* name;
        bool weak;
        float speed;
        bool falls;
        bool dies;
    };
    const Case cases[] = {
        {"a touch", false, 2.0f, false, false},          {"just over a knock", false, 2.01f, true, false},
        {"hard but not deadly", false, 10.0f, true, false}, {"deadly", false, 10.01f, true, true},
        {"weak, a touch", true, 1.5f, false, false},     {"weak, just over", true, 1.51f, false, true},
        {"weak, a knock", true, 2.0f, false, true},      {"weak, hard", true, 12.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Probe& p = person();
        h.step(3);
        p.weakness = c.weak;
        GameObject& o = p.game_object();
        p.hit(c.speed);
        EXPECT_EQ(p.fear, c.falls);
        EXPECT_EQ(p.action_timer == 3.0f, c.falls);
        EXPECT_EQ(anim(p).get_bool("padenie"), c.falls);
        EXPECT_EQ(p.destroy_pending(), c.dies);
        h.step();
        if (!c.dies) {
            EXPECT_FALSE(ragdoll_on(p));
            continue;
        }
        EXPECT_EQ(o.get_component<Probe>(), nullptr);
        EXPECT_EQ(o.get_component<NavMeshAgent>(), nullptr);
        EXPECT_FALSE(o.get_component<Animator>()->enabled());
        EXPECT_FALSE(o.get_component<CharacterWalker>()->enabled());
        EXPECT_TRUE(o.get_component<Ragdoll>() == nullptr && o.child("model")->get_component<Ragdoll>()->active());
        ASSERT_NE(o.get_component<AudioSource>(), nullptr);
        EXPECT_TRUE(o.get_component<AudioSource>()->is_playing()) << "no death cry";
        // The fall begun by a deadly hit never gets to its second step.
        h.step_seconds(0.5);
        EXPECT_TRUE(o.get_component<Animator>()->get_bool("padenie") == c.falls);
        h.step_seconds(9.3);
        EXPECT_NE(h.find("Pedestrian"), nullptr) << "the body went early";
        h.step_seconds(0.3);
        EXPECT_EQ(h.find("Pedestrian"), nullptr) << "the body stays after 10 s";
    }
}

TEST_F(ReactionsTest, TheWindowOpensAfterAFallAndTheEarliestFallClosesIt) {
    Probe& p = person();
    h.step();
    p.hit(5.0f);
    const double t0 = h.time();
    auto at = [&](double s) { h.step_seconds(t0 + s - h.time()); };
    at(0.38);
    EXPECT_FALSE(p.weakness);
    at(0.42);
    EXPECT_TRUE(p.weakness);
    // A second knock 1 s in opens a second window (to 3.7 s), but the first one's end closes it.
    at(1.0);
    p.weakness = false;  // as if out of the window: only knocked, not killed
    p.hit(5.0f);
    ASSERT_FALSE(p.destroy_pending());
    at(1.45);
    EXPECT_TRUE(p.weakness);
    at(2.74);
    EXPECT_FALSE(p.weakness) << "the first fall's window ends at 2.7 s whatever came after";
    at(3.0);
    EXPECT_FALSE(p.weakness);
    // Up again, it runs.
    at(4.2);
    EXPECT_FALSE(p.agent()->is_stopped());
    EXPECT_EQ(p.agent()->speed(), 5.0f);
    // And a light knock inside a fresh window kills.
    p.hit(4.0f);
    at(4.2 + 0.5);
    EXPECT_TRUE(p.weakness);
    p.hit(1.6f);
    EXPECT_TRUE(p.destroy_pending());
}

TEST_F(ReactionsTest, KnockedOverItIsThrownOutOfTheCarsWayAndFallsAwayFromIt) {
    struct Case {
        const char* name;
        glm::vec3 car;  // where the car is as it hits, going +x
        float side;     // which way across its path the pedestrian goes (z)
    };
    for (const Case c : {Case{"car passing on its left", {8.0f, 0.7f, 10.6f}, -1.0f},
                         Case{"car passing on its right", {8.0f, 0.7f, 9.4f}, 1.0f}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        Probe& p = person({10, 0.2f, 10});
        GameObject& car = h.scene().create_object("car");
        car.set_tag("Vehicle");
        car.transform().set_position(c.car);
        h.step(3);
        const glm::vec3 before = p.transform().position();
        Collision hit;
        hit.other = &car;
        hit.other_tag = "Vehicle";
        hit.other_velocity = {6.0f, 0.0f, 0.0f};
        p.on_collision_enter(hit);
        h.step(20);
        const glm::vec3 moved = p.transform().position() - before;
        EXPECT_GT(moved.z * c.side, 0.8f) << "not thrown aside";
        EXPECT_LT(std::abs(moved.z), 1.7f);
        EXPECT_GT(moved.x, 0.0f) << "thrown against the car's way";
        // Its back to where it went: the fall goes over backwards, away from the car.
        EXPECT_LT(p.transform().forward().z * c.side, -0.8f);
        EXPECT_TRUE(p.agent()->on_nav_mesh());
    }
}

TEST_F(ReactionsTest, ACarCloseByStopsAndTurnsThePedestrianAndMaybeAGesture) {
    int gestures = 0, glances = 0;
    for (int run = 0; run < 24; ++run) {
        SetUp();
        Probe& p = person({10, 0.2f, 10});
        GameObject& car = h.scene().create_object("car");
        car.set_tag("Vehicle");
        car.transform().set_position({13, 0.7f, 10});
        const double t0 = h.time();
        h.step();
        p.agent()->set_enabled(false);  // stays where it is, in reach of the car
        bool gestured = false;
        // The first look round comes 2.5 s in.
        for (int f = 0; f < 200 && !p.near_car; ++f) h.step();
        ASSERT_TRUE(p.near_car);
        EXPECT_NEAR(h.time() - t0, 2.5, 0.05);
        EXPECT_TRUE(p.agent()->is_stopped());
        for (const char* g : {"hello_anim01", "talk_no_anim", "angry1_anim", "angry2_anim"})
            gestured = gestured || anim(p).get_bool(g);
        h.step_seconds(0.11);
        if (gestured) {
            ++gestures;
            EXPECT_GE(p.action_timer, 3.3f);
            EXPECT_LE(p.action_timer, 5.0f);
            EXPECT_NEAR(p.reaction_pause_timer, 10.0f, 0.2f);
            // Within the pause it still stops at the next check, without a gesture.
            h.step_seconds(2.5);
            EXPECT_LE(p.action_timer, 0.5f) << "the glance replaces the rest of the stop";
        } else {
            ++glances;
            EXPECT_LE(p.action_timer, 0.5f);
        }
        const glm::vec3 f = p.transform().forward();
        EXPECT_GT(f.x, 0.9f) << "does not face the car";
    }
    // 29 in 100 gesture: over 24 tries both kinds come up.
    EXPECT_GT(gestures, 0);
    EXPECT_GT(glances, 0);
}

TEST_F(ReactionsTest, AfraidItStopsOnlyVeryCloseAndNeverGestures) {
    struct Case {
        float distance;
        bool stops;
    };
    for (const Case c : {Case{3.0f, false}, Case{2.2f, true}}) {
        SetUp();
        Probe& p = person({10, 0.2f, 10});
        GameObject& car = h.scene().create_object("car");
        car.set_tag("Vehicle");
        car.transform().set_position({10 + c.distance, 0.2f, 10});
        p.fear = true;  // before the first look round, which then comes after 1 s
        h.step();
        p.agent()->set_enabled(false);
        h.step_seconds(1.02);
        EXPECT_EQ(p.action_timer > 0.0f, c.stops) << c.distance;
        EXPECT_FALSE(p.near_car);
        EXPECT_EQ(p.reaction_pause_timer <= 0.0f, true);
    }
}

TEST_F(ReactionsTest, ADayOfCallsDrinksAndPickUpsKeepsThingsInHandAndStopsInStep) {
    Probe& p = person();
    h.step();
    int calls = 0, drinks = 0, pick_ups = 0;
    bool had_phone = false, had_bottle = false, bent = false;
    for (int f = 0; f < 60 * 400; ++f) {
        h.step();
        GameObject* phone = p.this_my_phone.get();
        GameObject* bottle = p.this_my_bootle.get();
        if (phone && !had_phone) {
            ++calls;
            EXPECT_TRUE(anim(p).get_bool("phone_look"));
            EXPECT_TRUE(p.human_action);
            EXPECT_EQ(phone->parent(), p.my_right_hand.get());
            EXPECT_LT(glm::distance(phone->transform().local_position(), AICharacterControl::kPhoneLocalPosition), 1e-5f);
            EXPECT_GE(p.action_timer, 3.0f);
            EXPECT_LE(p.action_timer, 19.0f);
        }
        if (had_phone && !phone) {
            EXPECT_FALSE(anim(p).get_bool("phone_look"));
        }
        if (bottle && !had_bottle) {
            ++drinks;
            EXPECT_EQ(bottle->parent(), p.my_right_hand.get());
            EXPECT_LT(glm::distance(bottle->transform().local_position(), AICharacterControl::kBottleLocalPosition),
                      1e-5f);
        }
        const bool bending = anim(p).get_bool("podbor");
        if (bending && !bent) {
            ++pick_ups;
            EXPECT_GE(p.action_timer, 1.6f);
            EXPECT_LE(p.action_timer, 4.0f);
        }
        if (phone || bottle) {
            EXPECT_TRUE(p.agent()->is_stopped() || p.action_timer <= 0.0f);
        }
        had_phone = phone != nullptr;
        had_bottle = bottle != nullptr;
        bent = bending;
    }
    // Over 400 s: about 61 chances of 12 in 100 for a call or drink, 36 of 7 in 100 to bend down.
    EXPECT_GE(calls, 1);
    EXPECT_GE(drinks, 1);
    EXPECT_GE(pick_ups, 1);
    // What was in hand went back to the scene's keeping, not piling up in the scene.
    EXPECT_LE(h.scene().system<ObjectPool>().kept_count(), 2u);
}

TEST_F(ReactionsTest, AfraidOrTalkingItNeitherPhonesNorDrinksNorBends) {
    Probe& p = person();
    h.step();
    p.fear = true;
    for (int f = 0; f < 60 * 200; ++f) {
        h.step();
        ASSERT_FALSE(p.this_my_phone) << "an afraid pedestrian took a call";
        ASSERT_FALSE(p.this_my_bootle);
        ASSERT_FALSE(anim(p).get_bool("podbor"));
    }
}

TEST_F(ReactionsTest, AFallDuringACallClearsTheLookButKeepsThePhoneTillTheStopEnds) {
    Probe& p = person();
    h.step();
    // Wait for a call to come.
    for (int f = 0; f < 60 * 600 && !p.this_my_phone; ++f) h.step();
    ASSERT_TRUE(p.this_my_phone);
    p.hit(4.0f);
    EXPECT_FALSE(anim(p).get_bool("phone_look"));
    EXPECT_TRUE(p.this_my_phone) << "the phone goes with the stop";
    h.step_seconds(3.0);
    EXPECT_FALSE(p.this_my_phone);
    EXPECT_EQ(p.agent()->speed(), 5.0f);
}

TEST_F(ReactionsTest, TakenAwayInTheMiddleOfADrinkOrAGestureNothingGoesOn) {
    for (bool car : {false, true}) {
        SetUp();
        Probe& p = person({10, 0.2f, 10});
        if (car) {
            GameObject& c = h.scene().create_object("car");
            c.set_tag("Vehicle");
            c.transform().set_position({12, 0.2f, 10});
        }
        h.step();
        p.agent()->set_enabled(false);
        // Until something is under way: a bottle in hand or a stop beside the car.
        for (int f = 0; f < 60 * 600 && !p.this_my_bootle && !p.near_car; ++f) h.step();
        ASSERT_TRUE(p.this_my_bootle || p.near_car);
        GameObject& o = p.game_object();
        o.destroy();
        h.step();
        EXPECT_EQ(h.find("Pedestrian"), nullptr);
        h.step_seconds(12.0);  // every routine's next step would have come by now
        EXPECT_EQ(h.find("held_bottle"), nullptr);
    }
}

}  // namespace
}  // namespace talmesa
