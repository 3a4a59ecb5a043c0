#pragma once
// Inside the physics world: one Bullet collision object and the colliders it
// was built from. Only engine/physics uses this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.hpp"

namespace talmesa {

class GameObject;
class Rigidbody;

enum class BodyKind { fixed, rigid, trigger };

struct BodyChild {
    Collider* collider = nullptr;
    GameObject* object = nullptr;  // the collider's object
    std::uint64_t version = 0;     // its transform version when `local` was taken
    btTransform local = btTransform::getIdentity();  // in the body's frame
    int shape_index = -1;          // child index in the compound; -1 when it built nothing
};

struct PhysicsBody {
    std::uint64_t id = 0;
    BodyKind kind = BodyKind::fixed;
    GameObject* owner = nullptr;      // the object with the body
    Rigidbody* rigidbody = nullptr;   // the body itself, or the one a trigger rides on
    std::vector<BodyChild> children;  // a static body or trigger has exactly one
    btCollisionObject* object = nullptr;
    std::unique_ptr<btCollisionObject> owned;  // static bodies and triggers; a Rigidbody owns its own
    std::vector<ColliderShape> shapes;
    std::unique_ptr<btCompoundShape> compound;
    btTransform offset = btTransform::getIdentity();  // body frame relative to the owner's pose
    std::uint64_t owner_version = ~std::uint64_t{0};
    int layer = 0;
    bool has_shape = false;
    bool in_world = false;
    bool shape_dirty = true;
    bool dynamic = false;  // moved by Bullet (as added to the world)
    // Velocities going into the step: what a body hit with.
    btVector3 velocity_before{0, 0, 0};
    btVector3 angular_before{0, 0, 0};
    bool active_before = false;
};

}  // namespace talmesa
