/*
 * Runs the life of objects and components: creation queues them, the frame passes call their
 * hooks, and end_frame frees what was marked for destruction. A registered component wakes at
 * once, or when the outermost end_build closes a build; run_starts later starts it, and relist
 * then puts it in the hook lists that dispatch walks. Destroying only marks and queues, so raw
 * pointers held during a frame stay usable until end_frame. One serial counter numbers objects and
 * components alike, and the sorted lists rely on it for creation order.
 */
#include "engine/core/scene.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.hpp"

namespace talmesa {

namespace {
// Holds a handle, not a reference, because the object may be gone when the wait ends; it then does
// nothing. The destroy call has no delay, so it queues the object instead of starting another
// routine.
Routine destroy_later(Handle<GameObject> target, double seconds) {
    co_await wait(seconds);
    if (GameObject* o = target.get()) o->scene().destroy(*o);
}

// Appends parents before their children without clearing `out`: A with children B and C, where B
// has child D, gives A, B, D, C.
void collect_subtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (GameObject* child : root.children()) collect_subtree(*child, out);
}
}  // namespace

// Borrows a scratch list for one scope. The destructor only lowers the lent count, so borrows must
// end in reverse order, which nested scopes ensure.
class Scene::ObjectList {
public:
    explicit ObjectList(Scene& s) : scene_(s) {
        // A new list is made only when the existing ones are all lent out. Each vector sits behind
        // its own pointer, so growing the outer vector does not move a list that an outer scope is
        // using.
        if (s.object_lists_lent_ == s.object_lists_.size())
            s.object_lists_.push_back(std::make_unique<std::vector<GameObject*>>());
        list_ = s.object_lists_[s.object_lists_lent_++].get();
        list_->clear();
    }
    ~ObjectList() {
        list_->clear();
        --scene_.object_lists_lent_;
    }
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    std::vector<GameObject*>& operator*() { return *list_; }

private:
    Scene& scene_;
    std::vector<GameObject*>* list_;
};

Scene::Scene(Engine& engine, int number) : engine_(engine), number_(number), routines_(engine.clock()) {}

Scene::~Scene() {
    // Set before any callback, since relist does nothing from here on and so never searches the
    // hook lists emptied below.
    tearing_down_ = true;
    for (auto& list : hook_lists_) list.clear();
    routines_.stop_all();
    // Objects go before the systems they are registered with.
    for (Component* c : components_) {
        // A component that never woke gets neither on_disable nor on_destroy.
        if (!c->awoken_) continue;
        if (c->enabled_called_) {
            c->enabled_called_ = false;
            c->on_disable();
        }
        c->on_destroy();
    }
    // The callbacks above may have started new routines, so they are stopped a second time before
    // the objects go.
    routines_.stop_all();
    for (auto& o : objects_)
        for (auto& [type, sys] : systems_) sys->object_destroyed(*o);
    components_.clear();
    pending_start_.clear();
    pending_awake_.clear();
    moved_objects_.clear();
    // Children before parents, so no child outlives the parent it points at.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) it->reset();
    objects_.clear();
    systems_.clear();
}

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name), next_serial_++);
    GameObject& ref = *owned;
    objects_.push_back(std::move(owned));
    // The newest object has the highest serial, so appending keeps the tag's list sorted.
    tags_[ref.tag()].push_back(&ref);
    if (parent) ref.set_parent(parent, false);
    return ref;
}

GameObject& Scene::instantiate(const Template& recipe, glm::vec3 position, glm::quat rotation, GameObject* parent) {
    begin_build();
    GameObject& root = create_object(recipe.name, parent);
    if (recipe.build) recipe.build(root);
    // The pose is set after parenting and building, so it is in world space and replaces what the
    // recipe gave the root. Under an unrotated, unscaled parent at (10,0,0), position (12,0,0)
    // becomes local (2,0,0). It also comes before end_build, so awake sees the final place.
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
    end_build();
    return root;
}

