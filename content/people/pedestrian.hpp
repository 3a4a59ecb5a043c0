#pragma once
// A person of the city: a figure dressed from the pedestrian sets, tagged
// Human, with a trigger capsule so a car (or the player) running into them is
// heard by whoever drives their life. Their Animator takes the same
// parameters as the player's figure: set "speed" as they walk, "fall" when
// they are hit, "phone", "talk" and the rest as they go about their day.
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_layers.hpp"
#include "content/people/figure_look.hpp"

namespace talmesa {

class GameObject;
class Random;
class Scene;

// The layer passers-by are on, so the city cameras can draw them nearer than
// the buildings.
inline constexpr int kPeopleLayer = city_layers::people;

// Fills `root` (standing where it stands) with the person's figure and capsule.
void build_pedestrian(Scene& scene, GameObject& root, const FigureLook& look);

GameObject& make_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_degrees,
                            GameObject* parent = nullptr);

// Every look a passer-by may have: the pedestrian sets of both builds, each
// also in a second set of clothes, so a street of people rarely repeats.
const std::vector<FigureLook>& pedestrian_wardrobe();
// One of them, with a small height variation.
FigureLook random_wardrobe_look(Random& random);

}  // namespace talmesa
