#pragma once
// A sphere collider. A non-uniformly scaled object gets the largest scale.
#include "engine/physics/collider.hpp"

namespace talmesa {

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f, glm::vec3 center = glm::vec3(0.0f));

    float radius() const { return radius_; }
    void set_radius(float radius);

    ColliderShape make_shape(glm::vec3 scale, PhysicsWorld& world) const override;

private:
    float radius_;
};

}  // namespace talmesa
