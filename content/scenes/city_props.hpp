#pragma once
// The city's street props that fall over when run into, the sensors that cars
// and walkers carry to knock them, the park fountain's water, and how far the
// city cameras draw each layer.
#include <array>
#include <memory>
#include <vector>

#include "content/city/city_geometry.hpp"
#include "engine/render/camera.hpp"

namespace talmesa {

class GameObject;
class InstancedMeshRenderer;
class Mesh;
class Scene;
struct Material;

// How a kind of knock-over prop behaves: who knocks it, its weight, how long
// it lies about, and whether it leaves something behind.
struct KnockOverKind {
    PropKind kind = PropKind::bin;
    bool by_vehicles = true;
    bool by_walkers = false;
    float mass = 10.0f;
    float seconds = 8.0f;  // from the knock until it goes
};
// The kinds that fall over, and how; none for the rest.
const KnockOverKind* knock_over_kind(PropKind kind);

// One object per placed prop of `model` (a knock-over kind), drawn standing
// as an instance of `drawing` and standing on its own collider.
void add_knock_over_props(Scene& scene, GameObject& parent, const InstancedModel& model,
                          const std::vector<PropCollider>& colliders, InstancedMeshRenderer& drawing,
                          std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

// Which layers meet the sensors: the knock-over props only.
void set_prop_sensor_layers(Scene& scene);
// A trigger on `body` (a car or a walker, on its Rigidbody) that reaches a
// little beyond it and touches the knock-over props only.
GameObject& add_prop_sensor(Scene& scene, GameObject& body, glm::vec3 size, glm::vec3 center);
GameObject& add_walker_prop_sensor(Scene& scene, GameObject& walker);
GameObject& add_car_prop_sensor(Scene& scene, GameObject& car);

// The fountain's spray at the fountain of the layout, running near `camera`.
GameObject* add_city_fountain(Scene& scene, const CityLayout& layout, GameObject& camera);

// What the street needs of the player's side: sensors on the car and on both
// characters, and the fountain's water running near the walking camera.
void add_city_street_life(Scene& scene, const CityLayout* layout, GameObject& car, GameObject& man, GameObject& woman,
                          GameObject& walking_camera);

// Draw distances of the city cameras, layer by layer (0: the camera's far).
std::array<float, Camera::kLayerCount> city_layer_distances();
// Adds Layer_Distance with them to the camera's object, and leaves out of
// its view what only the garage camera sees.
void set_city_camera_distances(Camera& camera);
// Puts everything inside the garage room (not its shell, door and sign) on
// the layer the city cameras leave out.
void set_garage_inside_layer(GameObject& room);

}  // namespace talmesa
