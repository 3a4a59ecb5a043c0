#include "content/scenes/scenes.hpp"
#include "engine/core/engine.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/world/names.hpp"

namespace talmesa {

void build_city_scene(Scene& scene) {
    scene.create_object(std::string(names::main_camera)).set_tag("MainCamera");
    scene.create_object(std::string(names::garage_controller)).add_component<Garage_controller>();
    scene.create_object("GameControl").add_component<GameControl>();
}

}  // namespace talmesa
