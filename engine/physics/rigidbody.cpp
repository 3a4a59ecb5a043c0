/*
 * Wraps one Bullet rigid body whose settings are kept in plain fields and copied onto it by
 * apply_settings. Setters store their value and call settings_changed, which either hands the body
 * to the PhysicsWorld or reapplies settings in place; before the component is enabled only the
 * fields change. Velocities, forces and impulses skip the fields and go straight to the Bullet
 * body, which exists from construction.
 */
#include "engine/physics/rigidbody.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <cassert>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"

namespace talmesa {

namespace {
// Designers' drag (speed falls as e^-drag per second) as Bullet's damping,
// which keeps (1 - damping)^t of the speed.
btScalar damping_from_drag(float drag) { return static_cast<btScalar>(1.0 - std::exp(-static_cast<double>(drag))); }
}  // namespace

// The empty shape stands in until a real one is set, and apply_settings compares against its
// pointer to tell whether the body has any shape. There is no motion state, and inertia stays zero
// until apply_settings works it out.
Rigidbody::Rigidbody(float mass) : mass_(mass) {
    assert(mass > 0.0f);
    empty_shape_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, empty_shape_.get(), btVector3(0, 0, 0));
    body_ = std::make_unique<btRigidBody>(info);
}

Rigidbody::~Rigidbody() {
    // The world lets go of the body on disable, which always comes first.
    assert(!record_);
}

void Rigidbody::on_enable() {
    world_ = &scene().system<PhysicsWorld>();
    world_->add_rigidbody(*this);
}

void Rigidbody::on_disable() {
    if (world_) world_->remove_rigidbody(*this);
    world_ = nullptr;
}

bool Rigidbody::in_world() const { return record_ && record_->in_world; }

// With `rebuild` the world redoes the body; without it, the fields are reapplied directly using
// the world's current gravity.
void Rigidbody::settings_changed(bool rebuild) {
    if (!world_ || !record_) return;
    if (rebuild)
        world_->rigidbody_changed(*this);
    else
        apply_settings(world_->gravity());
}

void Rigidbody::set_mass(float mass) {
    assert(mass > 0.0f);
    mass_ = mass;
    settings_changed(true);
}

void Rigidbody::set_kinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    settings_changed(true);
}

void Rigidbody::set_use_gravity(bool on) {
    use_gravity_ = on;
    settings_changed(false);
}

void Rigidbody::set_drag(float drag) {
    assert(drag >= 0.0f);
    drag_ = drag;
    settings_changed(false);
}

void Rigidbody::set_angular_drag(float drag) {
    assert(drag >= 0.0f);
    angular_drag_ = drag;
    settings_changed(false);
}

void Rigidbody::set_freeze_rotation(glm::bvec3 freeze) {
    freeze_rotation_ = freeze;
    settings_changed(false);
}

void Rigidbody::set_continuous_collision(bool on) {
    continuous_ = on;
    settings_changed(false);
}

void Rigidbody::set_never_sleep(bool on) {
    never_sleep_ = on;
    settings_changed(false);
}

void Rigidbody::set_center_of_mass(glm::vec3 local) {
    center_of_mass_ = local;
    settings_changed(true);
}

glm::vec3 Rigidbody::velocity() const { return to_glm(body_->getLinearVelocity()); }

void Rigidbody::set_velocity(glm::vec3 v) {
    body_->setLinearVelocity(to_bt(v));
    // A sleeping body isn't integrated, so without waking it the new velocity would have no effect
    // until something else did.
    body_->activate(true);
}

glm::vec3 Rigidbody::angular_velocity() const { return to_glm(body_->getAngularVelocity()); }

void Rigidbody::set_angular_velocity(glm::vec3 w) {
    body_->setAngularVelocity(to_bt(w));
    body_->activate(true);
}

