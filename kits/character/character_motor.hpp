#pragma once
// A walking character: a kinematic capsule moved by sweeps through the
// scene's Bullet world (step up, slide along what it meets, step down), so it
// never passes through walls, climbs kerbs, keeps to the ground going down
// slopes and stairs, and falls when there is nothing under it.
//
// Game code calls move() once a frame with where to go; the motor moves in
// its update by the frame's time (in steps of at most a fixed step), turns
// smoothly toward where it goes and tells the figure's Animator:
//   speed (m/s over the ground), grounded, crouch, vertical_speed, jump (trigger).
// The object's origin is the capsule's bottom: the character's feet.
//
// It brings its own collider: a CapsuleCollider on a kinematic Rigidbody, so
// triggers and cars meet the character. Moving the object from outside (a
// teleport, a saved position) is fine: the next step starts from there.
#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

class btCapsuleShape;
class btCollisionObject;
class btConvexShape;

namespace talmesa {

class Animator;
class CapsuleCollider;
class PhysicsWorld;
class Rigidbody;

class CharacterMotor : public Component {
public:
    CharacterMotor();
    ~CharacterMotor() override;

    // --- how it moves ---
    float walk_speed = 1.6f;    // at a direction of length 0.5
    float run_speed = 5.0f;     // at length 1
    float crouch_speed = 1.1f;  // the most it goes while crouched
    float acceleration = 22.0f;      // m/s² on the ground, speeding up or stopping
    float air_acceleration = 6.0f;   // how much it steers in the air
    float turn_rate = 12.0f;         // per second: how fast the facing catches up
    float max_turn_degrees_per_second = 720.0f;
    float jump_height = 1.0f;   // metres the feet rise
    float jump_buffer = 0.15f;  // a press this long before landing still jumps
    float coyote_time = 0.1f;   // ... and this long after walking off an edge
    float gravity_scale = 1.0f;

    // --- its body ---
    float radius = 0.3f;
    float height = 1.8f;
    float crouch_height = 1.2f;
    float step_height = 0.35f;        // kerbs and stairs up to this are walked up
    float max_slope_degrees = 50.0f;  // steeper is a wall, and slid down
    float skin = 0.02f;               // kept between the capsule and what it touches
    std::uint32_t collision_layers = 0xFFFFFFFFu;

    // The figure told about the motion; found under the object at start if unset.
    Handle<Animator> animator;

    // Where to go this frame, in the world: x and z count, y is ignored; the
    // length picks the speed (up to 0.5 walks, 1 runs). Crouch while held.
    // A jump happens once per press: holding it down doesn't jump again.
    void move(glm::vec3 direction, bool crouch, bool jump);

    bool grounded() const { return grounded_; }
    bool crouching() const { return crouched_; }
    glm::vec3 velocity() const { return velocity_; }
    float ground_speed() const { return glm::length(glm::vec2(velocity_.x, velocity_.z)); }
    glm::vec3 ground_normal() const { return ground_normal_; }
    // Heading in degrees (0 faces +z, 90 faces +x).
    float heading() const { return heading_; }
    int jump_count() const { return jumps_; }
    float current_height() const { return crouched_ ? crouch_height : height; }

    // Puts the character somewhere at once, standing still.
    void teleport(glm::vec3 feet, float heading_degrees);

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // One step of the motion (update runs these; tests may too).
    void step(float dt) { step_ns(to_nanos(dt)); }
    void step_ns(Nanos length);

private:
    struct Sweep {
        float fraction = 1.0f;
        glm::vec3 normal{0.0f};
        glm::vec3 point{0.0f};
    };

    PhysicsWorld* physics() const;
    btConvexShape& shape(bool crouched);
    std::optional<Sweep> sweep(glm::vec3 from, glm::vec3 to, bool crouched);
    bool overlaps(glm::vec3 feet, bool crouched);
    glm::vec3 recover(glm::vec3 feet, bool crouched);
    btCollisionObject& probe_at(glm::vec3 feet, bool crouched);
    glm::vec3 slide(glm::vec3 feet, glm::vec3 motion, bool horizontal_walls, bool* hit_ground, bool* hit_ceiling);
    bool walkable(glm::vec3 normal) const;
    bool supported(const Sweep& hit, glm::vec3 feet);
    void walk_step(glm::vec3& feet, glm::vec3 motion);
    void air_step(glm::vec3& feet, glm::vec3 motion);
    void turn_toward(glm::vec3 direction, float dt);
    void tell_animator(bool jumped);
    void fit_collider();

    // What move() asked for, used up by the next step of a frame.
    glm::vec3 wish_{0.0f};
    bool wish_crouch_ = false;
    bool jump_held_ = false;
    // The jump buffer left on a press not yet jumped, and the time off the
    // ground, in whole nanoseconds of frame time: each window closes on the
    // step that reaches its end.
    Nanos jump_wanted_ns_ = 0;

    glm::vec3 horizontal_velocity_{0.0f};
    float vertical_speed_ = 0.0f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 ground_normal_{0.0f, 1.0f, 0.0f};
    float heading_ = 0.0f;
    Nanos since_grounded_ns_ = 0;
    bool grounded_ = false;
    bool crouched_ = false;
    bool jumped_this_frame_ = false;
    int jumps_ = 0;

    std::unique_ptr<btCapsuleShape> standing_;
    std::unique_ptr<btCapsuleShape> crouched_shape_;
    std::unique_ptr<btCollisionObject> probe_;
    float built_radius_ = -1.0f, built_height_ = -1.0f, built_crouch_ = -1.0f;
    Handle<Rigidbody> body_;
    Handle<CapsuleCollider> collider_;
};

}  // namespace talmesa
