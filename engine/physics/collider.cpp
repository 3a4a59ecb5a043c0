/*
 * Holds the settings colliders share and tells the physics world when they change. Enabling sets
 * world_ and disabling clears it; in between, each change queues the collider for its body's
 * rebuild, and outside that a change is just stored.
 */
#include "engine/physics/collider.hpp"

#include "engine/core/scene.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"

namespace talmesa {

void Collider::set_center(glm::vec3 center) {
    center_ = center;
    shape_changed();
}

void Collider::set_trigger(bool trigger) {
    if (trigger == is_trigger_) return;
    is_trigger_ = trigger;
    shape_changed();
}

// Needs a rebuild too, since that is where friction is copied to the Bullet object.
void Collider::set_friction(float friction) {
    friction_ = friction;
    shape_changed();
}

void Collider::set_restitution(float restitution) {
    restitution_ = restitution;
    shape_changed();
}

Rigidbody* Collider::attached_rigidbody() const { return body_ ? body_->rigidbody : nullptr; }

void Collider::on_enable() {
    world_ = &scene().system<PhysicsWorld>();
    world_->add_collider(*this);
}

void Collider::on_disable() {
    if (world_) world_->remove_collider(*this);
    world_ = nullptr;
}

void Collider::shape_changed() {
    if (world_) world_->collider_changed(*this);
}

}  // namespace talmesa
