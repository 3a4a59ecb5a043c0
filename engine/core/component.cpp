#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
const Clock& Component::clock() const { return engine().clock(); }
Random& Component::random() const { return engine().random(); }
Log& Component::log() const { return engine().log(); }
PrefStore& Component::prefs() const { return engine().prefs(); }
Input& Component::input() const { return engine().input(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    scene().component_enabled_changed(*this);
}

bool Component::active_and_enabled() const { return enabled_ && object_->active(); }

void Component::destroy() { scene().destroy(*this); }

// GCC can read the function a virtual call on an object would reach (its
// "bound member function" extension). A hook whose final overrider is still
// the base class's empty body is never called: the scene leaves the
// component out of that hook's list. Elsewhere every component is listed for
// every hook, which is correct, only slower.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
namespace {
using HookFn = void (*)(Component*);
HookFn overrider(Component& c, void (Component::*hook)()) { return (HookFn)(c.*hook); }
}  // namespace

std::uint8_t Component::detect_hooks() {
    static Component plain;
    static const HookFn base_fixed = overrider(plain, &Component::fixed_update);
    static const HookFn base_update = overrider(plain, &Component::update);
    static const HookFn base_late = overrider(plain, &Component::late_update);
    std::uint8_t h = 0;
    if (overrider(*this, &Component::fixed_update) != base_fixed) h |= hook_fixed_update;
    if (overrider(*this, &Component::update) != base_update) h |= hook_update;
    if (overrider(*this, &Component::late_update) != base_late) h |= hook_late_update;
    return h;
}
#pragma GCC diagnostic pop
#else
std::uint8_t Component::detect_hooks() { return hook_fixed_update | hook_update | hook_late_update; }
#endif

RoutineId Component::start_routine(Routine routine) { return scene().routines().start(std::move(routine), this); }

void Component::stop_routine(RoutineId id) { scene().routines().stop(id); }

// Like stopping every coroutine: delayed calls keep their appointments.
void Component::stop_all_routines() { scene().routines().stop_owned_by(this, false); }

namespace {
Routine delayed_call(std::function<void()> call, double seconds, double repeat) {
    co_await wait(seconds);
    call();
    while (repeat >= 0.0) {
        co_await wait(repeat);
        call();
    }
}
}  // namespace

void Component::start_invoke(std::function<void()> call, InvokeKey key, double seconds, double repeat) {
    scene().routines().start(delayed_call(std::move(call), seconds, repeat), this, key);
}

bool Component::invoke_pending(const InvokeKey& key) const { return scene().routines().has_invoke(this, key); }

void Component::stop_invoke(const InvokeKey& key) { scene().routines().stop_invokes(this, key); }

}  // namespace talmesa
