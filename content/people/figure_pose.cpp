/*
 * Poses are built, mixed and measured here as joint rotations plus ankle goals, before anything is
 * written to a figure. A pose starts from the rest pose or another source, is blended toward
 * others, and may then have an arm overwritten by a reach. Arms are stored as local rotations, but
 * legs stay as goals in figure space until they are solved against the final pelvis. Reaching and
 * solving both read the pose as it stands, so the pelvis, and for arms the torso, must be settled
 * first.
 */
#include "content/people/figure_pose.hpp"

#include <algorithm>

#include "engine/anim/two_bone_ik.hpp"

namespace talmesa {

namespace {

constexpr glm::vec3 kX{1, 0, 0};
constexpr glm::vec3 kY{0, 1, 0};
constexpr glm::vec3 kZ{0, 0, 1};

glm::quat slerp(const glm::quat& a, const glm::quat& b, float w) { return glm::normalize(glm::slerp(a, b, w)); }

// Opposite directions cancel halfway: +z and -z at w 0.5 sum to zero, which cannot be normalized,
// so b is returned instead.
glm::vec3 mix_dir(glm::vec3 a, glm::vec3 b, float w) {
    const glm::vec3 m = glm::mix(a, b, w);
    const float len = glm::length(m);
    return len > 1e-5f ? m / len : b;
}

}  // namespace

glm::quat lean(float radians) { return glm::angleAxis(radians, kX); }
// A positive turn about +x carries +y toward +z but -y toward -z, so a hanging limb needs the
// negated angle to go forward.
glm::quat swing(float radians) { return glm::angleAxis(-radians, kX); }
glm::quat turn(float radians) { return glm::angleAxis(radians, kY); }
glm::quat tilt(float radians) { return glm::angleAxis(radians, kZ); }
glm::quat abduct(float radians, int side) { return glm::angleAxis(radians * side_sign(side), kZ); }

BodyPose rest_pose(const FigureProportions& p) {
    BodyPose pose;
    pose.pelvis_position = {0.0f, p.hip_height(), 0.0f};
    for (int side : {kLeft, kRight}) {
        pose.arm[side].upper = abduct(0.08f, side);
        pose.leg[side].ankle = {side_sign(side) * p.hip_width, p.ankle_height, 0.0f};
    }
    return pose;
}

// The weight is not clamped here, so direct callers must keep it within 0 to 1.
void blend_arm(BodyPose& into, const BodyPose& other, int side, float w) {
    ArmPose& a = into.arm[side];
    const ArmPose& b = other.arm[side];
    a.upper = slerp(a.upper, b.upper, w);
    a.lower = slerp(a.lower, b.lower, w);
    a.hand = slerp(a.hand, b.hand, w);
}

void blend_head(BodyPose& into, const BodyPose& other, float w) {
    into.neck = slerp(into.neck, other.neck, w);
    into.head = slerp(into.head, other.head, w);
}

void blend_pose(BodyPose& into, const BodyPose& other, float w) {
    w = std::clamp(w, 0.0f, 1.0f);
    if (w <= 0.0f) return;
    into.pelvis_position = glm::mix(into.pelvis_position, other.pelvis_position, w);
    into.pelvis = slerp(into.pelvis, other.pelvis, w);
    into.torso = slerp(into.torso, other.torso, w);
    blend_head(into, other, w);
    for (int side : {kLeft, kRight}) {
        blend_arm(into, other, side, w);
        LegGoal& a = into.leg[side];
        const LegGoal& b = other.leg[side];
        // Ankles mix in figure space, apart from the pelvis: if both poses share an ankle goal, it
        // stays put while the hips move.
        a.ankle = glm::mix(a.ankle, b.ankle, w);
        a.foot = slerp(a.foot, b.foot, w);
        a.knee = mix_dir(a.knee, b.knee, w);
    }
    into.phone = glm::mix(into.phone, other.phone, w);
    into.cup = glm::mix(into.cup, other.cup, w);
}

glm::vec3 PoseFrames::shoulder(const FigureProportions& p, int side) const {
    return torso_origin + torso * glm::vec3(side_sign(side) * p.shoulder_width, p.torso_length - p.shoulder_drop, 0.0f);
}

PoseFrames pose_frames(const BodyPose& pose, const FigureProportions& p) {
    PoseFrames f;
    f.torso_origin = pose.pelvis_position + pose.pelvis * glm::vec3(0.0f, p.waist_above_hip, 0.0f);
    f.torso = pose.pelvis * pose.torso;
    const glm::vec3 neck_origin = f.torso_origin + f.torso * glm::vec3(0.0f, p.torso_length, 0.0f);
    const glm::quat neck = f.torso * pose.neck;
    f.head_origin = neck_origin + neck * glm::vec3(0.0f, p.neck_length, 0.0f);
    f.head = neck * pose.head;
    return f;
}

glm::quat hand_frame(glm::vec3 fingers, glm::vec3 outside) {
    // The hand's own axes: fingers along -y, +x out of the back of the right hand.
    const glm::vec3 y = -glm::normalize(fingers);
    glm::vec3 x = outside - y * glm::dot(outside, y);
    // With outside parallel to the fingers nothing is left of x, so a world axis not close to y
    // stands in. It need not be perpendicular, hence the second projection below.
    if (glm::dot(x, x) < 1e-8f) x = glm::abs(y.x) < 0.9f ? kX : kZ;
    x = glm::normalize(x - y * glm::dot(x, y));
    const glm::vec3 z = glm::cross(x, y);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void reach_arm(BodyPose& pose, const FigureProportions& p, int side, glm::vec3 wrist, glm::vec3 elbow,
               glm::quat hand) {
    // The wrist is a point, so the torso origin is subtracted before rotating; the elbow is a
    // direction and is only rotated.
    const PoseFrames f = pose_frames(pose, p);
    const glm::quat to_torso = glm::inverse(f.torso);
    TwoBoneChain chain;
    chain.upper_length = p.upper_arm;
    chain.lower_length = p.lower_arm;
    chain.rest_pole = -kZ;  // elbows bend back
    const glm::vec3 root{side_sign(side) * p.shoulder_width, p.torso_length - p.shoulder_drop, 0.0f};
    const TwoBoneSolution s =
        solve_two_bone(chain, root, to_torso * (wrist - f.torso_origin), to_torso * elbow);
    ArmPose& arm = pose.arm[side];
    arm.upper = s.upper;
    arm.lower = s.lower;
    // Cancels the rotation gathered down to the lower arm, so the hand ends at the requested
    // figure-space rotation however the arm bent.
    arm.hand = glm::normalize(glm::inverse(f.torso * s.upper * s.lower) * hand);
}

LegJoints solve_leg(const BodyPose& pose, const FigureProportions& p, int side) {
    const LegGoal& goal = pose.leg[side];
    const glm::quat to_pelvis = glm::inverse(pose.pelvis);
    TwoBoneChain chain;
    chain.upper_length = p.upper_leg;
    chain.lower_length = p.lower_leg;
    chain.rest_pole = kZ;  // knees bend forward
    const glm::vec3 root{side_sign(side) * p.hip_width, 0.0f, 0.0f};
    const TwoBoneSolution s = solve_two_bone(chain, root, to_pelvis * (goal.ankle - pose.pelvis_position),
                                             to_pelvis * goal.knee);
    LegJoints out;
    out.upper = s.upper;
    out.lower = s.lower;
    out.foot = glm::normalize(glm::inverse(pose.pelvis * s.upper * s.lower) * goal.foot);
    return out;
}

// The pivot stays on the ground while the ankle turns about it. With ankle height 0.1,
// ball_forward 0.15 and pitch 30 degrees, the ankle rises to about 0.16 and moves 0.07 forward. At
// zero pitch both branches give the point ankle_height above the sole, so there is no jump between
// them.
glm::vec3 ankle_over(const FigureProportions& p, glm::vec3 sole, float pitch) {
    const glm::quat r = glm::angleAxis(pitch, kX);
    if (pitch >= 0.0f) {
        const glm::vec3 ball = sole + glm::vec3(0.0f, 0.0f, p.ball_forward);
        return ball + r * glm::vec3(0.0f, p.ankle_height, -p.ball_forward);
    }
    const glm::vec3 heel = sole - glm::vec3(0.0f, 0.0f, p.foot_back);
    return heel + r * glm::vec3(0.0f, p.ankle_height, p.foot_back);
}

}  // namespace talmesa
