/*
 * Shows the loading text before asking the engine for the next scene, having hidden it at start;
 * the logo is destroyed by a separate event.
 */
#include "game/world/LogotipLoad.hpp"

#include "engine/core/engine.hpp"

namespace talmesa {

void LogotipLoad::start() {
    if (text_load) text_load->set_active(false);
}

void LogotipLoad::LoadScene_event(int scene_nomber) {
    if (text_load) text_load->set_active(true);
    engine().load_scene(scene_nomber);
}

void LogotipLoad::DeleteObject_event() { game_object().destroy(); }

}  // namespace talmesa
