/*
 * Animates the car's height and heading separately, each frame, until both reach the rest pose
 * given by set_rest(). Before that call update() does nothing and settled() answers true.
 */
#include "game/garage/DisplayCarStand.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

void DisplayCarStand::set_rest(glm::vec3 local_position, float heading_degrees) {
    rest_ = local_position;
    rest_heading_ = heading_degrees;
    offset_ = target_offset_ = 0.0f;
    fall_speed_ = 0.0f;
    has_rest_ = true;
    transform().set_local_position(local_position);
    transform().set_local_euler_angles({0.0f, heading_degrees, 0.0f});
}

bool DisplayCarStand::settled() const {
    return !has_rest_ ||
           (transform().local_position().y <= rest_.y && fall_speed_ == 0.0f && offset_ == target_offset_);
}

void DisplayCarStand::update() {
    if (!has_rest_ || settled()) return;
    const float dt = static_cast<float>(clock().delta_time());
    glm::vec3 p = transform().local_position();
    // The second test lets a bounce leave the floor, where the height already equals the rest
    // height.
    if (p.y > rest_.y || fall_speed_ > 0.0f) {
        // Down under gravity, a small bounce on the springs, then still.
        fall_speed_ -= kGravity * dt;
        p.y += fall_speed_ * dt;
        if (p.y <= rest_.y) {
            p.y = rest_.y;
            fall_speed_ = -fall_speed_ * kBounce;
            // The rebound is compared, not the landing: 2 m/s returns at 0.5 and bounces, 1 m/s
            // returns at 0.25 and stops.
            if (fall_speed_ < kSettleSpeed) fall_speed_ = 0.0f;
        }
        transform().set_local_position(p);
    }
    if (offset_ != target_offset_) {
        // Eased: quick while far, slowing into place, never past it.
        const float left = target_offset_ - offset_;
        // From 25.5 degrees away the speed is full; at 3 degrees it is a quarter, 35 degrees per
        // second. The 0.15 keeps it from stalling near the end.
        const float step = std::max(kTurnDegreesPerSecond * dt * std::min(1.0f, std::abs(left) / 30.0f + 0.15f), 0.0f);
        offset_ = std::abs(left) <= step ? target_offset_ : offset_ + std::copysign(step, left);
        transform().set_local_euler_angles({0.0f, rest_heading_ + offset_, 0.0f});
    }
}

}  // namespace talmesa
