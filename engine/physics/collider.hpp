#pragma once
// What every collider shares. A collider on an object without a Rigidbody
// above it is a static body of its own; colliders on a Rigidbody's object and
// on its child objects make up that body's compound shape (a car, a ragdoll
// bone). A trigger collider never pushes anything: it reports what enters,
// stays in and leaves it (see PhysicsWorld).
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

class btCollisionShape;

namespace talmesa {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

// A built Bullet shape and whatever shared data it points into (a triangle
// mesh used by many copies), kept alive together.
struct ColliderShape {
    std::shared_ptr<btCollisionShape> shape;
    std::shared_ptr<const void> shared;
};

class Collider : public Component {
public:
    // In the object's own space (so it scales with the object).
    glm::vec3 center() const { return center_; }
    void set_center(glm::vec3 center);
    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger);
    // Surface response. A compound body takes its first collider's values.
    float friction() const { return friction_; }
    void set_friction(float friction);
    float restitution() const { return restitution_; }
    void set_restitution(float restitution);

    // The body this collider is part of (or rides on, for a trigger); null when
    // it is static or not in a world.
    Rigidbody* attached_rigidbody() const;

    // The Bullet shape at `scale` (the object's scale in the world), in world
    // units and centred on the shape's own origin. Null when there is nothing
    // to collide with (an empty mesh).
    virtual ColliderShape make_shape(glm::vec3 scale, PhysicsWorld& world) const = 0;
    // Called as it joins the world, well before make_shape: a chance to start
    // slow work (a big mesh's tree) that make_shape will then wait for.
    virtual void prepare_shape(PhysicsWorld& /*world*/) const {}

    void on_enable() override;
    void on_disable() override;

protected:
    // Shape parameters changed: the body is rebuilt before the next step.
    void shape_changed();

private:
    friend class PhysicsWorld;
    glm::vec3 center_{0.0f};
    bool is_trigger_ = false;
    float friction_ = 0.5f;
    float restitution_ = 0.0f;
    PhysicsWorld* world_ = nullptr;  // set while enabled
    PhysicsBody* body_ = nullptr;    // owned by the world
    bool placement_pending_ = false;
};

}  // namespace talmesa
