#include "content/scenes/scenes.hpp"
#include "engine/core/engine.hpp"

namespace talmesa {

void build_menu_scene(Scene& scene) {
    scene.create_object("Main Camera").set_tag("MainCamera");
    scene.create_object("Start_game");
}

}  // namespace talmesa
