#include "engine/anim/two_bone_ik.hpp"

#include <algorithm>
#include <cmath>

namespace talmesa {

namespace {

constexpr float kTiny = 1e-6f;

// Any unit vector at right angles to `v`.
glm::vec3 any_perpendicular(glm::vec3 v) {
    const glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

// The bend axis of a limb along `dir` whose middle joint goes toward `pole`.
glm::vec3 bend_axis(glm::vec3 dir, glm::vec3 pole, glm::vec3 fallback_pole) {
    glm::vec3 b = glm::cross(dir, pole);
    if (glm::dot(b, b) < kTiny) b = glm::cross(dir, fallback_pole);
    if (glm::dot(b, b) < kTiny) return any_perpendicular(dir);
    return glm::normalize(b);
}

// A segment's frame: x along the bend axis, y back along the segment.
glm::mat3 segment_frame(glm::vec3 axis, glm::vec3 dir) {
    const glm::vec3 y = -dir;
    return glm::mat3(axis, y, glm::cross(axis, y));
}

}  // namespace

glm::quat rotation_between(glm::vec3 from, glm::vec3 to) {
    from = glm::normalize(from);
    to = glm::normalize(to);
    const float d = glm::dot(from, to);
    if (d > 1.0f - kTiny) return glm::quat(1, 0, 0, 0);
    if (d < -1.0f + kTiny) return glm::angleAxis(glm::pi<float>(), any_perpendicular(from));
    return glm::normalize(glm::quat(1.0f + d, glm::cross(from, to)));
}

TwoBoneSolution solve_two_bone(const TwoBoneChain& chain, glm::vec3 root, glm::vec3 target, glm::vec3 pole) {
    const float l1 = chain.upper_length;
    const float l2 = chain.lower_length;
    const glm::vec3 rest_dir = glm::normalize(chain.rest_direction);
    const glm::vec3 rest_axis = bend_axis(rest_dir, chain.rest_pole, glm::vec3(0, 0, 1));
    const glm::mat3 rest_frame_t = glm::transpose(segment_frame(rest_axis, rest_dir));

    glm::vec3 to_target = target - root;
    float dist = glm::length(to_target);
    const glm::vec3 dir = dist > kTiny ? to_target / dist : rest_dir;
    const float max_reach = l1 + l2;
    const float min_reach = std::abs(l1 - l2) + 1e-4f;
    TwoBoneSolution out;
    out.reached = dist <= max_reach + 1e-4f && dist >= min_reach - 1e-4f;
    dist = std::clamp(dist, min_reach, max_reach);

    const glm::vec3 axis = bend_axis(dir, pole, chain.rest_pole);
    // Law of cosines: the angle between the upper segment and the line to the target.
    const float cos_a = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2.0f * l1 * dist), -1.0f, 1.0f);
    const float a = std::acos(cos_a);
    // Turning about dir x pole by a positive angle swings dir toward the pole.
    const glm::vec3 upper_dir = glm::angleAxis(a, axis) * dir;
    out.middle = root + upper_dir * l1;
    out.end = root + dir * dist;
    const glm::vec3 lower_dir = glm::normalize(out.end - out.middle);

    out.upper = glm::normalize(glm::quat_cast(segment_frame(axis, upper_dir) * rest_frame_t));
    const glm::quat lower_world = glm::normalize(glm::quat_cast(segment_frame(axis, lower_dir) * rest_frame_t));
    out.lower = glm::normalize(glm::inverse(out.upper) * lower_world);
    return out;
}

}  // namespace talmesa
