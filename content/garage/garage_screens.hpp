#pragma once
// The garage of the city: the showroom with the display car and its camera,
// the garage screen layer with every panel, and the controller that runs
// them, wired to the city layer's garage button and counters.
#include "content/city/city_layout.hpp"

namespace talmesa {

class GameObject;
class Garage_controller;
class Scene;
class reclam_controller;
struct CityHud;

struct GarageScreens {
    Garage_controller* controller = nullptr;
    GameObject* controller_object = nullptr;  // "Garage_controller": the controller, the tuning and the click source
    GameObject* layer = nullptr;              // the garage screen layer "UI_garage"
    GameObject* camera = nullptr;
    GameObject* room = nullptr;
    GameObject* display_car = nullptr;
    reclam_controller* adverts = nullptr;  // serves the shop's advert slot
};

// Uses the scene's object "Garage_controller" when there is one (its
// controller too), else makes it. `layout` may be null: the garage then
// stands where the city's layout file puts it.
GarageScreens add_city_garage(Scene& scene, const CityHud& hud, GameObject& car, GameObject& main_camera,
                              const CityLayout* layout);

}  // namespace talmesa
