#include "game/world/Int_teleport_point.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_settings.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/names.hpp"
#include "game/world/Game_controller.hpp"
#include "kits/character/walking_camera.hpp"

namespace talmesa {

void Int_teleport_point::start() {
    if (game_controller_object)
        if (auto* world = game_controller_object->get_component<Game_controller>()) main_player = world->main_game_player;
    if (auto* cam = scene().find_component<WalkingCamera>()) camera_ = cam;
    if (!int_lights) return;
    const bool inside = main_player && glm::distance(main_player->transform().position(),
                                                     int_lights->transform().position()) < kLightsOnDistance;
    int_lights->set_active(inside);
    // A game restored inside looks as it did when the player walked in.
    if (inside && teleport_to_city) interior_light();
}

void Int_teleport_point::on_trigger_enter(GameObject& other) {
    if (!other.compare_tag(names::tag_player) || GameControl::driving) return;
    // Only the player walks through: the chosen character is the one tagged.
    Teleport();
}

void Int_teleport_point::interior_light() {
    RenderSettings& light = scene().system<RenderSettings>();
    light.set_flat_ambient(interior_ambient);
    light.sun_color = glm::vec3(0.0f);  // no sun under a roof
}

void Int_teleport_point::city_light() {
    RenderSettings& light = scene().system<RenderSettings>();
    light.ambient_color = city_ambient_sky;
    light.ambient_ground_color = city_ambient_ground;
    light.sun_color = city_sun;
}

void Int_teleport_point::Teleport() {
    if (main_player && teleport_point) {
        main_player->transform().set_position(teleport_point->transform().position());
        // The view goes with the player, not flying across the city behind
        // them, and looks the way it did: walking out backwards (toward the
        // camera), the key held goes on taking the player away from the door,
        // not back in through it.
        if (WalkingCamera* cam = camera_.get(); cam && cam->target.get() == main_player.get()) cam->follow_teleport();
        // The car button and its hint go by where the player is now.
        if (game_controller_object)
            if (auto* world = game_controller_object->get_component<Game_controller>()) world->player_teleported();
    }
    if (garage_controller_object)
        if (auto* garage = garage_controller_object->get_component<Garage_controller>()) garage->BlackOutDisplay();
    if (teleport_to_int) {
        interior_light();
        if (int_lights) int_lights->set_active(true);
    }
    if (teleport_to_city) {
        city_light();
        if (int_lights) int_lights->set_active(false);
    }
}

}  // namespace talmesa
