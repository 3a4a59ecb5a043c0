#include "kits/character/character_walker.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

namespace {
// fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350 to 10
// gives -340, then 20.
float angle_delta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
}  // namespace

void CharacterWalker::move(glm::vec3 direction, bool crouch, bool /*jump*/) {
    wish_ = direction;
    crouch_ = crouch;
}

void CharacterWalker::start() {
    if (!animator) animator = Handle<Animator>(game_object().get_component_in_children<Animator>());
    last_position_ = transform().position();
    const glm::vec3 f = transform().forward();
    heading_ = glm::degrees(std::atan2(f.x, f.z));
    if (Animator* a = animator.get()) a->set_bool("grounded", true);
}

void CharacterWalker::update() {
    const float dt = clock().delta_time();
    const glm::vec3 at = transform().position();
    if (dt > 0.0f) {
        const glm::vec2 moved(at.x - last_position_.x, at.z - last_position_.z);
        // A jump of metres in one frame is a warp, not a stride.
        const float measured = glm::length(moved) / dt;
        speed_ = measured > 12.0f ? 0.0f : measured;
    }
    last_position_ = at;
    const bool wants = wish_.x * wish_.x + wish_.z * wish_.z > 0.05f * 0.05f;
    if (wants && dt > 0.0f) {
        // Turned from where the body faces now: something else may have
        // turned it since (facing a car, a knock).
        const glm::vec3 f = transform().forward();
        heading_ = glm::degrees(std::atan2(f.x, f.z));
        const float target = glm::degrees(std::atan2(wish_.x, wish_.z));
        float turn = angle_delta(heading_, target) * (1.0f - std::exp(-turn_rate * dt));
        const float most = max_turn_degrees_per_second * dt;
        turn = std::clamp(turn, -most, most);
        heading_ = angle_delta(0.0f, heading_ + turn);
        transform().set_rotation(glm::angleAxis(glm::radians(heading_), glm::vec3(0, 1, 0)));
    }
    // A wish lasts the frame it was made for: a frame with no move() (the
    // agent still planning) turns nothing toward an old way.
    wish_ = glm::vec3(0.0f);
    Animator* a = animator.get();
    if (!a) return;
    // Only what changed is told: hundreds of walkers run every frame.
    if (std::abs(speed_ - told_speed_) > 0.01f) {
        a->set_float("speed", speed_);
        told_speed_ = speed_;
    }
    if (crouch_ != told_crouch_) {
        a->set_bool("crouch", crouch_);
        told_crouch_ = crouch_;
    }
}

}  // namespace talmesa
