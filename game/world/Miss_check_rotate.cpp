/*
 * Builds up an angle from frame time and writes it as the whole rotation, so pitch and roll are
 * set to zero each frame.
 */
#include "game/world/Miss_check_rotate.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

void Miss_check_rotate::update() {
    rotate_y += spin_speed * clock().delta_time();
    transform().set_euler_angles({0.0f, rotate_y, 0.0f});
}

}  // namespace talmesa
