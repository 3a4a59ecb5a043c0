#pragma once
// A loaded scene: its objects in creation order, the tag index, the routine
// scheduler and the per-scene systems (physics world, renderer lists, ...).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"

namespace talmesa {

class Engine;

// A recipe that builds an object tree under `root`. Copying it into the scene
// runs the new objects' `awake` once the whole tree exists.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

// Something the scene owns beside its objects and drives at fixed points of
// the frame: the physics world is one.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After the starts, before the fixed steps: where UI turns pointers into clicks.
    virtual void begin_frame() {}
    // After the behaviours' fixed_update, once per fixed step.
    virtual void fixed_step(double /*dt*/) {}
    // After late_update, before destroys.
    virtual void late_frame() {}
    // An object is about to be freed (its components already had on_destroy).
    virtual void object_destroyed(GameObject& /*object*/) {}
};

class Scene {
public:
    Scene(Engine& engine, int number);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    int number() const { return number_; }
    // The scene is being freed: its objects' on_disable must not show others again.
    bool tearing_down() const { return tearing_down_; }

    // --- objects ---
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& recipe, glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0),
                            GameObject* parent = nullptr);
    void destroy(GameObject& object, double delay = 0.0);
    void destroy(Component& component);

    // Shown objects only, first in creation order.
    GameObject* find(std::string_view name) const;
    // Indexed: shown objects carrying the tag, in creation order.
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    // The same objects handed to `f` one by one, with no list made: for
    // behaviours that look every few seconds, all their lives.
    template <class F>
    void for_each_with_tag(std::string_view tag, F&& f) const;
    template <class T>
    T* find_component() const;  // first component of type T on a shown object
    template <class T>
    std::vector<T*> find_components(bool include_hidden = false) const;

    std::size_t object_count() const { return objects_.size(); }
    // How many components the frame calls for a hook (Component::hook_update, ...).
    std::size_t listed_count(Component::Hook hook) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // --- systems ---
    template <class T>
    T& system();  // created on first use
    template <class T>
    T* find_system() const;

    // Objects watched for moves (GameObject::watch_moves) that moved or changed
    // layer since the last call, each once, appended to `out`. Each is made
    // clean on the way (its world matrix worked out), so its next change lists
    // it again. One consumer: the physics world.
    void take_moved_objects(std::vector<GameObject*>& out);

    // --- routines ---
    RoutineScheduler& routines() { return routines_; }

    // --- building ---
    // Awake of objects created between begin and end waits for the end, so a
    // recipe's objects can find each other.
    void begin_build() { ++build_depth_; }
    void end_build();

    // --- the frame (called by the engine) ---
    void run_starts();
    void run_begin_systems();
    void run_fixed_updates();
    void run_fixed_systems(double dt);
    // Paused: only the components that run while paused.
    void run_updates(bool paused = false);
    void run_routines();
    void run_late_updates(bool paused = false);
    void end_frame();
    void application_quit();

    // Called by objects and components.
    void register_component(Component& c);
    void tag_changed(GameObject& object, const std::string& old_tag);
    void activation_changed(GameObject& object);
    void component_enabled_changed(Component& c);
    void watched_object_moved(GameObject& object) { moved_objects_.push_back(&object); }

private:
    // The tag's index (shown or not, destroyed or not), or null.
    const std::vector<GameObject*>* tag_index(std::string_view tag) const;
    void awake_component(Component& c);
    void destroy_now(GameObject& object);
    void destroy_component_now(Component& c);
    void enable_if_needed(Component& c);
    // Puts the component in (or takes it out of) the lists of the hooks it
    // overrides, to match whether it is live now.
    void relist(Component& c);
    void dispatch(int hook, void (Component::*call)(), bool paused = false);
    // Lists of objects lent out and given back, nesting as callbacks nest, so
    // walking a subtree allocates only the first few times.
    class ObjectList;
    std::vector<std::unique_ptr<std::vector<GameObject*>>> object_lists_;
    std::size_t object_lists_lent_ = 0;

    Engine& engine_;
    int number_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;     // creation order
    // Per hook (fixed_update, update, late_update): the live components whose
    // class overrides it, in creation order. The frame walks only these.
    static constexpr int kHookCount = 3;
    std::vector<Component*> hook_lists_[kHookCount];
    // While a hook's pass runs: the index of the next one to call, kept right
    // as components join or leave the list mid-pass.
    std::size_t hook_next_[kHookCount] = {};
    std::vector<Component*> start_waiting_;  // reused by run_starts
    std::vector<Component*> pending_awake_;  // while building
    std::vector<Component*> pending_start_;  // not yet started, creation order
    std::vector<GameObject*> pending_destroy_;
    std::vector<Component*> pending_component_destroy_;
    std::vector<GameObject*> moved_objects_;  // watched ones, see take_moved_objects
    std::vector<Component*> ending_components_;  // end_frame's, kept for their storage
    std::vector<GameObject*> ending_objects_;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
    RoutineScheduler routines_;
    std::uint64_t next_serial_ = 1;
    int build_depth_ = 0;
    bool components_removed_ = false;
    bool tearing_down_ = false;
};

template <class F>
void Scene::for_each_with_tag(std::string_view tag, F&& f) const {
    const std::vector<GameObject*>* list = tag_index(tag);
    if (!list) return;
    for (GameObject* o : *list)
        if (o->active() && !o->destroy_pending()) f(*o);
}

template <class T>
T* Scene::find_component() const {
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->destroy_pending() && c->game_object().active()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::find_components(bool include_hidden) const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->destroy_pending() && (include_hidden || c->game_object().active()))
            out.push_back(t);
    return out;
}

template <class T>
T& Scene::system() {
    if (T* found = find_system<T>()) return *found;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    systems_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    return ref;
}

template <class T>
T* Scene::find_system() const {
    for (const auto& [type, sys] : systems_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
}

}  // namespace talmesa
