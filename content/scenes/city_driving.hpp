#pragma once
// Getting in, driving and getting out in the city: the entry on the player,
// the driving display, and the on-screen driving controls bound to the hub.
namespace talmesa {

class GameControl;
class Game_controller;
class GameObject;
class Scene;
struct CityHud;

struct DrivingControls {
    GameObject* group = nullptr;       // every touch control for driving, shown while driving by touch
    GameObject* get_out_button = nullptr;
    GameObject* horn_button = nullptr;
    GameObject* camera_button = nullptr;
};

// `characters` are both player figures (the unchosen one may go later).
DrivingControls add_city_driving(Scene& scene, CityHud& hud, GameControl& hub, Game_controller& world, GameObject& car,
                                 GameObject& car_camera, GameObject& walking_camera, GameObject& man,
                                 GameObject& woman);

}  // namespace talmesa
