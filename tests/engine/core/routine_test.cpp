// Timed routines and delayed calls.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Notes the time at each tick. Its routine never returns, so it ends only when stopped or when its
// object goes.
class Ticker : public Component {
public:
    std::vector<double> fired_at;  // seconds after the routine started
    double every = 2.0;
    double started_at = 0.0;

    void start() override {
        started_at = clock().time();
        start_routine(tick());
    }
    Routine tick() {
        while (true) {
            co_await wait(every);
            fired_at.push_back(clock().time() - started_at);
        }
    }
};

Ticker& add_ticker(Harness& h) {
    h.load_fixture([](Scene& s) { s.create_object("ticker").add_component<Ticker>(); });
    return *h.get("ticker").get_component<Ticker>();
}

TEST(Routines, WaitTwoSecondsAtSixtyFramesFiresOnTimeFifteenTimesInThirty) {
    Harness h;
    Ticker& t = add_ticker(h);
    h.step(1);  // start runs
    // 1800 frames are 30 s, so the fifteenth 2 s wait falls due on the very last frame.
    h.step(60 * 30);
    ASSERT_FALSE(t.fired_at.empty());
    EXPECT_NEAR(t.fired_at.front(), 2.0, 1e-6) << "first fires on the frame that reaches 2 s, not one later";
    EXPECT_EQ(t.fired_at.size(), 15u);
    for (std::size_t i = 0; i < t.fired_at.size(); ++i) EXPECT_NEAR(t.fired_at[i], 2.0 * double(i + 1), 1e-5);
}

TEST(Routines, StartingRunsAtOnceUpToTheFirstWait) {
    // Declared before the harness so that it outlives the component, which keeps a reference to
    // it.
    std::vector<int> steps;
    Harness h;
    class Stepper : public Component {
    public:
        explicit Stepper(std::vector<int>& s) : s_(s) {}
        Routine run() {
            s_.push_back(1);
            co_await next_frame();
            s_.push_back(2);
            co_await next_frame();
            s_.push_back(3);
        }
        std::vector<int>& s_;
    };
    h.load_fixture([&](Scene& s) { s.create_object("s").add_component<Stepper>(steps); });
    auto& st = *h.get("s").get_component<Stepper>();
    st.start_routine(st.run());
    // No frame has been stepped yet: start_routine itself ran the body up to its first co_await.
    EXPECT_EQ(steps, (std::vector<int>{1}));
    h.step();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    h.step();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    h.step(3);
    EXPECT_EQ(h.scene().routines().active_count(), 0u) << "a finished routine is gone";
}

TEST(Routines, StopAllAndDestroyEndThem) {
    Harness h;
    Ticker& t = add_ticker(h);
    h.step(60 * 3);
    ASSERT_EQ(t.fired_at.size(), 1u);
    t.stop_all_routines();
    // Left running, the ticker would have fired again at 4 s and 6 s.
    h.step(60 * 5);
    EXPECT_EQ(t.fired_at.size(), 1u);

    Harness h2;
    Ticker& t2 = add_ticker(h2);
    // Enough frames for start to have run, so there is a live routine for destroy to end.
    h2.step(2);
    EXPECT_EQ(h2.scene().routines().active_count(), 1u);
    t2.game_object().destroy();
    h2.step();
    EXPECT_EQ(h2.scene().routines().active_count(), 0u);
    h2.step(60 * 5);  // nothing resumes into the freed behaviour (the sanitizer build checks)
}

TEST(Routines, StopAllFromInsideTheRoutineEndsItAtItsNextWait) {
    int after = 0;
    Harness h;
    class SelfStopper : public Component {
    public:
        explicit SelfStopper(int& a) : a_(a) {}
        void start() override { start_routine(run()); }
        Routine run() {
            co_await wait(0.5);
            // Stopping does not cut off the code already running. The first increment still
            // happens and the second never does, which leaves 1.
            stop_all_routines();
            ++a_;  // runs on to the wait below
            co_await wait(0.5);
            ++a_;
        }
        int& a_;
    };
    h.load_fixture([&](Scene& s) { s.create_object("s").add_component<SelfStopper>(after); });
    h.step(120);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(h.scene().routines().active_count(), 0u);
}

TEST(Routines, HiddenObjectsRoutinesWaitUntilShown) {
    Harness h;
    Ticker& t = add_ticker(h);
    h.step(1);
    t.game_object().set_active(false);
    // The 2 s wait runs out while the object is hidden. Time keeps counting and only the resume is
    // held back, so a single frame after showing is enough, and the tick missed at 4 s is not made
    // up.
    h.step(60 * 5);
    EXPECT_TRUE(t.fired_at.empty());
    t.game_object().set_active(true);
    h.step(1);
    EXPECT_EQ(t.fired_at.size(), 1u);
}

