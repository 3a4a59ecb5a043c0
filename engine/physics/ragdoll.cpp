#include "engine/physics/ragdoll.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_world.hpp"

namespace talmesa {

namespace {

// Limp, not floppy: enough damping that a body thrown down comes to rest in
// a second or two instead of rocking on the pavement.
constexpr btScalar kLinearDamping = 0.1f;
constexpr btScalar kAngularDamping = 0.85f;
constexpr btScalar kFriction = 1.2f;
constexpr btScalar kRollingFriction = 0.05f;
constexpr btScalar kSleepLinear = 0.5f;
constexpr btScalar kSleepAngular = 0.8f;
// Limits give a little before they hold: a hard stop makes limbs buzz.
constexpr btScalar kSettleLinear = 0.25f;
constexpr btScalar kSettleAngular = 1.0f;
constexpr float kSettleSeconds = 0.75f;
constexpr btScalar kLimitSoftness = 0.9f;
constexpr btScalar kLimitBias = 0.3f;
constexpr btScalar kLimitRelaxation = 1.0f;

float scale_of(const GameObject& o) {
    const glm::vec3 s = o.transform().lossy_scale();
    const float k = (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
    return k > 1e-4f ? k : 1.0f;
}

float wrap_angle(float a) {
    constexpr float pi = 3.14159265358979f;
    while (a > pi) a -= 2.0f * pi;
    while (a < -pi) a += 2.0f * pi;
    return a;
}

}  // namespace

Ragdoll::Ragdoll() = default;

void Ragdoll::awake() {
    // Off until switched on: no frame calls while it is only a description.
    if (!active()) set_enabled(false);
}

Ragdoll::~Ragdoll() { release(); }

void Ragdoll::activate(glm::vec3 velocity) {
    if (active()) return;
    if (before_activate) before_activate();
    world_ = &scene().system<PhysicsWorld>();
    btDiscreteDynamicsWorld& bw = world_->bullet_world();
    const int layer = game_object().layer();
    const int group = static_cast<int>(1u << layer);
    const int mask = static_cast<int>(world_->layer_mask(layer));
    const float speed = glm::length(velocity);

    const std::size_t n = bones.size();
    shapes_.reserve(n);
    states_.reserve(n);
    bodies_.reserve(n);
    joint_of_.assign(n, -1);
    scale_.assign(n, 1.0f);
    std::vector<btTransform> joint_pose(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RagdollBone& bone = bones[i];
        GameObject* o = bone.object.get();
        const float s = o ? scale_of(*o) : 1.0f;
        scale_[i] = s;
        joint_pose[i] = o ? to_bt(o->transform().position(), o->transform().rotation()) : btTransform::getIdentity();
        std::unique_ptr<btCollisionShape> shape;
        if (bone.length > 0.0f)
            shape = std::make_unique<btCapsuleShape>(bone.radius * s, bone.length * s);
        else
            shape = std::make_unique<btSphereShape>(bone.radius * s);
        const btTransform pose = joint_pose[i] * btTransform(btQuaternion::getIdentity(), to_bt(bone.center * s));
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(bone.mass, inertia);
        auto state = std::make_unique<btDefaultMotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(bone.mass, state.get(), shape.get(), inertia);
        info.m_linearDamping = kLinearDamping;
        info.m_angularDamping = kAngularDamping;
        info.m_friction = kFriction;
        info.m_rollingFriction = kRollingFriction;
        info.m_restitution = 0.0f;
        info.m_linearSleepingThreshold = kSleepLinear;
        info.m_angularSleepingThreshold = kSleepAngular;
        auto body = std::make_unique<btRigidBody>(info);
        // Thin limbs at car speeds: swept, so they cannot pass through the kerb.
        body->setCcdMotionThreshold(bone.radius * s);
        body->setCcdSweptSphereRadius(0.8f * bone.radius * s);
        body->setLinearVelocity(to_bt(velocity * bone.launch + glm::vec3(0.0f, lift * speed * bone.launch, 0.0f)));
        shapes_.push_back(std::move(shape));
        states_.push_back(std::move(state));
        bodies_.push_back(std::move(body));
    }
    // The bones pass through each other; their joints keep them apart enough.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            bodies_[i]->setIgnoreCollisionCheck(bodies_[j].get(), true);
            bodies_[j]->setIgnoreCollisionCheck(bodies_[i].get(), true);
        }
    GameObject& as = reported_as ? *reported_as.get() : game_object();
    for (std::size_t i = 0; i < n; ++i) {
        bw.addRigidBody(bodies_[i].get(), group, mask);
        bodies_[i]->setGravity(to_bt(world_->gravity()));
        world_->report_collisions(*bodies_[i], as);
    }

