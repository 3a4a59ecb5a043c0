/*
 * Builds a Bullet sphere from a radius and the object's scale.
 */
#include "engine/physics/sphere_collider.hpp"

#include <btBulletCollisionCommon.h>

#include <cassert>

namespace talmesa {

SphereCollider::SphereCollider(float radius, glm::vec3 center) : radius_(radius) {
    assert(radius >= 0.0f);
    set_center(center);
}

void SphereCollider::set_radius(float radius) {
    assert(radius >= 0.0f);
    radius_ = radius;
    shape_changed();
}

ColliderShape SphereCollider::make_shape(glm::vec3 scale, PhysicsWorld& /*world*/) const {
    const glm::vec3 s = glm::abs(scale);
    // The absolute scale keeps a mirrored object's radius from going negative: radius 0.5 under
    // scale (1, -3, 2) gives 0.5 * 3 = 1.5.
    const float r = radius_ * glm::max(s.x, glm::max(s.y, s.z));
    return {std::shared_ptr<btCollisionShape>(new btSphereShape(r)), nullptr};
}

}  // namespace talmesa
