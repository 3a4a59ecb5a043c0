// The frame calls each per-frame hook only on components whose class
// overrides it, in creation order, and keeps that order as components are
// shown, hidden, enabled, disabled and destroyed in the middle of a pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

using Calls = std::vector<std::string>;

class Renderer : public Component {};  // no per-frame hook at all

class Mover : public Component {
public:
    Mover(Calls& calls, std::string who) : calls_(calls), who_(std::move(who)) {}
    void update() override { calls_.push_back(who_); }

protected:
    Calls& calls_;
    std::string who_;
};

// Overrides through an intermediate class, which counts as overriding.
class Runner : public Mover {
public:
    using Mover::Mover;
};

class LateOnly : public Component {
public:
    explicit LateOnly(Calls& calls) : calls_(calls) {}
    void late_update() override { calls_.push_back("late"); }
    Calls& calls_;
};

class FixedOnly : public Component {
public:
    explicit FixedOnly(Calls& calls) : calls_(calls) {}
    void fixed_update() override { calls_.push_back("fixed"); }
    Calls& calls_;
};

TEST(SceneHooks, OnlyComponentsThatOverrideAHookAreListedForIt) {
    Calls calls;
    Harness h;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 5; ++i) s.create_object("static").add_component<Renderer>();
        s.create_object("m").add_component<Mover>(calls, "m");
        s.create_object("r").add_component<Runner>(calls, "r");
        s.create_object("l").add_component<LateOnly>(calls);
        s.create_object("f").add_component<FixedOnly>(calls);
    });
    h.step();
    Scene& s = h.scene();
    EXPECT_EQ(s.listed_count(Component::hook_update), 2u);
    EXPECT_EQ(s.listed_count(Component::hook_late_update), 1u);
    EXPECT_EQ(s.listed_count(Component::hook_fixed_update), 1u);
    EXPECT_EQ(calls, (Calls{"fixed", "m", "r", "late"}));
    EXPECT_EQ(h.get("m").components()[0]->hooks(), Component::hook_update);
    EXPECT_EQ(h.get("static").components()[0]->hooks(), 0);
}

TEST(SceneHooks, HiddenDisabledAndDestroyedLeaveTheListsAndComeBackInCreationOrder) {
    Calls calls;
    Harness h;
    h.load_fixture([&](Scene& s) {
        for (const char* n : {"a", "b", "c"}) s.create_object(n).add_component<Mover>(calls, n);
    });
    h.step();
    Scene& s = h.scene();
    h.get("a").set_active(false);
    h.get("b").components()[0]->set_enabled(false);
    EXPECT_EQ(s.listed_count(Component::hook_update), 1u);
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"c"}));
    // Back in, each where it was created, whatever order they come back in.
    h.get("b").components()[0]->set_enabled(true);
    for (const auto& o : s.objects())
        if (o->name() == "a") o->set_active(true);
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"a", "b", "c"}));
    h.get("b").destroy();
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"a", "b", "c"})) << "a destroyed object runs to the end of its frame";
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"a", "c"}));
    EXPECT_EQ(s.listed_count(Component::hook_update), 2u);
}

// What one behaviour does to the others while the update pass runs.
class Switcher : public Component {
public:
    std::function<void()> action;
    void update() override {
        if (action) std::exchange(action, nullptr)();
    }
};

TEST(SceneHooks, ChangesDuringAPassTakeEffectForWhoIsNotReachedYet) {
    Calls calls;
    Harness h;
    h.load_fixture([&](Scene& s) {
        s.create_object("early").add_component<Mover>(calls, "early");
        s.create_object("switch").add_component<Switcher>();
        s.create_object("late1").add_component<Mover>(calls, "late1");
        s.create_object("late2").add_component<Mover>(calls, "late2");
    });
    h.step();
    Component* early = h.get("early").components()[0].get();
    Component* late1 = h.get("late1").components()[0].get();
    Component* late2 = h.get("late2").components()[0].get();
    auto* sw = static_cast<Switcher*>(h.get("switch").components()[0].get());

    // Taking out one not yet reached: it misses this pass.
    sw->action = [&] { late1->set_enabled(false); };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"early", "late2"}));

    // Putting back one not yet reached: it is called in this pass.
    sw->action = [&] { late1->set_enabled(true); };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"early", "late1", "late2"}));

    // Taking out one already called (and itself): nobody after is skipped or called twice.
    sw->action = [&] {
        early->set_enabled(false);
        sw->set_enabled(false);
    };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"early", "late1", "late2"}));

    // Putting back one already passed: it waits for the next pass.
    sw->set_enabled(true);
    sw->action = [&] { early->set_enabled(true); };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"late1", "late2"}));
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"early", "late1", "late2"}));

    // A destroy stops the component at once, even in this pass.
    sw->action = [&] { late2->destroy(); };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"early", "late1"}));
}

TEST(SceneHooks, AComponentAddedDuringAPassWaitsForItsStart) {
    Calls calls;
    Harness h;
    h.load_fixture([&](Scene& s) {
        s.create_object("switch").add_component<Switcher>();
        s.create_object("after").add_component<Mover>(calls, "after");
    });
    h.step();
    auto* sw = static_cast<Switcher*>(h.get("switch").components()[0].get());
    sw->action = [&] { h.get("switch").add_component<Mover>(calls, "added"); };
    calls.clear();
    h.step();
    EXPECT_EQ(calls, (Calls{"after"}));
    calls.clear();
    h.step();
    // Listed in creation order: after the older "after".
    EXPECT_EQ(calls, (Calls{"after", "added"}));
}

}  // namespace
}  // namespace talmesa
