#pragma once
// Timed routines as C++20 coroutines. A behaviour's member function returns
// `Routine` and waits with `co_await wait(seconds)` or `co_await next_frame()`.
// The scene's scheduler resumes due routines once per frame, in the order they
// were started, and ends them with their behaviour.
#include <array>
#include <coroutine>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/clock.hpp"

namespace talmesa {

class RoutineScheduler;

// What a suspended routine waits for. Kept in the scheduler's slot so the
// per-frame scan touches one small array.
enum class WaitKind : std::uint8_t { none, until_time, next_frame, predicate };

// A key naming a delayed call by the member it calls, so it can be cancelled.
struct InvokeKey {
    std::array<unsigned char, 16> bytes{};
    bool set = false;
    bool operator==(const InvokeKey&) const = default;

    template <class M>
    static InvokeKey of(M member) {
        static_assert(sizeof(M) <= 16, "member pointer too large for an invoke key");
        InvokeKey key;
        std::memcpy(key.bytes.data(), &member, sizeof(M));
        key.set = true;
        return key;
    }
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::size_t slot = 0;
        std::function<bool()> predicate;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is simply dropped.
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies a started routine, to stop just that one.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait. `owner` is what the routine
    // belongs to (its behaviour) and `paused` says whether the owner is hidden.
    RoutineId start(Routine routine, const void* owner, InvokeKey key = {});

    // Resumes every due routine once, in start order. `is_paused(owner)` lets
    // the scene hold back routines of hidden objects.
    void resume_due(const std::function<bool(const void*)>& is_paused);

    void stop(RoutineId id);
    // Everything the owner started: routines and, unless told otherwise, delayed calls.
    void stop_owned_by(const void* owner, bool include_invokes = true);
    void stop_invokes(const void* owner, const InvokeKey& key);
    bool has_invoke(const void* owner, const InvokeKey& key) const;
    void stop_all();

    std::size_t active_count() const;

    // Used by the awaitables.
    void suspend_until(std::size_t slot, Nanos wake);
    void suspend_next_frame(std::size_t slot);
    void suspend_predicate(std::size_t slot);
    const Clock& clock() const { return clock_; }

private:
    struct Slot {
        Nanos wake = 0;
        std::int64_t frame = 0;
        Routine::Handle handle;
        const void* owner = nullptr;
        std::uint64_t id = 0;
        InvokeKey key;
        WaitKind wait = WaitKind::none;
        bool dead = false;
        bool running = false;
    };

    void resume(std::size_t index);
    void kill(Slot& slot);
    void compact();

    const Clock& clock_;
    std::vector<Slot> slots_;
    std::uint64_t next_id_ = 1;
    std::size_t dead_count_ = 0;
    int resuming_depth_ = 0;
};

// --- awaitables ------------------------------------------------------------

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.scheduler->suspend_until(p.slot, p.scheduler->clock().time_ns() + to_nanos(seconds));
    }
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.scheduler->suspend_next_frame(p.slot);
    }
    void await_resume() const noexcept {}
};

// Waits until `done()` is true, checked once per frame in the routine phase.
struct WaitUntil {
    std::function<bool()> done;
    bool await_ready() const { return done(); }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.predicate = std::move(done);
        p.scheduler->suspend_predicate(p.slot);
    }
    void await_resume() const noexcept {}
};

// A value that arrives later on the main thread (a web reply, a dialog's
// answer). A routine awaits it with `co_await result`.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}
    void deliver(T value) {
        state_->value = std::move(value);
        state_->ready = true;
    }
    bool ready() const { return state_->ready; }
    const T& value() const { return state_->value; }

    bool await_ready() const noexcept { return state_->ready; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.predicate = [s = state_] { return s->ready; };
        p.scheduler->suspend_predicate(p.slot);
    }
    T await_resume() const { return state_->value; }

private:
    struct State {
        bool ready = false;
        T value{};
    };
    std::shared_ptr<State> state_;
};

inline WaitSeconds wait(double seconds) { return WaitSeconds{seconds}; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> done) { return WaitUntil{std::move(done)}; }

}  // namespace talmesa