void Scene::end_build() {
    assert(build_depth_ > 0);
    // Builds nest: a recipe that instantiates another takes the depth from 1 to 2 and back to 1,
    // and waking waits for the outer call to reach 0.
    if (--build_depth_ > 0) return;
    // Awake may build more objects; those wake in the same pass, in order.
    for (std::size_t i = 0; i < pending_awake_.size(); ++i) {
        Component* c = pending_awake_[i];
        if (!c->destroy_pending_) awake_component(*c);
    }
    pending_awake_.clear();
}

void Scene::register_component(Component& c) {
    c.serial_ = next_serial_++;
    c.hooks_ = c.detect_hooks();
    c.object_->tree_changed();
    components_.push_back(&c);
    // Queued for start whether or not a build is open; run_starts leaves it waiting until it is
    // awake and active.
    pending_start_.push_back(&c);
    if (build_depth_ > 0)
        pending_awake_.push_back(&c);
    else
        awake_component(c);
}

void Scene::awake_component(Component& c) {
    // Set before awake runs, so a change of enabled state made inside awake already reaches
    // on_enable or on_disable.
    c.awoken_ = true;
    c.awake();
    enable_if_needed(c);
}

// Compares what the component should be with what it was last told, so repeated calls do not
// repeat a callback. The flag changes before the callback: if on_enable disables its own
// component, the nested call sees it as enabled and runs on_disable.
void Scene::enable_if_needed(Component& c) {
    if (!c.awoken_ || c.destroy_pending_) return;
    const bool should = c.active_and_enabled();
    if (should && !c.enabled_called_) {
        c.enabled_called_ = true;
        c.on_enable();
    } else if (!should && c.enabled_called_) {
        c.enabled_called_ = false;
        c.on_disable();
    }
    // Reads the flags afresh, so it stays right when the callback above changed them.
    relist(c);
}

namespace {
// The order is the hook index used by hook_lists_, hook_next_ and the numbers passed to dispatch.
constexpr std::uint8_t kHookBits[] = {Component::hook_fixed_update, Component::hook_update, Component::hook_late_update};
}  // namespace

void Scene::relist(Component& c) {
    if (tearing_down_) return;
    const bool live = c.started_ && c.enabled_called_ && !c.destroy_pending_;
    // Makes repeated calls harmless and guarantees that a removal below finds its entry.
    if (live == c.listed_) return;
    c.listed_ = live;
    for (int h = 0; h < kHookCount; ++h) {
        if (!(c.hooks_ & kHookBits[h])) continue;
        auto& list = hook_lists_[h];
        // Lists are sorted by serial, so one search gives both the place to insert and the entry
        // to erase.
        const auto pos = std::lower_bound(list.begin(), list.end(), c.serial_,
                                          [](const Component* a, std::uint64_t serial) { return a->serial_ < serial; });
        // Taken before the list changes, which invalidates `pos`. While the component at index 2
        // runs, next is 3: removing index 1 makes next 2, still the same component. Inserting at 1
        // makes it 4, so the newcomer waits for the next pass; inserting at 3 leaves it, so the
        // newcomer is called next.
        const auto index = static_cast<std::size_t>(pos - list.begin());
        if (live) {
            list.insert(pos, &c);
        } else {
            assert(pos != list.end() && *pos == &c);
            list.erase(pos);
        }
        // A pass in progress goes on with the same next component.
        if (index < hook_next_[h]) live ? ++hook_next_[h] : --hook_next_[h];
    }
}

std::size_t Scene::listed_count(Component::Hook hook) const {
    for (int h = 0; h < kHookCount; ++h)
        if (kHookBits[h] == hook) return hook_lists_[h].size();
    return 0;
}

void Scene::dispatch(int hook, void (Component::*call)(), bool paused) {
    auto& list = hook_lists_[hook];
    std::size_t& next = hook_next_[hook];
    // Resets the index however the pass ends, even by an exception, so relist makes no adjustment
    // between passes.
    struct Done {
        std::size_t& next;
        ~Done() { next = 0; }
    } done{next};
    // Who joins the list during the pass behind the one running is called in
    // this pass; who leaves it before being reached is not.
    next = 0;
    // The size is read again each round because callbacks change the list. The index moves on
    // before the call, as relist's adjustment expects.
    while (next < list.size()) {
        Component* c = list[next++];
        if (!paused || c->runs_while_paused) (c->*call)();
    }
}