// Linear velocity plus spin crossed with the offset from the centre of mass, not the object's
// origin. Moving at (1,0,0) and spinning at (0,2,0), a point offset by (0,0,1) moves at (3,0,0).
glm::vec3 Rigidbody::point_velocity(glm::vec3 world_point) const {
    return to_glm(body_->getVelocityInLocalPoint(to_bt(world_point) - body_->getCenterOfMassPosition()));
}

// Forces and torques build up until the next Bullet step and act over its length, whereas impulses
// change velocity at once. Neither moves a kinematic body, whose inverse mass is zero.
void Rigidbody::add_force(glm::vec3 force) {
    body_->activate(true);
    body_->applyCentralForce(to_bt(force));
}

void Rigidbody::add_force_at_position(glm::vec3 force, glm::vec3 world_point) {
    body_->activate(true);
    body_->applyForce(to_bt(force), to_bt(world_point) - body_->getCenterOfMassPosition());
}

void Rigidbody::add_torque(glm::vec3 torque) {
    body_->activate(true);
    body_->applyTorque(to_bt(torque));
}

void Rigidbody::add_impulse(glm::vec3 impulse) {
    body_->activate(true);
    body_->applyCentralImpulse(to_bt(impulse));
}

void Rigidbody::add_impulse_at_position(glm::vec3 impulse, glm::vec3 world_point) {
    body_->activate(true);
    body_->applyImpulse(to_bt(impulse), to_bt(world_point) - body_->getCenterOfMassPosition());
}

bool Rigidbody::is_sleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::wake_up() { body_->activate(true); }

// Safe to repeat, as each branch undoes what the other set. Mass comes first because the inertia
// tensor and gravity force below are derived from it.
void Rigidbody::apply_settings(glm::vec3 gravity) {
    btRigidBody& b = *body_;
    btCollisionShape* shape = b.getCollisionShape();
    const bool has_shape = shape && shape != empty_shape_.get();
    if (kinematic_) {
        // Bullet's way: no mass, flagged kinematic, its velocity taken from how it moved.
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (has_shape) {
            shape->calculateLocalInertia(mass_, inertia);
        } else {
            // Nothing to take it from: a half-metre ball's worth.
            const btScalar i = 0.4f * mass_ * 0.25f;
            // A mass of 10 gives 1.0 about each axis; zero inertia would leave the body unable to
            // turn.
            inertia.setValue(i, i, i);
        }
        b.setMassProps(mass_, inertia);
        b.setCollisionFlags(b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        // Only forceActivationState can leave DISABLE_DEACTIVATION, which a kinematic or
        // never-sleeping spell leaves behind; activate alone would keep it.
        if (never_sleep_)
            b.forceActivationState(DISABLE_DEACTIVATION);
        else if (b.getActivationState() == DISABLE_DEACTIVATION)
            b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.updateInertiaTensor();
    // Drag 1 becomes damping of about 0.632, leaving 0.368 of the speed after a second; drag 0
    // gives no damping.
    b.setDamping(damping_from_drag(drag_), damping_from_drag(angular_drag_));
    b.setAngularFactor(btVector3(freeze_rotation_.x ? 0 : 1, freeze_rotation_.y ? 0 : 1, freeze_rotation_.z ? 0 : 1));
    if (use_gravity_) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(to_bt(gravity));
    } else {
        // Without this flag Bullet would overwrite the zero gravity when the body is added or the
        // world's gravity changes.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    if (continuous_ && has_shape) {
        // Swept as a ball that fits inside the body, once it moves more than half of that in a step.
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = 0.5f * (hi - lo);
        // The thinnest half extent decides: a 2 x 1 x 4 box gives 0.5, so sweeping starts beyond
        // 0.25 per step with a ball of radius 0.45.
        const btScalar inner = btMin(half.x(), btMin(half.y(), half.z()));
        b.setCcdMotionThreshold(0.5f * inner);
        b.setCcdSweptSphereRadius(0.9f * inner);
    } else {
        b.setCcdMotionThreshold(0);
        b.setCcdSweptSphereRadius(0);
    }
}

}  // namespace talmesa
