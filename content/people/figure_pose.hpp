#pragma once
// A figure's pose in the terms animation thinks in: where the pelvis is and
// how the spine, neck, head and arms turn, and where each ankle should be
// with its foot's rotation. Poses blend in these terms; the legs are then
// reached with two-bone IK, so blended feet still land where they should.
//
// Figure space is the figure root's: origin on the ground between the feet,
// +y up, +z forward, +x to the right. Side 0 is the left (-x), 1 the right.
#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/people/figure_proportions.hpp"

namespace talmesa {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr float side_sign(int side) { return side == kLeft ? -1.0f : 1.0f; }

// Rotations named by what they do to a body part.
glm::quat lean(float radians);   // an upright part (spine, head) tips forward
glm::quat swing(float radians);  // a hanging limb swings forward (elbow flexes forward)
glm::quat turn(float radians);   // about the vertical, +z toward +x
glm::quat tilt(float radians);   // about the forward axis, +y toward -x
// A hanging arm lifts out to its own side.
glm::quat abduct(float radians, int side);

struct ArmPose {
    glm::quat upper{1, 0, 0, 0};  // relative to the torso
    glm::quat lower{1, 0, 0, 0};  // relative to the upper arm
    glm::quat hand{1, 0, 0, 0};   // relative to the lower arm
};

struct LegGoal {
    glm::vec3 ankle{0.0f};         // figure space
    glm::quat foot{1, 0, 0, 0};    // figure space
    glm::vec3 knee{0.0f, 0.0f, 1.0f};  // where the knee points, figure space
};

struct BodyPose {
    glm::vec3 pelvis_position{0.0f};  // the pelvis joint (between the hips), figure space
    glm::quat pelvis{1, 0, 0, 0};     // figure space
    glm::quat torso{1, 0, 0, 0};      // relative to the pelvis
    glm::quat neck{1, 0, 0, 0};
    glm::quat head{1, 0, 0, 0};
    std::array<ArmPose, 2> arm;
    std::array<LegGoal, 2> leg;
    float phone = 0.0f;  // props shown above one half
    float cup = 0.0f;
};

// Standing straight, arms hanging a little away from the body.
BodyPose rest_pose(const FigureProportions& p);

// Moves `into` toward `other` by w (0 keeps it, 1 takes the other).
void blend_pose(BodyPose& into, const BodyPose& other, float w);
void blend_arm(BodyPose& into, const BodyPose& other, int side, float w);
void blend_head(BodyPose& into, const BodyPose& other, float w);

// Where things are in figure space for a pose.
struct PoseFrames {
    glm::vec3 torso_origin{0.0f};
    glm::quat torso{1, 0, 0, 0};
    glm::vec3 head_origin{0.0f};
    glm::quat head{1, 0, 0, 0};
    glm::vec3 shoulder(const FigureProportions& p, int side) const;
    // A point given in the head's space (the ear, the mouth).
    glm::vec3 on_head(glm::vec3 local) const { return head_origin + head * local; }
};
PoseFrames pose_frames(const BodyPose& pose, const FigureProportions& p);

// Sets the arm so the wrist lands on `wrist` (figure space, as near as it
// reaches), the elbow toward `elbow`, and the hand turned to `hand` (figure space).
void reach_arm(BodyPose& pose, const FigureProportions& p, int side, glm::vec3 wrist, glm::vec3 elbow, glm::quat hand);

// A hand frame in figure space from where its fingers point and where the
// hand's +x faces: the back of the right hand, the palm of the left (both
// hands are one mesh, thumb forward).
glm::quat hand_frame(glm::vec3 fingers, glm::vec3 outside);

// The local rotations of a leg's joints that reach its goal.
struct LegJoints {
    glm::quat upper{1, 0, 0, 0};
    glm::quat lower{1, 0, 0, 0};
    glm::quat foot{1, 0, 0, 0};
};
LegJoints solve_leg(const BodyPose& pose, const FigureProportions& p, int side);

// The ankle of a foot resting on the ground at `sole` (figure space, sole
// height) when it is pitched toes-down by `pitch` (negative: toes up), rolling
// on its ball or heel.
glm::vec3 ankle_over(const FigureProportions& p, glm::vec3 sole, float pitch);

}  // namespace talmesa
