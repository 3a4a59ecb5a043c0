#pragma once
// A capsule collider: `height` is the whole length, caps included, along
// `axis` (0 = x, 1 = y, 2 = z) of the object's own space.
#include "engine/physics/collider.hpp"

namespace talmesa {

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider(float radius = 0.5f, float height = 2.0f, int axis = 1, glm::vec3 center = glm::vec3(0.0f));

    float radius() const { return radius_; }
    float height() const { return height_; }
    int axis() const { return axis_; }
    void set_radius(float radius);
    void set_height(float height);
    void set_axis(int axis);

    ColliderShape make_shape(glm::vec3 scale, PhysicsWorld& world) const override;

private:
    float radius_;
    float height_;
    int axis_;
};

}  // namespace talmesa
