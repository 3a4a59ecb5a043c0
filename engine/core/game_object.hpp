#pragma once
// A scene object: name, tag, layer, a shown flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name, std::uint64_t serial);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return scene_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);

    // Shown flag of this object alone, and whether it and all its parents are shown.
    bool active_self() const { return active_self_; }
    bool active() const { return active_in_hierarchy_; }
    void set_active(bool shown);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Keeps the world position and rotation unless told otherwise.
    void set_parent(GameObject* parent, bool keep_world = true);
    // A direct child by name (shown or not), or null.
    GameObject* child(std::string_view name) const;
    // A descendant at any depth by name (shown or not), or null.
    GameObject* find_descendant(std::string_view name) const;

    template <class T, class... Args>
    T& add_component(Args&&... args);
    template <class T>
    T* get_component() const;
    template <class T>
    T* get_component_in_children() const;  // self first, then descendants, shown or not
    template <class T>
    T* get_component_in_parent() const;
    template <class T>
    std::vector<T*> get_components_in_children() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deferred to the end of the frame (or after `delay` seconds).
    void destroy(double delay = 0.0);
    bool destroy_pending() const { return destroy_pending_; }

    const Lifetime& lifetime() const { return lifetime_; }
    std::uint64_t serial() const { return serial_; }

    // Counted on and off: while anyone watches, the object is listed with the
    // scene each time it moves (itself or through a parent) or changes layer,
    // so a system with thousands of objects that hardly ever move (static
    // colliders) need not look at them every step. See Scene::take_moved_objects.
    void watch_moves(bool on);

    // Bumped when anything in the subtree from here down changes shape: a
    // child added or taken away, a component added or destroyed, anywhere
    // below. What caches of a subtree (the UI's tree under a canvas) compare.
    std::uint64_t tree_version() const { return tree_version_; }
    // Bumps this object's and every parent's.
    void tree_changed();

private:
    friend class Scene;
    friend class Transform;
    void note_moved();
    void attach(std::unique_ptr<Component> c);
    void refresh_active(bool parent_active);

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_pending_ = false;
    bool move_listed_ = false;
    std::uint32_t move_watchers_ = 0;
    // Watchers on this object and everything under it: a move is walked down
    // into a subtree that has any, even one whose matrices are already stale.
    std::uint32_t watched_below_ = 0;
    std::uint64_t tree_version_ = 0;
    std::uint64_t serial_;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
}

template <class T>
T* GameObject::get_component() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending()) return t;
    return nullptr;
}

template <class T>
T* GameObject::get_component_in_children() const {
    if (T* t = get_component<T>()) return t;
    for (GameObject* child : children_)
        if (T* t = child->get_component_in_children<T>()) return t;
    return nullptr;
}

template <class T>
T* GameObject::get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending()) out.push_back(t);
    for (GameObject* child : children_) {
        auto more = child->get_components_in_children<T>();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

}  // namespace talmesa
