/*
 * Turns a capsule's radius, whole length and axis into a Bullet shape at the object's scale.
 * Setters store the value and call shape_changed; the world later calls make_shape, which works
 * from the stored values alone.
 */
#include "engine/physics/capsule_collider.hpp"

#include <btBulletCollisionCommon.h>

#include <cassert>

namespace talmesa {

CapsuleCollider::CapsuleCollider(float radius, float height, int axis, glm::vec3 center)
    : radius_(radius), height_(height), axis_(axis) {
    assert(radius >= 0.0f && height >= 0.0f);
    assert(axis >= 0 && axis <= 2);
    set_center(center);
}

void CapsuleCollider::set_radius(float radius) {
    assert(radius >= 0.0f);
    radius_ = radius;
    shape_changed();
}

void CapsuleCollider::set_height(float height) {
    assert(height >= 0.0f);
    height_ = height;
    shape_changed();
}

void CapsuleCollider::set_axis(int axis) {
    assert(axis >= 0 && axis <= 2);
    axis_ = axis;
    shape_changed();
}

ColliderShape CapsuleCollider::make_shape(glm::vec3 scale, PhysicsWorld& /*world*/) const {
    const glm::vec3 s = glm::abs(scale);
    const float along = s[axis_];
    const float across = axis_ == 0 ? glm::max(s.y, s.z) : axis_ == 1 ? glm::max(s.x, s.z) : glm::max(s.x, s.y);
    // The larger cross scale keeps the caps round. Radius 0.5 and height 2 on y at scale (1, 3, 2)
    // give r = 1 and a straight part of 6 - 2 = 4. When the caps use up the length, it is 0: a
    // sphere.
    const float r = radius_ * across;
    // Bullet's height is the straight part between the caps.
    const float straight = glm::max(0.0f, height_ * along - 2.0f * r);
    btCollisionShape* shape = nullptr;
    switch (axis_) {
        case 0: shape = new btCapsuleShapeX(r, straight); break;
        case 2: shape = new btCapsuleShapeZ(r, straight); break;
        default: shape = new btCapsuleShape(r, straight); break;
    }
    return {std::shared_ptr<btCollisionShape>(shape), nullptr};
}

}  // namespace talmesa
