#pragma once
// The city's traffic: the layout's lanes handed to the vehicle kit's traffic
// manager, which puts the plain traffic cars on them around the player.
#include <memory>

#include "content/cars/traffic_cars.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

struct CityLayout;
class GameObject;
class Scene;

// Street lanes run at town speed, straight through a junction a little
// slower; turns at what their radius allows (tight right turns at walking pace).
inline constexpr float kStreetSpeed = 11.0f;  // about 40 km/h
inline constexpr float kStraightSpeed = 9.0f;
inline constexpr float kTurnGrip = 4.0f;      // m/s² of sideways pull through a turn
inline constexpr float kSlowestTurn = 3.0f;

// The layout's lanes as the kit's network (road height, lane speeds).
std::shared_ptr<const TrafficNetwork> make_city_traffic_network(const CityLayout& layout);

// A traffic car as the manager asks for one: a random body, a kinematic box
// the player's car can bump, tagged "Vehicle", removed by DestroyFarObject
// once far and unseen.
GameObject* make_city_traffic_car(Scene& scene, TrafficManager& manager, const TrafficCarModel& model,
                                  glm::vec3 position, float heading_deg);

// The manager on its own object, following `player` on foot and `car` while
// the control hub says the player drives.
TrafficManager& add_city_traffic(Scene& scene, const CityLayout& layout, GameObject& player, GameObject& car,
                                 const TrafficSettings& settings = {});

}  // namespace talmesa
