#include "engine/core/transform.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/game_object.hpp"

namespace talmesa {

namespace {
float wrap_degrees(float d) {
    float w = std::fmod(d, 360.0f);
    // fmod keeps the sign of d, so -90 is still -90 here and becomes 270.
    if (w < 0.0f) w += 360.0f;
    // fmod can land exactly on 360 after the add for tiny negatives.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

glm::quat quat_from_euler_degrees(glm::vec3 e) {
    const glm::vec3 r = glm::radians(e);
    return glm::normalize(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                          glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

glm::vec3 euler_degrees_from_quat(const glm::quat& q) {
    float yaw = 0, pitch = 0, roll = 0;
    // The YXZ order mirrors the product in quat_from_euler_degrees; change one without the other
    // and angles no longer read back as set.
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    glm::vec3 d = glm::degrees(glm::vec3(pitch, yaw, roll));
    // Snap float noise so a set 90 reads back as 90, not 89.99999.
    for (int i = 0; i < 3; ++i) {
        const float r = std::round(d[i]);
        // Snapping comes before wrapping, so -0.0004 reads as 0 rather than 359.9996.
        if (std::fabs(d[i] - r) < 1e-3f) d[i] = r;
        d[i] = wrap_degrees(d[i]);
    }
    return d;
}

float angle_between(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the dot's sign is dropped and the result stays within 0
    // to 180. The min below stops rounding from taking acos past 1, where it gives NaN.
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
}

glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees) {
    const float angle = angle_between(from, to);
    if (angle <= max_degrees || angle < 1e-6f) return glm::normalize(to);
    // slerp takes the short way once both lie in the same hemisphere.
    glm::quat target = glm::dot(from, to) < 0.0f ? -to : to;
    // With 90 degrees to go and a limit of 30, the fraction is 1/3.
    return glm::normalize(glm::slerp(from, target, max_degrees / angle));
}

void Transform::mark_dirty() {
    dirty_ = true;
    ++version_;
    if (owner_.move_watchers_) owner_.note_moved();
    for (GameObject* child : owner_.children()) {
        // A child still stale from an earlier change has had neither its
        // matrix nor its version read since, and nor has anything under it
        // (a matrix is made fresh only after its parent's): the whole subtree
        // is stale already, and whoever reads a version next sees it moved on
        // from their last read. Only watchers below need telling.
        const Transform& t = child->transform_;
        if (t.dirty_ && child->watched_below_ == 0) continue;
        child->transform_.mark_dirty();
    }
}

void Transform::set_local_position(glm::vec3 p) {
    local_position_ = p;
    mark_dirty();
}

void Transform::set_local_rotation(glm::quat q) {
    local_rotation_ = glm::normalize(q);
    mark_dirty();
}

void Transform::set_local_scale(glm::vec3 s) {
    local_scale_ = s;
    mark_dirty();
}

const glm::mat4& Transform::world_matrix() const {
    if (dirty_) {
        // Points are scaled, then rotated, then moved. The parent's matrix is brought up to date
        // by the same call, up to the root.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                          glm::scale(glm::mat4(1.0f), local_scale_);
        const GameObject* parent = owner_.parent();
        world_ = parent ? parent->transform().world_matrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

glm::vec3 Transform::position() const {
    const GameObject* parent = owner_.parent();
    if (!parent) return local_position_;
    return glm::vec3(world_matrix()[3]);
}

glm::quat Transform::rotation() const {
    const GameObject* parent = owner_.parent();
    if (!parent) return local_rotation_;
    // Composed from rotations alone, since world_matrix has scale mixed in.
    return glm::normalize(parent->transform().rotation() * local_rotation_);
}

glm::vec3 Transform::lossy_scale() const {
    const GameObject* parent = owner_.parent();
    return parent ? parent->transform().lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::inverse_transform_point(glm::vec3 world) const {
    return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1.0f));
}

void Transform::set_position(glm::vec3 p) {
    const GameObject* parent = owner_.parent();
    set_local_position(parent ? parent->transform().inverse_transform_point(p) : p);
}

void Transform::set_rotation(glm::quat q) {
    const GameObject* parent = owner_.parent();
    set_local_rotation(parent ? glm::inverse(parent->transform().rotation()) * q : q);
}

void Transform::set_position_and_rotation(glm::vec3 p, glm::quat q) {
    set_position(p);
    set_rotation(q);
}

void Transform::look_at(glm::vec3 target, glm::vec3 up) {
    const glm::vec3 dir = target - position();
    // A target on top of the object gives no direction, so the rotation is left as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(up, f);
    // The cross product vanishes when up runs along f. Looking straight up with the default up
    // then gives r = (-1, 0, 0).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    set_rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace talmesa