    for (std::size_t i = 0; i < n; ++i) {
        const RagdollBone& bone = bones[i];
        if (bone.parent < 0 || static_cast<std::size_t>(bone.parent) >= i) continue;
        const std::size_t p = static_cast<std::size_t>(bone.parent);
        btRigidBody& a = *bodies_[p];
        btRigidBody& b = *bodies_[i];
        // The joint sits at the child's joint, turned as the parent is (the
        // bone's rest), then by the joint's own axes.
        const btTransform joint_world(joint_pose[p].getRotation() * to_bt(bone.axes), joint_pose[i].getOrigin());
        const btTransform frame_a = a.getWorldTransform().inverse() * joint_world;
        const btTransform frame_b = b.getWorldTransform().inverse() * joint_world;
        std::unique_ptr<btTypedConstraint> c;
        if (bone.kind == RagdollJointKind::hinge) {
            auto hinge = std::make_unique<btHingeConstraint>(a, b, frame_a, frame_b);
            // Bullet measures a hinge the other way round: B's turn seen from A, negated.
            hinge->setLimit(-bone.high, -bone.low, kLimitSoftness, kLimitBias, kLimitRelaxation);
            c = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(a, b, frame_a, frame_b);
            cone->setLimit(bone.swing_z, bone.swing_y, bone.twist, kLimitSoftness, kLimitBias, kLimitRelaxation);
            c = std::move(cone);
        }
        bw.addConstraint(c.get(), true);
        joint_of_[i] = static_cast<int>(joints_.size());
        joints_.push_back(std::move(c));
    }
    set_fine_steps(true);
    set_enabled(true);
}

void Ragdoll::deactivate() {
    release();
    set_enabled(false);
}

void Ragdoll::set_fine_steps(bool wanted) {
    if (wanted == fine_steps_ || !world_) return;
    fine_steps_ = wanted;
    world_->want_fine_steps(wanted);
}

void Ragdoll::release() {
    set_fine_steps(false);
    if (world_) {
        btDiscreteDynamicsWorld& bw = world_->bullet_world();
        for (auto& c : joints_) bw.removeConstraint(c.get());
        for (auto& b : bodies_) {
            world_->stop_reporting(*b);
            bw.removeRigidBody(b.get());
        }
    }
    joints_.clear();
    bodies_.clear();
    states_.clear();
    shapes_.clear();
    joint_of_.clear();
    world_ = nullptr;
}

bool Ragdoll::resting() const {
    for (const auto& b : bodies_)
        if (b->isActive()) return false;
    return true;
}

glm::vec3 Ragdoll::bone_position(std::size_t bone) const {
    return to_glm(bodies_.at(bone)->getWorldTransform().getOrigin());
}

glm::vec3 Ragdoll::bone_velocity(std::size_t bone) const { return to_glm(bodies_.at(bone)->getLinearVelocity()); }

RagdollJointState Ragdoll::joint_state(std::size_t bone) const {
    RagdollJointState out;
    const int j = joint_of_.at(bone);
    if (j < 0) return out;
    const btTypedConstraint& c = *joints_[static_cast<std::size_t>(j)];
    btTransform fa, fb;
    if (bones[bone].kind == RagdollJointKind::hinge) {
        const auto& h = static_cast<const btHingeConstraint&>(c);
        fa = h.getAFrame();
        fb = h.getBFrame();
    } else {
        const auto& k = static_cast<const btConeTwistConstraint&>(c);
        fa = k.getAFrame();
        fb = k.getBFrame();
    }
    const btQuaternion qa = c.getRigidBodyA().getWorldTransform().getRotation() * fa.getRotation();
    const btQuaternion qb = c.getRigidBodyB().getWorldTransform().getRotation() * fb.getRotation();
    const glm::quat rel = glm::normalize(to_glm(qa.inverse() * qb));
    if (bones[bone].kind == RagdollJointKind::hinge) {
        out.hinge = wrap_angle(2.0f * std::atan2(rel.z, rel.w));
    } else {
        const glm::vec3 axis = rel * glm::vec3(1, 0, 0);
        out.swing = std::acos(std::clamp(axis.x, -1.0f, 1.0f));
        out.twist = wrap_angle(2.0f * std::atan2(rel.x, rel.w));
    }
    return out;
}

void Ragdoll::write_pose() {
    // Parents first, as the bones are listed: a child is placed under where
    // its parent has just gone.
    for (std::size_t i = 0; i < bodies_.size() && i < bones.size(); ++i) {
        GameObject* o = bones[i].object.get();
        if (!o) continue;
        const btTransform& body = bodies_[i]->getWorldTransform();
        const btTransform joint = body * btTransform(btQuaternion::getIdentity(), to_bt(-bones[i].center * scale_[i]));
        o->transform().set_position_and_rotation(position_of(joint), rotation_of(joint));
    }
}

void Ragdoll::late_update() {
    // Once every body sleeps the bones are where they will stay; a knock that
    // wakes one asks for fine steps again.
    const bool tumbling = active() && !resting();
    set_fine_steps(tumbling);
    if (!tumbling) return;
    write_pose();
    // A body lying nearly still is put to sleep as a whole, rather than left
    // to creep for as long as Bullet's own count lets one limb or another
    // wobble; a knock wakes it again.
    bool still = true;
    for (const auto& b : bodies_)
        if (b->getLinearVelocity().length2() > kSettleLinear * kSettleLinear ||
            b->getAngularVelocity().length2() > kSettleAngular * kSettleAngular)
            still = false;
    still_for_ = still ? still_for_ + clock().delta_time() : 0.0f;
    if (still_for_ >= kSettleSeconds) {
        for (auto& b : bodies_) {
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->setActivationState(ISLAND_SLEEPING);
        }
        still_for_ = 0.0f;
    }
}

void Ragdoll::on_disable() { set_fine_steps(false); }

void Ragdoll::on_destroy() { release(); }

}  // namespace talmesa
