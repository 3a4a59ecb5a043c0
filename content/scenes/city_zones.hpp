#pragma once
// The city's zones, from content/data/zones.json: the shop and the café,
// each a room under its building with its lamps, a doorway in from the
// street and one back out; the clearway on Park Street, where the player may
// not leave the car (red lines along both kerbs, the no-stopping signs at
// each end); and the sea front, where the sea is heard.
#include <filesystem>
#include <vector>

namespace talmesa {

class GameObject;
class Int_teleport_point;
class Scene;
struct CityZones;

struct CityZoneObjects {
    std::vector<Int_teleport_point*> doorways_in, doorways_out;
    std::vector<GameObject*> interiors, no_exit, sea;
};

// `world_controller` and `garage_controller` carry Game_controller and
// Garage_controller; the scene's light must already be the city's.
CityZoneObjects add_city_zones(Scene& scene, const CityZones& zones, GameObject& world_controller,
                               GameObject& garage_controller);
// From the game's zones file. The start refuses to run with a broken one
// (app/run.cpp); a scene built without that check logs it and makes no zones.
CityZoneObjects add_city_zones(Scene& scene, GameObject& world_controller, GameObject& garage_controller);

}  // namespace talmesa
