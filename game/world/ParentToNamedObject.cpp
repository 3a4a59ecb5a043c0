#include "game/world/ParentToNamedObject.hpp"

#include "engine/core/scene.hpp"

namespace talmesa {

void ParentToNamedObject::start() {
    // A name that finds nothing leaves the object where it is.
    if (GameObject* parent = scene().find(Parent_name); parent && parent != &game_object())
        game_object().set_parent(parent);
}

}  // namespace talmesa
