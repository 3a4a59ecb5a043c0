// The city: the static world, the player on foot and the car, the cameras,
// the screen layer and the behaviours that run the game.
#include "content/cars/player_car.hpp"
#include "content/cars/player_car_model.hpp"
#include "content/economy/city_coins.hpp"
#include "content/economy/city_houses.hpp"
#include "content/garage/city_drops.hpp"
#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "content/menu/scene_fade.hpp"
#include "content/people/player_character.hpp"
#include "content/scenes/city_driving.hpp"
#include "content/scenes/city_pause.hpp"
#include "content/scenes/city_people.hpp"
#include "content/scenes/city_prompts.hpp"
#include "content/scenes/city_props.hpp"
#include "content/scenes/city_terminal.hpp"
#include "content/scenes/city_traffic.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/city_zones.hpp"
#include "content/scenes/location_caption.hpp"
#include "content/scenes/save_notice.hpp"
#include "content/scenes/scenes.hpp"
#include "content/scenes/sea_boundary.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/control/ControlHubLink.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/names.hpp"
#include "game/shared/save_keys.hpp"
#include "game/world/Game_controller.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/player_walk_input.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_follow_camera.hpp"

namespace talmesa {

namespace {
// Adds a new source at each call, so one object can carry several sounds, as the car does with its
// two horns. Nothing is played here; the returned source is for the caller to keep.
AudioSource& add_sound(GameObject& on, std::string_view clip, bool loop = false) {
    AudioSource& s = on.add_component<AudioSource>();
    s.set_clip(game_sounds().get(clip));
    s.set_loop(loop);
    return s;
}
// What a knock sounds and looks like: the crash clip from the car, a spray
// of sparks and a puff of dust at the bumper that hit.
void add_crash_feedback(Scene& scene, GameObject& car, CarController& controller) {
    AudioSourceSettings crash;
    crash.min_distance = 5.0f;
    crash.max_distance = 150.0f;
    // This source has no clip set on it; the controller is given the clip separately, on the next
    // line.
    controller.crash_sound = &car.add_component<AudioSource>(crash);
    controller.crash_clip = game_sounds().get(sound::car_crash);

    // Made as an object of its own, not under the car, and reached by the controller through
    // crash_sparks.
    GameObject& sparks_object = scene.create_object("crash_sparks");
    ParticleSystem& sparks = sparks_object.add_component<ParticleSystem>();
    sparks.stop(true);  // bursts only
    sparks.emission_rate = 0.0f;
    sparks.lifetime = 0.45f;
    sparks.start_speed = 6.5f;
    sparks.speed_variation = 0.45f;
    sparks.spread_degrees = 40.0f;
    sparks.start_size = 0.07f;
    sparks.start_color = {1.0f, 0.78f, 0.32f, 1.0f};
    sparks.max_particles = 200;
    controller.crash_sparks = &sparks_object;

    GameObject& dust_object = scene.create_object("crash_dust");
    ParticleSystem& dust = dust_object.add_component<ParticleSystem>();
    // Silent between knocks like the sparks: stopped here, and with a rate of zero so that it puts
    // out nothing by itself.
    dust.stop(true);
    dust.emission_rate = 0.0f;
    dust.lifetime = 1.2f;
    dust.start_speed = 1.8f;
    dust.speed_variation = 0.5f;
    dust.spread_degrees = 65.0f;
    dust.start_size = 0.45f;
    dust.start_color = {0.66f, 0.62f, 0.56f, 0.55f};
    // Points upward, so the dust drifts up slowly instead of falling.
    dust.gravity = {0.0f, 0.4f, 0.0f};
    dust.max_particles = 120;
    controller.crash_dust = &dust_object;
}
}  // namespace

void build_city_scene(Scene& scene) {
    auto layout = shared_city_layout(scene.engine().log());
    build_city_world(scene, layout.get());

    // Both characters stand at the first-start place; the world controller
    // keeps the chosen one and moves it where it was saved.
    const glm::vec3 feet{986.7f, 20.2f, 1097.4f};
    GameObject& man = make_player_character(scene, Gender::man, feet, 36.3f);
    GameObject& woman = make_player_character(scene, Gender::woman, feet, 36.3f);
    // Until a character is chosen, the man walks the city.
    // Walkers jump under the tree crowns, not into them.
    for (GameObject* c : {&man, &woman})
        c->get_component<CharacterMotor>()->collision_layers &= ~(1u << city_layers::camera_only);
    const int chosen = read(scene.engine().prefs(), keys::sexual_character);
    GameObject& player = chosen == 2 ? woman : man;
    (chosen == 2 ? man : woman).set_active(false);

    GameObject& camera = scene.create_object(std::string(names::main_camera));
    camera.set_tag("MainCamera");
    Camera& cam = camera.add_component<Camera>();
    cam.far_distance = 900.0f;
    cam.culling_mask &= ~(1u << kMinimapLayer);
    camera.add_component<AudioListener>();
    // The cameras look through the invisible wall in the sea.
    make_walking_camera(camera, player).wall_layers &= ~(1u << kSeaBoundaryLayer);

    GameObject& car = make_player_car(scene, {992.9f, 20.0f, 1130.6f}, 90.0f, {}, &game_sounds());
    // The wheels, and a car put back on its wheels, stand on the ground, never on a crown.
    CarController& controller = *car.get_component<CarController>();
    controller.ground_layers &= ~(1u << city_layers::camera_only);
    add_crash_feedback(scene, car, controller);
    // Passers-by walk round the parked car, as the player does, instead of through it.
    NavObstacle& in_the_way = car.add_component<NavObstacle>();
    in_the_way.center = {0.0f, -player_car::kOriginHeight, 0.0f};
    in_the_way.width = 1.8f;
    in_the_way.length = 4.3f;
    GameObject& car_camera = make_car_follow_camera(scene, car);
    car_camera.get_component<Camera>()->culling_mask &= ~(1u << kMinimapLayer);
    for (Camera* c : {&cam, car_camera.get_component<Camera>()}) set_city_camera_distances(*c);
    add_city_street_life(scene, layout.get(), car, man, woman, camera);
    // The ear rides with whichever camera is shown: driving, the car is heard from behind it.
    car_camera.add_component<AudioListener>();
    car_camera.get_component<CarFollowCamera>()->wall_layers &= ~(1u << kSeaBoundaryLayer);
    // Driving under a tree the chase view keeps its distance; a crown hanging
    // low behind the car still brings it in.
    car_camera.get_component<CarFollowCamera>()->overhead_layers = 1u << city_layers::camera_only;
    if (layout) {
        TrafficManager& traffic = add_city_traffic(scene, *layout, player, car);
        add_city_people(scene, *layout, traffic);
    }

    PlayerWalkInput* walk = player.get_component<PlayerWalkInput>();
    CityHud hud = make_city_hud(scene, walk);
    hud.minimap_camera = &make_minimap_camera(scene, *hud.minimap_frame, camera);
    const MinimapIcons icons = make_minimap_icons(scene, camera);

    // The economy and the garage.
    GameObject& garage_object = scene.create_object(std::string(names::garage_controller));
    garage_object.add_component<Garage_controller>();
    add_city_coins(scene);
    const GarageScreens garage = add_city_garage(scene, hud, car, camera, layout.get());
    if (garage.camera && !garage.camera->get_component<AudioListener>()) garage.camera->add_component<AudioListener>();
    if (garage.room) set_garage_inside_layer(*garage.room);
    CityPromptPlaces prompt_places;
    if (layout) {
        prompt_places.player_start = layout->player_start.position;
        prompt_places.car_start = layout->car_start.position;
        prompt_places.car_heading_deg = layout->car_start.heading_deg;
    }
    add_city_prompts(scene, hud, garage_object, prompt_places, &car_camera);
    add_city_houses(scene, layout.get(), hud, camera, *hud.minimap_camera);
    add_rating_terminal_spawn(scene, layout.get());
    add_city_drops(scene);

    LocationCaption& caption = hud.location_text->game_object().add_component<LocationCaption>();
    caption.layout = layout;
    caption.text = hud.location_text;
    caption.backing = hud.location_backing;
    caption.padding = kLocationPadding;
    caption.garage_controller = &garage_object;
    make_save_notice(scene, garage_object);

    // The control hub.
    GameObject& hub_object = scene.create_object("GameControl");
    GameControl& hub = hub_object.add_component<GameControl>();
    hub_object.add_component<ControlHubLink>();
    hub.garage_controller = &garage_object;
    hub.main_game_car = &car;
    hub.main_game_camera = &camera;
    hub.getInVehicle = &hud.get_in_button->game_object();
    hub.button_incar_text = hud.get_in_text;
    hub.button_open_carElements = &hud.open_parts_button->game_object();
    hub.openbut_text = hud.open_parts_text;
    auto part = [&](const char* name) { return Handle<GameObject>(car.find_descendant(name)); };
    hub.car_baggage = part("boot");
    hub.car_bonnet = part("bonnet");
    hub.car_FR_door = part("door_FR");
    hub.car_BR_door = part("door_BR");
    hub.car_BL_door = part("door_BL");
    hub.open_baggage_trigger = part("OpenCar_BaggageTrigger");
    hub.open_bonnet_trigger = part("OpenCar_BonnetTrigger");
    hub.open_FR_door_trigger = part("OpenCar_FRDoorTrigger");
    hub.open_BR_door_trigger = part("OpenCar_BRDoorTrigger");
    hub.open_BL_door_trigger = part("OpenCar_BLDoorTrigger");
    hub.openDoor = &add_sound(hub_object, sound::door_open);
    hub.closeDoor = &add_sound(hub_object, sound::door_close);
    hud.get_in_button->on_click.add([h = Handle<GameControl>(&hub)] {
        if (h) h->GetInVehicle();
    });
    hud.open_parts_button->on_click.add([h = Handle<GameControl>(&hub)] {
        if (h) h->Open_Car_Elements();
    });
    send_jumps_to(hud.walk, hub);

    // The world controller: who plays, where things were, saving.
    GameObject& world_object = scene.create_object("Game_controller");
    Game_controller& world = world_object.add_component<Game_controller>();
    world.main_camera = &camera;
    world.main_game_car = &car;
    world.main_game_player = &player;
    world.main_character_man = &man;
    world.main_character_woman = &woman;
    world.button_find_teleport_car = &hud.find_car_button->game_object();
    world.minimap_car_icon = icons.car;
    world.minimap_car_backflash = icons.car_flash;
    world.horn = &add_sound(car, sound::horn);
    world.horn_2 = &add_sound(car, sound::horn_2, true);
    if (layout) {
        for (const RoadPoint& p : layout->road_points) {
            GameObject& point = scene.create_object("teleport_point");
            point.transform().set_position(p.position);
            point.transform().set_euler_angles({0.0f, p.heading_deg, 0.0f});
            world.teleport_points.emplace_back(&point);
        }
    }
    add_city_driving(scene, hud, hub, world, car, car_camera, camera, man, woman);
    // Interiors, the clearway, the sea front.
    add_city_zones(scene, world_object, garage_object);

    hud.find_car_button->on_click.add([w = Handle<Game_controller>(&world)] {
        if (w) w->ButtonTeleportMainCar();
    });

    // Esc, Start or the window losing the player: the pause panel; the city's
    // buttons on keys and pad buttons of their own.
    add_city_pause(scene, garage_object, world);
    add_city_button_keys(hud);

    // The city, like every scene, comes up out of black.
    make_scene_fade(scene);
}

}  // namespace talmesa
