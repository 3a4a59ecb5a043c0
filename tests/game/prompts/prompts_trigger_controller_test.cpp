// The volumes that raise the first hints: who sets them off, what they raise,
// and that each hint is raised once per game.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/prompts/Prompts_trigger_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Well outside the 6 by 3 by 6 trigger box, so the body touches nothing until walk_in() moves it.
constexpr glm::vec3 kAway{0.0f, 0.0f, -40.0f};

// One scene with a hint volume and one tagged body. A handle turns false once its object is gone,
// which is how the tests see that a volume removed itself. The fixture creates no UIGame_promt, so
// nothing in it takes a raise and the static flags can still be read after the walk.
struct Volume {
    Harness h;
    Handle<GameObject> trigger;
    Handle<GameObject> body;

    Volume(int number, std::string_view body_tag, const std::function<void(PrefStore&)>& before = {}) {
        // Must run ahead of load_fixture(): a key written here is then already saved when the
        // controller starts.
        if (before) before(h.prefs());
        h.load_fixture([&](Scene& s) {
            GameObject& t = s.create_object("prompt_trigger");
            t.add_component<BoxCollider>(glm::vec3(6.0f, 3.0f, 6.0f)).set_trigger(true);
            t.add_component<Prompts_trigger_controller>().prompt_nomber = number;
            trigger = &t;
            GameObject& b = s.create_object("walker");
            b.set_tag(std::string(body_tag));
            b.transform().set_position(kAway);
            b.add_component<Rigidbody>(1.0f).set_kinematic(true);
            b.add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f));
            body = &b;
        });
        // One frame lets the controller start. A volume whose hint is already saved goes in this
        // frame, before any walk_in().
        h.step();
    }
    // Puts the body inside the box in one jump, then runs a few frames so that the entry is
    // noticed and a removal has taken effect.
    void walk_in(int frames = 5) {
        body->transform().set_position({0.0f, 0.5f, 0.0f});
        h.step(frames);
    }
};

TEST(PromptsTrigger, ThePlayerRaisesItsHintOnceAndTheVolumeGoes) {
    struct Case {
        int trigger;
        FlagKey key;
        int hint;
        bool stop;  // the start hint waits for a hint on screen; the car hint replaces it
    };
    const Case cases[] = {
        {Prompts_trigger_controller::kStartGame, keys::startPrompt_save, UIGame_promt::kStartGame, false},
        {Prompts_trigger_controller::kNearCar, keys::nearcarPrompt_save, UIGame_promt::kFirstNearCar, true},
    };
    for (const Case& c : cases) {
        Volume v(c.trigger, "Player");
        // Without this check, a volume that had already gone at the start would also pass the
        // removal check below.
        ASSERT_TRUE(v.trigger) << c.trigger;
        EXPECT_FALSE(UIGame_promt::prompt_active);
        v.walk_in();
        EXPECT_FALSE(v.trigger) << "trigger " << c.trigger << " removes itself";
        EXPECT_TRUE(is_set(v.h.prefs(), c.key)) << c.trigger;
        EXPECT_TRUE(UIGame_promt::prompt_active) << c.trigger;
        EXPECT_EQ(UIGame_promt::prompt_nomber, c.hint) << c.trigger;
        EXPECT_EQ(UIGame_promt::prompt_stopactive, c.stop) << c.trigger;
        // The flags are static and do not go away with this pass's Volume. Left true, they could
        // fail the next pass's check that no hint is active.
        UIGame_promt::prompt_active = UIGame_promt::prompt_stopactive = false;
    }
}

TEST(PromptsTrigger, AHintAlreadyShownInThisGameRemovesItsVolumeAtTheStart) {
    struct Case {
        int trigger;
        FlagKey key;
    };
    const Case cases[] = {
        {Prompts_trigger_controller::kStartGame, keys::startPrompt_save},
        {Prompts_trigger_controller::kNearCar, keys::nearcarPrompt_save},
    };
    for (const Case& c : cases) {
        // A presence flag counts whatever it holds.
        Volume v(c.trigger, "Player", [&](PrefStore& s) { s.set_int(c.key.name, 7); });
        EXPECT_FALSE(v.trigger) << c.trigger;
        EXPECT_FALSE(UIGame_promt::prompt_active);
    }
    // The other trigger's key does not count.
    Volume v(Prompts_trigger_controller::kNearCar, "Player",
             [](PrefStore& s) { set_flag(s, keys::startPrompt_save); });
    // The near-car volume outlives its first frame although the start hint's key is saved, so each
    // volume looks only at its own key.
    EXPECT_TRUE(v.trigger);
}

TEST(PromptsTrigger, OnlyThePlayerCounts) {
    for (const char* tag : {"Vehicle", "Human", "Untagged"}) {
        Volume v(Prompts_trigger_controller::kStartGame, tag);
        v.walk_in();
        // A wrong tag must leave all three untouched: the volume, the raise and the saved key.
        // Otherwise a passing car could use up the player's hint.
        EXPECT_TRUE(v.trigger) << tag;
        EXPECT_FALSE(UIGame_promt::prompt_active) << tag;
        EXPECT_FALSE(is_set(v.h.prefs(), keys::startPrompt_save)) << tag;
    }
}

TEST(PromptsTrigger, ANumberWithNoHintDoesNothing) {
    // The tag is the right one here, so the number 3 is the only reason for nothing to happen. The
    // volume also stays in place.
    Volume v(3, "Player");
    v.walk_in();
    EXPECT_TRUE(v.trigger);
    EXPECT_FALSE(UIGame_promt::prompt_active);
}

}  // namespace
}  // namespace talmesa