void Scene::activation_changed(GameObject& object) {
    // The subtree is copied first, because callbacks may reparent or create objects during the
    // walk. A nested activation change borrows a list of its own.
    ObjectList list(*this);
    std::vector<GameObject*>& subtree = *list;
    collect_subtree(object, subtree);
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) enable_if_needed(*o->components_[i]);
}

void Scene::component_enabled_changed(Component& c) { enable_if_needed(c); }

// The object must already carry its new tag, since only the old one is passed in. Retagging serial
// 5 into a list holding 3 and 9 puts it between them.
void Scene::tag_changed(GameObject& object, const std::string& old_tag) {
    if (auto it = tags_.find(old_tag); it != tags_.end()) std::erase(it->second, &object);
    auto& list = tags_[object.tag()];
    // Keep creation order so find_with_tag returns what a scan would.
    auto pos = std::lower_bound(list.begin(), list.end(), &object,
                                [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    list.insert(pos, &object);
}

void Scene::destroy(GameObject& object, double delay) {
    if (delay > 0.0) {
        // Until the delay ends the object is not marked and can still be found. The routine has no
        // owner, so no component's destruction stops it.
        routines_.start(destroy_later(Handle<GameObject>(&object), delay), nullptr);
        return;
    }
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    pending_destroy_.push_back(&object);
}

void Scene::destroy(Component& component) {
    if (component.destroy_pending_) return;
    component.destroy_pending_ = true;
    component.object_->tree_changed();
    // Leaves the hook lists at once, so a pass in progress no longer reaches it; on_disable and
    // on_destroy wait for end_frame.
    relist(component);
    pending_component_destroy_.push_back(&component);
}

GameObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->active() && !o->destroy_pending_ && o->name() == name) return o.get();
    return nullptr;
}

GameObject* Scene::find_with_tag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->active() && !o->destroy_pending_) return o;
    return nullptr;
}

// Null means the tag was never indexed; once used, a tag keeps its list even when that is empty.
const std::vector<GameObject*>* Scene::tag_index(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    return it == tags_.end() ? nullptr : &it->second;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return out;
    for (GameObject* o : it->second)
        if (o->active() && !o->destroy_pending_) out.push_back(o);
    return out;
}

// Starts what is ready and keeps the rest in order: with A hidden and B shown, B starts and A
// alone is left for the next call.
void Scene::run_starts() {
    if (pending_start_.empty()) return;
    start_waiting_.clear();
    // Components created by a start are started in the same pass.
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
        Component* c = pending_start_[i];
        if (c->destroy_pending_ || c->started_) continue;
        if (!c->awoken_ || !c->active_and_enabled()) {
            start_waiting_.push_back(c);
            continue;
        }
        // Marked and listed before start runs, so a start that disables its own component takes it
        // off the lists again.
        c->started_ = true;
        relist(*c);
        c->start();
    }
    // The two swap, so neither gives its storage back.
    pending_start_.swap(start_waiting_);
    start_waiting_.clear();
}

void Scene::take_moved_objects(std::vector<GameObject*>& out) {
    for (GameObject* o : moved_objects_) {
        o->move_listed_ = false;
        (void)o->transform().world_matrix();
        out.push_back(o);
    }
    moved_objects_.clear();
}

void Scene::run_begin_systems() {
    // Indexed because a callback may create a system, which can move the vector's storage; the new
    // one then runs in this pass too.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->begin_frame();
}

void Scene::run_fixed_updates() {
    dispatch(0, &Component::fixed_update);
}

void Scene::run_fixed_systems(double dt) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->fixed_step(dt);
}

void Scene::run_updates(bool paused) {
    dispatch(1, &Component::update, paused);
}

void Scene::run_routines() {
    // Owners travel as untyped pointers, so a non-null one must have been converted from
    // Component*, not from a derived class. The test looks at the object's activity, not the
    // component's enabled flag.
    routines_.resume_due([](const void* owner) { return !static_cast<const Component*>(owner)->game_object().active(); });
}

