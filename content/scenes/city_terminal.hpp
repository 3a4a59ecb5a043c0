#pragma once
// The rating terminal of the city: a kiosk with a screen, its host standing
// beside it, and the terminal's own screen layer; placed by a spawner at one
// of the city's rating-terminal lots when the scene starts.
#include "content/city/city_layout.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class Rating_terminal_spawn;

// The template of one terminal (origin on the ground, the screen facing +z).
Template rating_terminal_template();

// The spawner with the layout's "rating_terminal_*" lots as its places; without a layout, none.
Rating_terminal_spawn& add_rating_terminal_spawn(Scene& scene, const CityLayout* layout);

}  // namespace talmesa
