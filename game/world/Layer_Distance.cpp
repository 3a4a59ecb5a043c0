#include "game/world/Layer_Distance.hpp"

#include "engine/core/game_object.hpp"

namespace talmesa {

void Layer_Distance::start() {
    camera_ = Handle<Camera>(game_object().get_component<Camera>());
    apply();
}

void Layer_Distance::update() { apply(); }

void Layer_Distance::apply() {
    // A camera added after the start is found then; one taken away is let go.
    if (!camera_) camera_ = Handle<Camera>(game_object().get_component<Camera>());
    if (Camera* c = camera_.get()) c->layer_cull_distances = distances;
}

}  // namespace talmesa
