/*
 * Polls every 1.5 seconds and destroys myRoot once it is beyond clearDistance and its body was not
 * seen.
 */
#include "game/world/DestroyFarObject.hpp"

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

void DestroyFarObject::start() {
    if (!traffic) traffic = Handle<TrafficManager>(scene().find_component<TrafficManager>());
    start_routine(check_dist());
}

Routine DestroyFarObject::check_dist() {
    for (;;) {
        co_await wait(1.5);
        // Both handles are resolved again after each wait, as either object may have gone
        // meanwhile. A root already being destroyed is skipped, so the counts are not lowered
        // twice for it.
        TrafficManager* manager = traffic.get();
        GameObject* root = myRoot.get();
        // Without a manager there is no player position to measure from.
        if (!manager || !root || root->destroy_pending()) continue;
        const float distance = glm::distance(transform().position(), manager->player_position());
        const MeshRenderer* body = myBody.get();
        // With no body to test, the object counts as unseen and distance alone decides.
        const bool visible = body && body->was_visible();
        if (distance > clearDistance && !visible) {
            root->destroy();
            if (human) manager->lower_live_pedestrians();
            if (vehicle) manager->lower_live_cars();
        }
    }
}

}  // namespace talmesa
