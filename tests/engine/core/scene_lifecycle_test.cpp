// How the scene calls behaviours: order of hooks, hidden objects, templates,
// destroys and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Each test declares its journal before its Harness. Locals are destroyed in reverse order, so the
// journal outlives the harness, and a hook that runs during teardown still writes to a live
// vector.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& who, const char* what) { lines.push_back(who + ":" + what); }
    // Lines of one object only, to read its own order.
    std::vector<std::string> of(const std::string& who) const {
        std::vector<std::string> out;
        // rfind with position 0 can only match at the front, so this is a starts-with test. The
        // colon is part of the prefix, so asking for "car" does not pick up lines of "car0". For
        // "copy", the line "copy:awake" is cut after 5 characters and yields "awake".
        for (const auto& l : lines)
            if (l.rfind(who + ":", 0) == 0) out.push_back(l.substr(who.size() + 1));
        return out;
    }
};

// Writes its hook calls into a journal shared by reference. The one-time hooks write on every
// call, so a second awake, start, destroy or quit would show up and fail the exact comparisons.
// The per-frame hooks go through note() and leave at most one line each.
class Recorder : public Component {
public:
    Recorder(Journal& j, std::string who) : journal_(j), who_(std::move(who)) {}
    void awake() override { journal_.add(who_, "awake"); }
    void start() override { journal_.add(who_, "start"); }
    void fixed_update() override { note("fixed"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_destroy() override { journal_.add(who_, "destroy"); }
    void on_application_quit() override { journal_.add(who_, "quit"); }

private:
    // Per-frame hooks are noted once, the first time, to keep journals short.
    void note(const char* what) {
        // seen_ holds strings, so this compares the text and not the pointer of the literal.
        if (std::find(seen_.begin(), seen_.end(), what) != seen_.end()) return;
        seen_.push_back(what);
        journal_.add(who_, what);
    }
    Journal& journal_;
    std::string who_;
    std::vector<std::string> seen_;
};

// The expected journal runs pass by pass, not object by object: both objects start before either
// gets a fixed step, and both update before either gets its late update. As repeats are not noted,
// it shows the order of the passes but not how often each ran.
TEST(SceneLifecycle, LoadWakesAllInSceneOrderThenStartsBeforeAnyUpdate) {
    Journal j;
    Harness h;
    h.load_fixture([&](Scene& s) {
        s.create_object("a").add_component<Recorder>(j, "a");
        s.create_object("b").add_component<Recorder>(j, "b");
    });
    // Checked before the first step, which pins awake to the load itself and leaves start to the
    // frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:awake", "b:awake"}));
    h.step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:awake", "b:awake", "a:start", "b:start", "a:fixed", "b:fixed",
                                                 "a:update", "b:update", "a:late", "b:late"}));
}

