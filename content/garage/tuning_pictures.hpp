#pragma once
// Pictures for the tuning screen and the part-found panel, drawn as vector
// shapes the first time they are shown: each rim design as it looks on the car, the spoilers in
// profile, a paint chip, a tinted side window, the car at each ride height,
// a padlock and a tick.
#include <memory>

#include <glm/glm.hpp>

#include "engine/ui/picture.hpp"

namespace talmesa::tuning_pictures {

using Picture = talmesa::Picture;

inline constexpr int kSize = 192;

Picture rim(int design);        // 0..4, the car model's rim designs
Picture spoiler(int spoiler);   // 0 none (a bare boot lid), 1..3
Picture paint_chip();           // white: tint it with the paint's screen colour
Picture random_paint_chip();    // four colours and a question of which
Picture window(float tint_alpha);
Picture ride_height(int setting);  // 1 neutral, 2 down, 3 up
Picture padlock();
Picture tick();

// A paint's colour for a chip beside the car.
glm::vec4 screen_color(glm::vec4 paint);

}  // namespace talmesa::tuning_pictures
