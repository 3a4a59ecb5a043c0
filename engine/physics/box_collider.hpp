#pragma once
// A box collider: `size` is the full size along the object's own axes.
#include "engine/physics/collider.hpp"

namespace talmesa {

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(glm::vec3 size = glm::vec3(1.0f), glm::vec3 center = glm::vec3(0.0f));

    glm::vec3 size() const { return size_; }
    void set_size(glm::vec3 size);

    ColliderShape make_shape(glm::vec3 scale, PhysicsWorld& world) const override;

private:
    glm::vec3 size_;
};

}  // namespace talmesa
