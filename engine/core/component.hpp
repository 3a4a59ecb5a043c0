#pragma once
// Components live on scene objects. Behaviours override the hooks they need;
// the scene calls them in the order of the frame (see Engine::step).
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace talmesa {

class Engine;
class GameObject;
class Scene;
class Transform;
class Clock;
class Random;
class Log;
class PrefStore;
class Input;

// What a collision reports to both sides.
struct Collision {
    GameObject* other = nullptr;
    std::string other_tag;
    glm::vec3 other_velocity{0.0f};       // the other body's linear velocity
    float relative_speed = 0.0f;          // speed of the impact along the contact
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Updates while the game is paused (the pause panel and its buttons);
    // everything else waits. See keep_running_while_paused.
    bool runs_while_paused = false;

    // --- hooks ---
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_trigger_enter(GameObject& /*other*/) {}
    virtual void on_trigger_stay(GameObject& /*other*/) {}
    virtual void on_trigger_exit(GameObject& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    virtual void on_application_quit() {}
    virtual void on_destroy() {}

    // --- what it belongs to ---
    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Clock& clock() const;
    Random& random() const;
    Log& log() const;
    PrefStore& prefs() const;
    Input& input() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, and its object and every parent shown.
    bool active_and_enabled() const;
    bool started() const { return started_; }
    bool destroy_pending() const { return destroy_pending_; }
    void destroy();  // removes just this component at the end of the frame

    // --- routines and delayed calls ---
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();
    // Calls `member` on this component after `seconds` of game time.
    template <class T>
    void invoke(void (T::*member)(), double seconds);
    // ... and then every `repeat` seconds until cancelled.
    template <class T>
    void invoke_repeating(void (T::*member)(), double seconds, double repeat);
    template <class T>
    void cancel_invoke(void (T::*member)());
    template <class T>
    bool is_invoking(void (T::*member)()) const;

    const Lifetime& lifetime() const { return lifetime_; }
    std::uint64_t serial() const { return serial_; }

    // The per-frame hooks this component's class overrides (see Scene's hook lists).
    enum Hook : std::uint8_t { hook_fixed_update = 1, hook_update = 2, hook_late_update = 4 };
    std::uint8_t hooks() const { return hooks_; }

private:
    friend class GameObject;
    friend class Scene;
    // Which of the per-frame hooks the final class overrides; read once, when it joins the scene.
    std::uint8_t detect_hooks();
    void start_invoke(std::function<void()> call, InvokeKey key, double seconds, double repeat);
    bool invoke_pending(const InvokeKey& key) const;
    void stop_invoke(const InvokeKey& key);

    GameObject* object_ = nullptr;
    std::uint64_t serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabled_called_ = false;  // on_enable ran and on_disable has not
    bool destroy_pending_ = false;
    bool listed_ = false;  // in the scene's hook lists: started, enabled and shown, not being destroyed
    std::uint8_t hooks_ = 0;
    Lifetime lifetime_;
};

template <class T>
void Component::invoke(void (T::*member)(), double seconds) {
    T* self = static_cast<T*>(this);
    start_invoke([self, member] { (self->*member)(); }, InvokeKey::of(member), seconds, -1.0);
}

template <class T>
void Component::invoke_repeating(void (T::*member)(), double seconds, double repeat) {
    T* self = static_cast<T*>(this);
    start_invoke([self, member] { (self->*member)(); }, InvokeKey::of(member), seconds, repeat);
}

template <class T>
void Component::cancel_invoke(void (T::*member)()) {
    stop_invoke(InvokeKey::of(member));
}

template <class T>
bool Component::is_invoking(void (T::*member)()) const {
    return invoke_pending(InvokeKey::of(member));
}

}  // namespace talmesa
