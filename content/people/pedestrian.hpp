#pragma once
// A person of the city: a figure dressed from the pedestrian sets, tagged
// Human, with a trigger capsule so a car (or the player) running into them is
// heard by whoever drives their life. Their Animator takes the same
// parameters as the player's figure: set "speed" as they walk, "fall" when
// they are hit, "phone", "talk" and the rest as they go about their day.
#include <glm/glm.hpp>

#include "content/people/figure_look.hpp"

namespace talmesa {

class GameObject;
class Scene;

GameObject& make_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_degrees,
                            GameObject* parent = nullptr);

}  // namespace talmesa
