/*
 * Draws one of the given points at random and instantiates the terminal template with its position
 * and rotation. No terminal appears if the no-rating flag is set, there are no points or no
 * template, or the drawn point is gone.
 */
#include "game/ads/Rating_terminal_spawn.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

void Rating_terminal_spawn::start() {
    if (is_set(prefs(), keys::no_rating_save)) return;
    if (spawn_terminal_points.empty() || !rate_terminal_template.build) return;
    // The upper bound is exclusive: three points give 0, 1 or 2.
    const int i = random().range(0, static_cast<int>(spawn_terminal_points.size()));
    spawn_point = spawn_terminal_points[static_cast<std::size_t>(i)];
    if (!spawn_point) return;
    const Transform& at = spawn_point->transform();
    terminal_ = &scene().instantiate(rate_terminal_template, at.position(), at.rotation());
    log().line("rating terminal at place " + std::to_string(i + 1) + " of " + std::to_string(spawn_terminal_points.size()));
}

}  // namespace talmesa
