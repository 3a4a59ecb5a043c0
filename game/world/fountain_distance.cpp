/*
 * At the start it takes its own object as the carrier of the spray and launches one endless
 * routine, which fetches the particle system anew at each check.
 */
#include "game/world/fountain_distance.hpp"

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/particle_system.hpp"

namespace talmesa {

void fountain_distance::start() {
    particleObject = Handle<GameObject>(&game_object());
    start_routine(Check_player_distance());
}

ParticleSystem* fountain_distance::particles() const {
    const GameObject* o = particleObject.get();
    return o ? o->get_component<ParticleSystem>() : nullptr;
}

Routine fountain_distance::Check_player_distance() {
    for (;;) {
        co_await wait(kCheckSeconds);
        ParticleSystem* water = particles();
        const GameObject* camera = main_camera.get();
        // With the spray or the camera gone, this check is passed over and the routine lives on to
        // try again after the next wait.
        if (!water || !camera) continue;
        if (glm::distance(transform().position(), camera->transform().position()) < kRunDistance) {
            if (!water->is_playing()) water->play();
        } else {
            water->stop();
        }
    }
}

}  // namespace talmesa
