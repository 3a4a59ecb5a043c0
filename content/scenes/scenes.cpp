/*
 * Ties each scene number to its builder function, so the engine can build scenes by number.
 */
#include "content/scenes/scenes.hpp"

#include "engine/core/engine.hpp"

namespace talmesa {

void register_scenes(Engine& engine) {
    engine.register_scene(scene_numbers::logo, build_logo_scene);
    engine.register_scene(scene_numbers::menu, build_menu_scene);
    engine.register_scene(scene_numbers::city, build_city_scene);
}

}  // namespace talmesa
