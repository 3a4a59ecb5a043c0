#pragma once
// The city's traffic: a small family of plainer cars (hatchback, saloon,
// van) in the same boxy low-poly style as the player's car, so the player's
// stands out by its detail and paint. Meshes are built once per body and
// shared by every car of that body, which the renderer then draws instanced;
// each car's paint is its own material colour.
//
// A traffic car's frame: origin on the ground under its middle, +z forward.
#include <array>
#include <memory>
#include <span>

#include <glm/glm.hpp>

namespace talmesa {

class GameObject;
class Mesh;
struct Material;
class Scene;

enum class TrafficBody { hatchback, sedan, van };
inline constexpr std::array<TrafficBody, 3> kTrafficBodies{TrafficBody::hatchback, TrafficBody::sedan,
                                                           TrafficBody::van};

struct TrafficCarModel {
    TrafficBody body = TrafficBody::sedan;
    std::shared_ptr<Mesh> paint;    // white vertex colours: the material paints it
    std::shared_ptr<Mesh> details;  // glass, bumpers, arches, number plates in their own colours
    std::shared_ptr<Mesh> lights;   // head and tail lights, drawn glowing
    std::shared_ptr<Mesh> wheel;    // one wheel centred on its axle (along x), rim facing +x
    std::shared_ptr<Material> details_material;
    std::shared_ptr<Material> lights_material;
    float wheel_radius = 0.31f;
    std::array<glm::vec3, 4> wheel_centres{};  // FR, FL, BR, BL
    glm::vec3 size{0.0f};                       // length along z, width along x, height
    // A box that fits the body, for whoever gives the car physics.
    glm::vec3 collider_size{0.0f};
    glm::vec3 collider_centre{0.0f};
};

TrafficCarModel make_traffic_car_model(TrafficBody body);

// Paints that read well in the city's light (linear colours).
std::span<const glm::vec4> traffic_paints();

// A traffic car: renderers for the body and a wheel object at each corner
// (wheel_FR, wheel_FL, wheel_BR, wheel_BL), no physics.
GameObject& make_traffic_car(Scene& scene, const TrafficCarModel& model, glm::vec4 paint, glm::vec3 ground_position,
                             float heading_degrees, GameObject* parent = nullptr);

}  // namespace talmesa
