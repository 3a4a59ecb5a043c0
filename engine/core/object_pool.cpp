/*
 * Reuses template copies through one list that notes, per copy, its recipe, a weak handle and
 * whether it is out. Taking and giving back flip that flag on the same entry, while reserving adds
 * entries that start out free.
 */
#include "engine/core/object_pool.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

GameObject& ObjectPool::take(const Template& recipe, glm::vec3 position, glm::quat rotation, GameObject* parent) {
    // Drops entries whose object is gone, so the loop below can use the pointer without a null
    // check.
    std::erase_if(copies_, [](const Copy& c) { return !c.object; });
    for (Copy& c : copies_) {
        GameObject* o = c.object.get();
        // Recipes match by address, so an equal template stored elsewhere finds nothing here.
        if (c.out || c.recipe != &recipe || o->destroy_pending()) continue;
        c.out = true;
        o->set_parent(parent, false);
        o->transform().set_position(position);
        o->transform().set_rotation(rotation);
        o->set_active(true);
        return *o;
    }
    GameObject& made = scene_.instantiate(recipe, position, rotation, parent);
    copies_.push_back({&recipe, Handle<GameObject>(&made), true});
    return made;
}

void ObjectPool::give_back(GameObject& object) {
    for (Copy& c : copies_)
        if (c.object.get() == &object) {
            c.out = false;
            object.set_active(false);
            return;
        }
    object.destroy();
}

void ObjectPool::reserve(const Template& recipe, int count, GameObject& holder) {
    int kept = 0;
    for (const Copy& c : copies_)
        if (c.recipe == &recipe && !c.out && c.object) ++kept;
    copies_.reserve(copies_.size() + static_cast<std::size_t>(std::max(0, count - kept)));
    // With count 5 and 2 already free, three are made; with 5 or more free, none.
    for (; kept < count; ++kept) {
        GameObject& made = scene_.instantiate(recipe, holder.transform().position(), holder.transform().rotation(), &holder);
        made.set_active(false);
        copies_.push_back({&recipe, Handle<GameObject>(&made), false});
    }
}

std::size_t ObjectPool::kept_count() const {
    std::size_t n = 0;
    for (const Copy& c : copies_)
        if (!c.out && c.object) ++n;
    return n;
}

}  // namespace talmesa
