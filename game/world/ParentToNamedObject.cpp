#include "game/world/ParentToNamedObject.hpp"

#include "engine/core/scene.hpp"

namespace talmesa {

void ParentToNamedObject::start() {
    // A name that finds nothing leaves the object where it is; so does one
    // that finds the object itself or something hanging under it, which would
    // make the tree a loop.
    GameObject* parent = scene().find(Parent_name);
    for (const GameObject* up = parent; up; up = up->parent())
        if (up == &game_object()) return;
    if (parent) game_object().set_parent(parent);
}

}  // namespace talmesa