TEST(SceneLifecycle, CopyAtRunTimeWakesAtOnceAndStartsNextFrame) {
    Journal j;
    Harness h;
    // Copies a template during its update, the way a coin spawner does.
    class Spawner : public Component {
    public:
        Spawner(Journal& j) : j_(j) {}
        void update() override {
            // update() runs every frame. Without this guard the second step would make another
            // copy, and the journal of "copy" would hold two awakes.
            if (done_) return;
            done_ = true;
            // The builder fills the root it is handed and hangs the child below it, so the pair is
            // woken as one tree, parent first.
            Template t{"spawned", [this](GameObject& root) {
                           root.add_component<Recorder>(j_, "copy");
                           root.scene().create_object("child", &root).add_component<Recorder>(j_, "child");
                       }};
            // The lines before and after the call bracket it: an awake that was put off to a later
            // point would land behind "after-copy".
            j_.add("spawner", "before-copy");
            scene().instantiate(t, {10, 20, 30}, quat_from_euler_degrees({0, 90, 0}));
            j_.add("spawner", "after-copy");
        }

    private:
        Journal& j_;
        bool done_ = false;
    };
    h.load_fixture([&](Scene& s) { s.create_object("spawner").add_component<Spawner>(j); });
    h.step();
    // Both objects of the copy woke during the copy, before it returned.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"spawner:before-copy", "copy:awake", "child:awake", "spawner:after-copy"}));
    GameObject& copy = h.get("spawned");
    EXPECT_NEAR(copy.transform().position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(copy.transform().euler_angles().y, 90.0f, 1e-3f);
    // The child follows its parent's rotation: its forward is now +x.
    EXPECT_NEAR(h.get("child").transform().forward().x, 1.0f, 1e-5f);
    // The copy was made in the middle of the previous frame's update pass and got neither start
    // nor update there. This second frame gives it start first, then the per-frame hooks.
    h.step();
    EXPECT_EQ(j.of("copy"), (std::vector<std::string>{"awake", "start", "fixed", "update", "late"}));
}

// A component under a hidden parent is still woken. What waits for the first showing is start, and
// with it the per-frame hooks.
TEST(SceneLifecycle, HiddenAtLoadIsSetUpOnlyWhenFirstShown) {
    Journal j;
    Harness h;
    h.load_fixture([&](Scene& s) {
        GameObject& panel = s.create_object("panel");
        s.create_object("button", &panel).add_component<Recorder>(j, "button");
        panel.set_active(false);
    });
    h.step(5);
    EXPECT_EQ(j.of("button"), (std::vector<std::string>{"awake"}));
    // Scene::find skips hidden objects, so the panel is reached by its place in creation order,
    // where it is first.
    h.scene().objects()[0]->set_active(true);  // the panel
    EXPECT_EQ(j.of("button"), (std::vector<std::string>{"awake"})) << "start waits for the frame";
    h.step();
    EXPECT_EQ(j.of("button"), (std::vector<std::string>{"awake", "start", "fixed", "update", "late"}));
}

TEST(SceneLifecycle, HiddenObjectGetsNoUpdates) {
    int updates = 0;
    Harness h;
    class Counter : public Component {
    public:
        explicit Counter(int& n) : n_(n) {}
        void update() override { ++n_; }
        int& n_;
    };
    h.load_fixture([&](Scene& s) { s.create_object("c").add_component<Counter>(updates); });
    h.step(3);
    // The count stands at 3 here. The three hidden frames must add nothing, where a missed hide
    // would give 6.
    h.get("c").set_active(false);
    h.step(3);
    EXPECT_EQ(updates, 3);
}

// The tags are there only to tell the two objects of the same name apart. find() returns the
// earliest created one that is shown, so hiding the first twin uncovers the second.
TEST(SceneLifecycle, FindByNameSkipsHiddenObjects) {
    Harness h;
    h.load_fixture([](Scene& s) {
        s.create_object("twin").set_tag("first");
        s.create_object("twin").set_tag("second");
        GameObject& parent = s.create_object("parent");
        s.create_object("inside", &parent);
    });
    Scene& s = h.scene();
    EXPECT_EQ(s.find("twin")->tag(), "first");
    s.objects()[0]->set_active(false);
    EXPECT_EQ(s.find("twin")->tag(), "second");
    s.objects()[1]->set_active(false);
    EXPECT_EQ(s.find("twin"), nullptr);
    // Hidden through a parent counts as hidden.
    s.find("parent")->set_active(false);
    EXPECT_EQ(s.find("inside"), nullptr);
}

TEST(SceneLifecycle, FindByTagFollowsTagChangesAndSkipsHidden) {
    Harness h;
    h.load_fixture([](Scene& s) {
        for (int i = 0; i < 5; ++i) s.create_object("car" + std::to_string(i)).set_tag("Vehicle");
        s.create_object("walker").set_tag("Player");
    });
    Scene& s = h.scene();
    EXPECT_EQ(s.find_all_with_tag("Vehicle").size(), 5u);
    EXPECT_EQ(s.find_with_tag("Player")->name(), "walker");
    s.find("car0")->set_active(false);
    EXPECT_EQ(s.find_with_tag("Vehicle")->name(), "car1");
    // Of the five vehicles, car0 is hidden and car3 now carries another tag, which leaves car1,
    // car2 and car4.
    s.find("car3")->set_tag("Player");
    EXPECT_EQ(s.find_all_with_tag("Vehicle").size(), 3u);
    // Creation order, not retagging order.
    EXPECT_EQ(s.find_with_tag("Player")->name(), "car3");
    s.find("car1")->destroy();
    h.step();
    EXPECT_EQ(s.find_with_tag("Vehicle")->name(), "car2");
    EXPECT_EQ(s.find_with_tag("nobody"), nullptr);
}

TEST(SceneLifecycle, DestroyIsDeferredAndHandlesEmptyAfterTheFrame) {
    Journal j;
    Harness h;
    h.load_fixture([&](Scene& s) {
        GameObject& car = s.create_object("car");
        car.add_component<Recorder>(j, "car");
        s.create_object("wheel", &car).add_component<Recorder>(j, "wheel");
    });
    h.step();
    // Handles are used here because they can be asked after the object is gone. A plain reference
    // from get() would dangle once the step below has run.
    Handle<GameObject> car = h.find("car");
    Handle<Recorder> wheel_part = h.get("wheel").get_component<Recorder>();
    car->destroy();
    // Still there for the rest of the frame.
    ASSERT_TRUE(car);
    EXPECT_TRUE(car->destroy_pending());
    EXPECT_EQ(h.find("car"), nullptr) << "a doomed object is not found any more";
    h.step();
    EXPECT_FALSE(car);
    EXPECT_FALSE(wheel_part) << "children go with their parent";
    EXPECT_EQ(h.scene().object_count(), 0u);
    // The journal belongs to the test, so the wheel's last line can be read after the wheel itself
    // is gone.
    EXPECT_EQ(j.of("wheel").back(), "destroy");
}

// The delay is one second and a harness step counts as 1/60 s. After 59 steps about 0.983 s have
// passed and the object must live. The 60th step must take it, even though adding up 1/60 may not
// give exactly 1.0.
TEST(SceneLifecycle, DestroyAfterDelayLandsOnTheRightFrame) {
    Harness h;
    h.load_fixture([](Scene& s) { s.create_object("smoke"); });
    Handle<GameObject> smoke = h.find("smoke");
    h.scene().destroy(*smoke, 1.0);
    h.step(59);
    EXPECT_TRUE(smoke);
    h.step(1);
    EXPECT_FALSE(smoke);
}

TEST(SceneLifecycle, ComponentDestroyLeavesTheObject) {
    Journal j;
    Harness h;
    h.load_fixture([&](Scene& s) { s.create_object("o").add_component<Recorder>(j, "o"); });
    h.step();
    Handle<Recorder> rec = h.get("o").get_component<Recorder>();
    rec->destroy();
    h.step();
    EXPECT_FALSE(rec);
    EXPECT_NE(h.find("o"), nullptr);
    EXPECT_EQ(h.get("o").components().size(), 0u);
}

TEST(SceneLifecycle, QuitHookRunsOnceForShownBehaviours) {
    Journal j;
    Harness h;
    h.load_fixture([&](Scene& s) {
        s.create_object("shown").add_component<Recorder>(j, "shown");
        GameObject& hidden = s.create_object("hidden");
        hidden.add_component<Recorder>(j, "hidden");
        hidden.set_active(false);
    });
    h.step();
    h.engine().quit();
    // The second call must add nothing: the quit hook writes without the once-only filter, so a
    // repeat would put a second "quit" in the journal.
    h.engine().quit();
    EXPECT_EQ(j.of("shown"), (std::vector<std::string>{"awake", "start", "fixed", "update", "late", "quit"}));
    EXPECT_EQ(j.of("hidden"), (std::vector<std::string>{"awake"}));
}

// The load is asked for in the update pass, yet the old scene still gets its late update before it
// is destroyed. The new scene is only awake when the step returns, as its start belongs to the
// next frame.
TEST(SceneLifecycle, LoadingASceneReplacesTheCurrentOneAtTheEndOfTheFrame) {
    Journal j;
    Harness h;
    class Loader : public Component {
    public:
        void update() override { engine().load_scene(2); }
    };
    h.engine().register_scene(7, [&](Scene& s) { s.create_object("old").add_component<Recorder>(j, "old"); });
    h.engine().register_scene(2, [&](Scene& s) { s.create_object("new").add_component<Recorder>(j, "new"); });
    h.load_scene(7);
    h.get("old").add_component<Loader>();
    h.step();
    EXPECT_EQ(h.scene().number(), 2);
    EXPECT_EQ(j.of("old"), (std::vector<std::string>{"awake", "start", "fixed", "update", "late", "destroy"}));
    EXPECT_EQ(j.of("new"), (std::vector<std::string>{"awake"}));
    // An unknown number is refused, loudly in the log.
    h.engine().load_scene(99);
    EXPECT_TRUE(h.log().contains("scene 99 is not registered"));
    EXPECT_EQ(h.scene().number(), 2);
}

TEST(SceneLifecycle, FixedStepsFollowGameTime) {
    int fixed = 0;
    Harness h;
    class Counter : public Component {
    public:
        explicit Counter(int& n) : n_(n) {}
        void fixed_update() override {
            ++n_;
            // Frames here last 1/30 s or a whole second, but inside a fixed step the clock must
            // report the fixed length.
            EXPECT_FLOAT_EQ(clock().delta_time(), 1.0f / 60.0f);
        }
        int& n_;
    };
    h.load_fixture([&](Scene& s) { s.create_object("c").add_component<Counter>(fixed); });
    // 30 frames of 1/30 s: two fixed steps each.
    for (int i = 0; i < 30; ++i) h.engine().step(1.0 / 30.0);
    EXPECT_EQ(fixed, 60);
    // A frame of a whole second is capped, not replayed step by step.
    h.engine().step(1.0);
    // At 1/60 s a step, this frame alone would owe 60 steps. Only the capped number may be added
    // to the 60 already counted.
    EXPECT_EQ(fixed, 60 + Engine::kMaxFixedStepsPerFrame);
}

}  // namespace
}  // namespace talmesa
