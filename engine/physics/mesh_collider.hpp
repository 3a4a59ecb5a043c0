#pragma once
// A triangle-mesh collider for static scenery (roads, buildings, the ground).
// Copies built from the same MeshData share one Bullet mesh. Inside a moving
// body it only collides with convex shapes: Bullet has no mesh-against-mesh test.
#include <memory>

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

class MeshCollider final : public Collider {
public:
    explicit MeshCollider(std::shared_ptr<const MeshData> mesh);
    explicit MeshCollider(MeshData mesh);

    const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
    void set_mesh(std::shared_ptr<const MeshData> mesh);

    ColliderShape make_shape(glm::vec3 scale, PhysicsWorld& world) const override;
    void prepare_shape(PhysicsWorld& world) const override;

private:
    std::shared_ptr<const MeshData> mesh_;
};

}  // namespace talmesa
