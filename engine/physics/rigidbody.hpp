#pragma once
// A moving body. Its shape is every collider on its object and on child
// objects down to the next Rigidbody; with no collider at all it still falls,
// it just touches nothing. Dynamic bodies write their pose back to the object
// after each physics step; kinematic ones follow their object.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

class btRigidBody;
class btEmptyShape;

namespace talmesa {

class PhysicsWorld;
struct PhysicsBody;

class Rigidbody final : public Component {
public:
    explicit Rigidbody(float mass = 1.0f);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float mass);
    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    // Per-second slowdown as game designers tune it: 0 is none, 1 loses about
    // two thirds of the speed each second.
    float drag() const { return drag_; }
    void set_drag(float drag);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float drag);
    // Rotation about the world's axes can be locked (a character stays upright).
    glm::bvec3 freeze_rotation() const { return freeze_rotation_; }
    void set_freeze_rotation(glm::bvec3 freeze);
    // Swept tests against tunnelling for small fast bodies.
    bool continuous_collision() const { return continuous_; }
    void set_continuous_collision(bool on);
    // Never put to sleep (the car's chassis: the vehicle pushes it every step).
    bool never_sleep() const { return never_sleep_; }
    void set_never_sleep(bool on);
    // Where the mass sits, in the object's space (a car's is low, so it does not roll).
    glm::vec3 center_of_mass() const { return center_of_mass_; }
    void set_center_of_mass(glm::vec3 local);

    // Velocities; setting wakes the body.
    glm::vec3 velocity() const;
    void set_velocity(glm::vec3 v);
    glm::vec3 angular_velocity() const;
    void set_angular_velocity(glm::vec3 w);
    // Velocity of a world point moving with the body.
    glm::vec3 point_velocity(glm::vec3 world_point) const;

    // Forces act over the next step; impulses change the velocity at once.
    void add_force(glm::vec3 force);
    void add_force_at_position(glm::vec3 force, glm::vec3 world_point);
    void add_torque(glm::vec3 torque);
    void add_impulse(glm::vec3 impulse);
    void add_impulse_at_position(glm::vec3 impulse, glm::vec3 world_point);

    bool is_sleeping() const;
    void wake_up();

    // For the kits (a raycast vehicle's chassis). Lives as long as this component.
    btRigidBody& bullet_body() const { return *body_; }
    // In a world: enabled, shown and built.
    bool in_world() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    // Mass, inertia, flags, damping and factors onto the Bullet body, for the
    // shape it has now.
    void apply_settings(glm::vec3 gravity);
    void settings_changed(bool rebuild);

    std::unique_ptr<btEmptyShape> empty_shape_;
    std::unique_ptr<btRigidBody> body_;
    PhysicsWorld* world_ = nullptr;  // set while enabled
    PhysicsBody* record_ = nullptr;  // owned by the world
    float mass_;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    glm::bvec3 freeze_rotation_{false};
    glm::vec3 center_of_mass_{0.0f};
    bool kinematic_ = false;
    bool use_gravity_ = true;
    bool continuous_ = false;
    bool never_sleep_ = false;
};

}  // namespace talmesa
