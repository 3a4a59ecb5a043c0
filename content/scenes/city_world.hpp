#pragma once
// The city's static world as scene objects: ground chunks, sea, instanced
// street furniture and trees, and what they collide with.
#include <memory>
#include <string>

#include "content/city/city_layers.hpp"
#include "content/city/city_layout.hpp"
#include "content/people/pedestrian.hpp"

namespace talmesa {

class Scene;
class Log;

// The city layout from content/data, read once per run: it never changes
// while the game runs. A missing or broken file is logged and gives null.
std::shared_ptr<const CityLayout> shared_city_layout(Log& log);
// Why the city layout does not load; empty when it does. The game checks this
// at start: its own data being broken is an error, not an empty city.
std::string city_data_error();

// Builds the whole static city into `scene`. With no layout it still puts
// down a flat ground at the city's height, so the game stays playable.
void build_city_world(Scene& scene, const CityLayout* layout);

// Sun, sky, ambient light and fog of a sunny late afternoon.
void set_city_lighting(Scene& scene);

}  // namespace talmesa