void Scene::run_late_updates(bool paused) {
    dispatch(2, &Component::late_update, paused);
    // Systems get late_frame even while paused.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->late_frame();
}

void Scene::destroy_component_now(Component& c) {
    // A component can come up twice, from its own queue entry and from its object's subtree; the
    // second time does nothing.
    if (!c.lifetime_.alive()) return;
    if (c.awoken_) {
        if (c.enabled_called_) {
            c.enabled_called_ = false;
            c.on_disable();
        }
        c.on_destroy();
    }
    // Comes after the callbacks, so routines they start for this component end as well.
    routines_.stop_owned_by(&c);
    c.destroy_pending_ = true;
    relist(c);
    // Ends the lifetime but frees nothing; end_frame still reads the dead component while clearing
    // the lists.
    c.lifetime_.end();
    components_removed_ = true;
    c.object_->tree_changed();
}

void Scene::end_frame() {
    // on_destroy may destroy more; keep going until nothing is left.
    while (!pending_destroy_.empty() || !pending_component_destroy_.empty()) {
        // This pass's lists; what their callbacks destroy waits for the next pass.
        std::vector<Component*>& comps = ending_components_;
        std::vector<GameObject*>& objs = ending_objects_;
        comps.clear();
        objs.clear();
        comps.swap(pending_component_destroy_);
        objs.swap(pending_destroy_);

        for (Component* c : comps) destroy_component_now(*c);

        ObjectList doomed_list(*this);
        std::vector<GameObject*>& doomed = *doomed_list;
        for (GameObject* o : objs) {
            // If a parent and its child are both queued, the parent's walk may already have ended
            // the child. In the other order, the check inside the walk skips it.
            if (!o->lifetime_.alive()) continue;
            ObjectList subtree_list(*this);
            std::vector<GameObject*>& subtree = *subtree_list;
            collect_subtree(*o, subtree);
            for (GameObject* d : subtree) {
                if (!d->lifetime_.alive()) continue;
                d->destroy_pending_ = true;
                // The size is read each round, so a component added by a dying one's callback is
                // destroyed too.
                for (std::size_t i = 0; i < d->components_.size(); ++i) destroy_component_now(*d->components_[i]);
                d->lifetime_.end();
                doomed.push_back(d);
            }
        }

        // Drop the dead from every list while their memory is still there.
        if (components_removed_) {
            auto dead = [](const Component* c) { return !c->lifetime_.alive(); };
            std::erase_if(components_, dead);
            std::erase_if(pending_start_, dead);
            std::erase_if(pending_awake_, dead);
            components_removed_ = false;
        }
        for (Component* c : comps) {
            if (!c->object_->lifetime_.alive()) continue;  // goes with its object below
            auto& list = c->object_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // Anything queued for the next pass that dies now must not be touched again.
        auto dead_object = [](const GameObject* o) { return !o->lifetime_.alive(); };
        std::erase_if(pending_component_destroy_, [](const Component* c) { return !c->lifetime_.alive(); });
        std::erase_if(pending_destroy_, dead_object);
        if (doomed.empty()) continue;
        std::erase_if(moved_objects_, dead_object);
        for (GameObject* d : doomed) {
            // Systems hear of the object while its memory and tag are still there.
            for (auto& [type, sys] : systems_) sys->object_destroyed(*d);
            if (auto it = tags_.find(d->tag()); it != tags_.end()) std::erase(it->second, d);
        }
        for (GameObject* d : doomed) {
            // Only the top of a destroyed subtree has a living parent to be removed from.
            if (d->parent_ && d->parent_->lifetime_.alive()) {
                std::erase(d->parent_->children_, d);
                d->parent_->tree_changed();
            }
            d->parent_ = nullptr;
            d->children_.clear();
        }
        // Frees the objects, so it must stay after the steps above that read them.
        std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return dead_object(o.get()); });
    }
}

void Scene::application_quit() {
    // The count is fixed first, so components created by these callbacks are not called.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->destroy_pending_ && c->active_and_enabled()) c->on_application_quit();
    }
}

}  // namespace talmesa
