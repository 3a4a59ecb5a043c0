#include "engine/physics/box_collider.hpp"

#include <btBulletCollisionCommon.h>

#include <cassert>

#include "engine/physics/bullet_convert.hpp"

namespace talmesa {

BoxCollider::BoxCollider(glm::vec3 size, glm::vec3 center) : size_(size) {
    assert(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f);
    set_center(center);
}

void BoxCollider::set_size(glm::vec3 size) {
    assert(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f);
    size_ = size;
    shape_changed();
}

ColliderShape BoxCollider::make_shape(glm::vec3 scale, PhysicsWorld& /*world*/) const {
    const glm::vec3 half = 0.5f * size_ * glm::abs(scale);
    auto* box = new btBoxShape(to_bt(half));
    // Bullet keeps the margin inside the half extents; a thin box must not be
    // swallowed by it.
    const float smallest = glm::min(half.x, glm::min(half.y, half.z));
    if (smallest < box->getMargin()) box->setMargin(glm::max(smallest, 0.001f));
    return {std::shared_ptr<btCollisionShape>(box), nullptr};
}

}  // namespace talmesa
