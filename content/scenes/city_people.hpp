#pragma once
// The city's passers-by: the baked navigation mesh handed to the scene's
// crowd, people made from the pedestrian wardrobe (each with a navigation
// agent, the character kit's walker, AICharacterControl and a far-object
// remover), placed around the player by the traffic manager, and the spots
// where pairs stand talking.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "content/people/figure_look.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

struct CityLayout;
class NavMesh;
class TrafficManager;

inline constexpr int kCityPedestrians = 60;

struct TalkSpot {
    glm::vec3 first{0.0f};   // where the talkers stand,
    glm::vec3 second{0.0f};  // facing each other
};

// A passer-by of the city, ready to walk. `manager` counts them when given.
GameObject& make_city_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_deg,
                                 TrafficManager* manager = nullptr);
// The same as templates, one per look of the wardrobe (for talking pairs).
std::vector<std::shared_ptr<const Template>> city_pedestrian_templates(TrafficManager* manager);

// Squares, park walks and shop fronts where pairs stand, each place on the mesh.
std::vector<TalkSpot> city_talk_spots(const CityLayout& layout, const NavMesh& mesh);

// Loads the navigation mesh into the scene's crowd and gives the manager its
// people; without a mesh (logged) the city has no passers-by. False then.
bool add_city_people(Scene& scene, const CityLayout& layout, TrafficManager& manager,
                     int pedestrians = kCityPedestrians);

}  // namespace talmesa
