#pragma once
// The city's hint panel on the screen layer, its texts from the catalogues,
// and the two volumes that raise the first hints: at the place a new game
// starts and around the car's first place.
#include <glm/glm.hpp>

namespace talmesa {

class GameObject;
class Scene;
class UIGame_promt;
struct CityHud;

struct CityPromptPlaces {
    glm::vec3 player_start{986.7f, 20.3f, 1097.4f};
    glm::vec3 car_start{992.9f, 20.65f, 1130.6f};
    float car_heading_deg = 90.0f;
};

// `car_camera`, when given, is active while the player drives: the hint then
// moves clear of the speedometer and the driving buttons.
UIGame_promt& add_city_prompts(Scene& scene, const CityHud& hud, GameObject& garage_controller,
                               const CityPromptPlaces& places = {}, GameObject* car_camera = nullptr);

}  // namespace talmesa
