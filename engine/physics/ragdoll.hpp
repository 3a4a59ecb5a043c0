#pragma once
// A ragdoll: a jointed body (a figure's pelvis, spine, head and limbs) that
// goes limp under physics. While it is off it is only a description: no
// Bullet body, no constraint, no per-frame call. Switched on, it makes one
// Bullet body per bone where the bone's object is posed now, joins them with
// cone-twist joints (hips, shoulders, spine, neck) and hinges (knees, elbows)
// within the limits the description gives, throws them with the velocity
// given, and from then on moves the bones' objects to their bodies every
// frame until the bodies come to rest (Bullet puts them to sleep; a knock
// wakes them). The bones collide with the world as the ragdoll's object's
// layer does, but not with each other, and what they run into hears about
// it as a collision with `reported_as`.
//
// Bones are listed parents first. Each bone's body is a capsule hanging from
// its joint along the joint's -y (or rising along +y for the spine and head,
// by the sign of `center`), in the joint's own units: the object's scale in
// the world scales it.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

class btRigidBody;
class btCollisionShape;
class btTypedConstraint;
struct btDefaultMotionState;

namespace talmesa {

class PhysicsWorld;

enum class RagdollJointKind { cone_twist, hinge };

struct RagdollBone {
    Handle<GameObject> object;  // the joint it moves
    int parent = -1;            // the bone it hangs from (-1 for the root bone)
    glm::vec3 center{0.0f};     // the body's centre, in the joint's space
    float radius = 0.05f;       // of the capsule
    float length = 0.0f;        // of the capsule's straight part (0: a ball)
    float mass = 1.0f;          // kg
    float launch = 1.0f;        // share of the switch-on velocity this bone gets

    // How it turns against its parent, about its own joint. `axes` turns the
    // joint's frame (as the bone rests in its parent) to the constraint's:
    // a cone-twist twists about its x axis and swings about y (swing_y) and
    // z (swing_z); a hinge turns about its z axis, from low to high.
    RagdollJointKind kind = RagdollJointKind::cone_twist;
    glm::quat axes{1, 0, 0, 0};
    float swing_y = 0.5f;  // radians, half-angles of the cone
    float swing_z = 0.5f;
    float twist = 0.3f;    // radians either way
    float low = 0.0f;      // hinge, radians
    float high = 1.5f;
};

// Where a bone's joint stands now against its limits.
struct RagdollJointState {
    float swing = 0.0f;  // cone-twist: angle of the twist axis out of the cone's middle
    float twist = 0.0f;  // cone-twist: turn about the twist axis
    float hinge = 0.0f;  // hinge: its angle
};

class Ragdoll final : public Component {
public:
    Ragdoll();
    ~Ragdoll() override;

    // Filled in when the figure is built; read when switched on.
    std::vector<RagdollBone> bones;
    // Added upward to every bone on switching on, as a share of the speed
    // (a body hit by a car is lifted as well as thrown).
    float lift = 0.0f;
    // Called as it switches on, before the bodies are made from the bones'
    // pose (a figure shows its own parts again if it stood far away as one).
    std::function<void()> before_activate;
    // Who its bodies are to what they run into while it is on (a street prop
    // hears about being hit by this object); its own object when unset.
    Handle<GameObject> reported_as;

    // From the bones' current pose, each bone thrown with velocity × its launch.
    void activate(glm::vec3 velocity);
    // Back to a description; the bones stay where they lie.
    void deactivate();
    bool active() const { return !bodies_.empty(); }
    // Every body asleep (none moved for a while).
    bool resting() const;

    // --- for tests and tools (active only) ---
    glm::vec3 bone_position(std::size_t bone) const;  // the body's centre in the world
    glm::vec3 bone_velocity(std::size_t bone) const;
    RagdollJointState joint_state(std::size_t bone) const;

    void awake() override;
    void late_update() override;
    // Hidden, it asks for no fine steps (its late update, which would give
    // them back at rest, does not run); shown again, its late update asks anew.
    void on_disable() override;
    void on_destroy() override;

private:
    void write_pose();
    void release();
    // Asks the world for fine steps while the body tumbles.
    void set_fine_steps(bool wanted);

    PhysicsWorld* world_ = nullptr;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btDefaultMotionState>> states_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;  // one per bone with a parent, -1 marks none
    std::vector<int> joint_of_;                                // bone -> index in joints_, or -1
    std::vector<float> scale_;                                 // the bone's world scale when switched on
    float still_for_ = 0.0f;                                   // seconds every body has been nearly still
    bool fine_steps_ = false;                                  // asked of world_
};

}  // namespace talmesa
