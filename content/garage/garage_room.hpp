#pragma once
// The garage's showroom: a closed, evenly lit hall at the garage site of the
// city, with the player's car on a turntable and the camera that shows it.
// From the street it is a plain workshop building with a roller door.
#include "content/city/city_layout.hpp"

namespace talmesa {

class CarLook;
class GameObject;
class Scene;

struct GarageRoom {
    GameObject* room = nullptr;         // the building, inside and out
    // The car's model, without physics. Its child "garage_car_body" holds
    // everything but the wheels, so the suspension can raise or lower it.
    GameObject* display_car = nullptr;
    GameObject* camera = nullptr;       // the garage camera, hidden
};

// The site as the city's layout file has it, for when the layout is missing.
GarageSite default_garage_site();

// `ground_y` is the floor height (the site's car spot). With `player_look`
// the display car's panels and windows share the player's car's paint and
// glass, so the garage's paint shop shows on both at once.
GarageRoom make_garage_room(Scene& scene, const GarageSite& site, const CarLook* player_look = nullptr);

}  // namespace talmesa
