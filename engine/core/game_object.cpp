/*
 * Keeps the tree of scene objects and the values cached along it: whether an object is shown, how
 * many move watchers sit at or below it, and a version of its subtree. Shown state is pushed down
 * to the children, while watcher counts and versions are pushed up through parent_. The scene is
 * told of a change once the object's own fields hold the new state.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/scene.hpp"

namespace talmesa {

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t serial)
    : scene_(scene), name_(std::move(name)), serial_(serial) {}

GameObject::~GameObject() { lifetime_.end(); }

void GameObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    scene_.tag_changed(*this, old);
}

void GameObject::set_layer(int layer) {
    assert(layer >= 0 && layer < 32);
    if (layer == layer_) return;
    layer_ = layer;
    // Watchers learn of a layer change the same way as of a move.
    if (move_watchers_) note_moved();
}

void GameObject::tree_changed() {
    for (GameObject* o = this; o; o = o->parent_) ++o->tree_version_;
}

void GameObject::watch_moves(bool on) {
    if (on) {
        ++move_watchers_;
        for (GameObject* o = this; o; o = o->parent_) ++o->watched_below_;
        // Clean now, so the next change is seen.
        (void)transform_.world_matrix();
    } else {
        assert(move_watchers_ > 0);
        --move_watchers_;
        for (GameObject* o = this; o; o = o->parent_)
            if (o->watched_below_ > 0) --o->watched_below_;
    }
}

void GameObject::note_moved() {
    if (move_listed_) return;
    move_listed_ = true;
    scene_.watched_object_moved(*this);
}

void GameObject::set_active(bool shown) {
    if (active_self_ == shown) return;
    active_self_ = shown;
    refresh_active(parent_ ? parent_->active() : true);
    scene_.activation_changed(*this);
}

void GameObject::refresh_active(bool parent_active) {
    // active_self_ is left alone, so a child hidden on its own stays hidden when its parent is
    // shown again.
    active_in_hierarchy_ = parent_active && active_self_;
    for (GameObject* child : children_) child->refresh_active(active_in_hierarchy_);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
    if (parent == parent_) return;
    // The parent must not be a descendant either: the walks up parent_ would then go round for
    // ever.
    assert(parent != this);
    const glm::vec3 world_pos = transform_.position();
    const glm::quat world_rot = transform_.rotation();
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_->tree_changed();
        // Moving a subtree with 2 watchers takes 2 off each old ancestor here and adds 2 to each
        // new one below.
        for (GameObject* o = parent_; o; o = o->parent_) o->watched_below_ -= std::min(o->watched_below_, watched_below_);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        for (GameObject* o = parent_; o; o = o->parent_) o->watched_below_ += watched_below_;
    }
    tree_changed();
    if (keep_world) {
        transform_.set_position(world_pos);
        transform_.set_rotation(world_rot);
    } else {
        transform_.mark_dirty();
    }
    const bool was_active = active_in_hierarchy_;
    refresh_active(parent_ ? parent_->active() : true);
    if (was_active != active_in_hierarchy_) scene_.activation_changed(*this);
}

GameObject* GameObject::child(std::string_view name) const {
    for (GameObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

GameObject* GameObject::find_descendant(std::string_view name) const {
    // Depth first: with children A and X, where A has its own X, A's X is found before the direct
    // child.
    for (GameObject* c : children_) {
        if (c->name_ == name) return c;
        if (GameObject* deeper = c->find_descendant(name)) return deeper;
    }
    return nullptr;
}

void GameObject::destroy(double delay) { scene_.destroy(*this, delay); }

void GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    // Taken before the move, which leaves c null; components_ owns the component by the time the
    // scene is told.
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_.register_component(ref);
}

}  // namespace talmesa