class Door : public Component {
public:
    int opened = 0;
    int closed = 0;
    void open() { ++opened; }
    void close() { ++closed; }
};

TEST(Routines, DelayedCallsByMember) {
    Harness h;
    h.load_fixture([](Scene& s) { s.create_object("door").add_component<Door>(); });
    Door& d = *h.get("door").get_component<Door>();
    h.step();
    d.invoke(&Door::open, 1.0);
    d.invoke(&Door::close, 1.0);
    EXPECT_TRUE(d.is_invoking(&Door::open));
    d.cancel_invoke(&Door::close);
    EXPECT_FALSE(d.is_invoking(&Door::close));
    EXPECT_TRUE(d.is_invoking(&Door::open)) << "cancelling one member leaves the other";
    // 59 frames fall just short of 1 s; the next one reaches it.
    h.step(59);
    EXPECT_EQ(d.opened, 0);
    h.step(1);
    EXPECT_EQ(d.opened, 1);
    EXPECT_EQ(d.closed, 0);
    EXPECT_FALSE(d.is_invoking(&Door::open));

    // Stopping the routines keeps delayed calls, as they are not routines.
    d.invoke(&Door::open, 0.5);
    d.stop_all_routines();
    h.step(30);
    EXPECT_EQ(d.opened, 2);

    d.invoke_repeating(&Door::close, 0.0, 1.0);
    h.step(1);
    EXPECT_EQ(d.closed, 1) << "zero delay fires in the same frame";
    h.step(120);
    // One call at once and two more in the following 2 s.
    EXPECT_EQ(d.closed, 3);
}

TEST(Routines, ZeroDelayCallFromStartRunsInTheFirstFrame) {
    Harness h;
    class SelfRemover : public Component {
    public:
        void start() override { invoke(&SelfRemover::gone, 0.0); }
        void gone() { game_object().destroy(); }
    };
    h.load_fixture([](Scene& s) { s.create_object("x").add_component<SelfRemover>(); });
    // A handle can still be tested after its object is destroyed, which a plain pointer could not.
    Handle<GameObject> x = h.find("x");
    // One frame covers it all: start runs, the zero-delay call follows and the object is gone by
    // the end.
    h.step();
    EXPECT_FALSE(x);
}

TEST(Routines, AwaitingADeliveredResult) {
    Pending<int> reply;
    int got = -1;
    Harness h;
    class Asker : public Component {
    public:
        Routine ask(Pending<int> p, int& out) { out = co_await p; }
    };
    h.load_fixture([](Scene& s) { s.create_object("a").add_component<Asker>(); });
    auto& a = *h.get("a").get_component<Asker>();
    // The routine gets its own copy of reply, yet delivering to the original below reaches it, so
    // copies share one result.
    a.start_routine(a.ask(reply, got));
    h.step(10);
    EXPECT_EQ(got, -1);
    reply.deliver(42);
    h.step();
    EXPECT_EQ(got, 42);
}

TEST(Routines, ResumeInStartOrder) {
    std::vector<int> order;
    Harness h;
    class Numbered : public Component {
    public:
        Numbered(std::vector<int>& o) : o_(o) {}
        Routine run(int n, double delay) {
            co_await wait(delay);
            o_.push_back(n);
        }
        std::vector<int>& o_;
    };
    h.load_fixture([&](Scene& s) { s.create_object("n").add_component<Numbered>(order); });
    auto& n = *h.get("n").get_component<Numbered>();
    // Different delays that land on the same frame resume in the order started.
    n.start_routine(n.run(1, 0.50));
    // At 60 frames a second the delays come to 30, 29.4 and 29.7 frames, so all three are due on
    // frame 30. Ordering by due time would give 2, 3, 1 instead.
    n.start_routine(n.run(2, 0.49));
    n.start_routine(n.run(3, 0.495));
    h.step(30);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(GameTime, WholeNanosecondsDoNotDrift) {
    Harness h;
    h.load_fixture([](Scene&) {});
    h.step(180);
    // A frame is 16,666,666.67 ns. Rounded down, 180 of them would end 120 ns short of 3 s;
    // rounded up they end 60 ns past it, well inside the margin below.
    EXPECT_GE(h.engine().clock().time_ns(), to_nanos(3.0)) << "180 frames of 1/60 reach 3 s";
    EXPECT_LT(h.engine().clock().time_ns(), to_nanos(3.0) + 1000);
}

}  // namespace
}  // namespace talmesa
