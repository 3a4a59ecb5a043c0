/*
 * Turns shared mesh data into a Bullet shape in two stages: large meshes may start building as the
 * collider joins the world, and make_shape then fetches the cached result and fits the scale.
 */
#include "engine/physics/mesh_collider.hpp"

#include <btBulletCollisionCommon.h>

#include <cassert>

#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/triangle_mesh.hpp"

namespace talmesa {

MeshCollider::MeshCollider(std::shared_ptr<const MeshData> mesh) : mesh_(std::move(mesh)) { assert(mesh_); }

MeshCollider::MeshCollider(MeshData mesh) : mesh_(std::make_shared<const MeshData>(std::move(mesh))) {}

void MeshCollider::set_mesh(std::shared_ptr<const MeshData> mesh) {
    assert(mesh);
    mesh_ = std::move(mesh);
    shape_changed();
}

void MeshCollider::prepare_shape(PhysicsWorld& world) const { world.prepare_triangle_mesh(mesh_); }

ColliderShape MeshCollider::make_shape(glm::vec3 scale, PhysicsWorld& world) const {
    std::shared_ptr<TriangleMesh> built = world.shared_triangle_mesh(mesh_);
    // An empty result leaves a static body out of the world.
    if (!built->shape) return {};
    // Mirroring fails this test: a scale of -1 differs from 1 by 2.
    if (glm::all(glm::lessThan(glm::abs(scale - glm::vec3(1.0f)), glm::vec3(1e-6f)))) {
        // The shared shape itself, kept alive by the mesh it belongs to.
        return {std::shared_ptr<btCollisionShape>(built, built->shape.get()), built};
    }
    // The scaled wrapper only points at the shared shape, so built must travel with it.
    return {std::shared_ptr<btCollisionShape>(new btScaledBvhTriangleMeshShape(built->shape.get(), to_bt(scale))), built};
}

}  // namespace talmesa
