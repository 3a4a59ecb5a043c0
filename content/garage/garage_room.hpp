#pragma once
// The garage's showroom: a closed, evenly lit hall at the garage site of the
// city, with the player's car on a turntable and the camera that shows it.
// From the street it is a plain workshop building with a roller door.
#include "content/city/city_layout.hpp"

namespace talmesa {

class GameObject;
class Scene;

struct GarageRoom {
    GameObject* room = nullptr;         // the building, inside and out
    GameObject* display_car = nullptr;  // the car's model, without physics
    GameObject* camera = nullptr;       // the garage camera, hidden
};

// The site as the city's layout file has it, for when the layout is missing.
GarageSite default_garage_site();

// `ground_y` is the floor height (the site's car spot).
GarageRoom make_garage_room(Scene& scene, const GarageSite& site);

}  // namespace talmesa
