// The named poses of the figures: the whole-body ones (pick up, dances, sit,
// fall) as poses of their own, the arm ones laid over the body's pose.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "content/people/figure_animation.hpp"

namespace talmesa {

namespace {

// Builds the target poses for the figures' gestures from the proportions, the running clock time_
// and, for some, the seconds since the gesture began. The whole-body functions start from
// rest_pose and return a new pose. The arm functions change the caller's pose in place by a weight
// w: they copy it to a target, pose the target fully, then blend parts of it back. Where a hand
// must meet a point on the body, the torso and head are set first, the frames are taken from them,
// and reach_arm solves the arm last. All are const, so nothing carries over from frame to frame.
// Lengths are in metres and angles in radians, with y up, z forward and the left side on negative
// x.
constexpr float kTwoPi = glm::two_pi<float>();
constexpr float kPi = glm::pi<float>();
constexpr glm::vec3 kX{1, 0, 0};

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Eases from 0 to 1 with no slope at either end, so 0.25 gives about 0.16 and 0.5 gives 0.5. The
// clamp lets callers pass times well before or after the ramp, which then read as exactly 0 or 1.
float smooth01(float x) {
    x = saturate(x);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

// The pelvis, torso and feet hold still throughout but for a slight extra bend; only the reach
// changes with time. It grows from 0.4 s to 0.7 s, stays full until 1.2 s and is gone by 1.6 s.
// The offsets are written for a figure 1.80 m tall, and hs scales them to this one.
BodyPose FigureAnimation::pick_up_pose(float since) const {
    const float hs = p_.height / 1.80f;
    BodyPose pose = rest_pose(p_);
    // Knees bent, hips back, back bent over, one hand down to the ground, the
    // other on its knee; a small reach for the thing once down.
    const float reach = smooth01((since - 0.4f) / 0.3f) * (1.0f - smooth01((since - 1.2f) / 0.4f));
    pose.pelvis_position = {0.0f, p_.hip_height() - 0.38f * hs, -0.12f * hs};
    pose.pelvis = lean(0.55f);
    pose.torso = lean(0.45f + 0.08f * reach);
    pose.neck = lean(-0.35f);
    pose.head = lean(-0.25f);
    pose.leg[kLeft].ankle = {-0.12f * hs, p_.ankle_height, 0.16f * hs};
    pose.leg[kRight].ankle = {0.13f * hs, p_.ankle_height, -0.12f * hs};
    for (int side : {kLeft, kRight}) {
        pose.leg[side].foot = turn(side_sign(side) * 0.12f);
        pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.25f, 0.0f, 1.0f));
    }
    // The hand hovers 10 cm up and, at full reach, sinks to 7 cm while going 5 cm further forward.
    // The height is left unscaled because the ground is at the same place for every figure.
    const glm::vec3 ground{0.17f * hs, 0.07f + 0.03f * (1.0f - reach), (0.40f + 0.05f * reach) * hs};
    reach_arm(pose, p_, kRight, ground, {0.6f, 0.2f, -0.5f}, hand_frame({0.0f, -1.0f, 0.35f}, kX));
    // The other hand rests on its knee.
    const LegJoints left = solve_leg(pose, p_, kLeft);
    // The pose stores the leg as an ankle place and a knee direction, so the knee's position has
    // to be rebuilt from the solved thigh. This must come after the pelvis and left leg are set,
    // or the hand would rest where the knee is not. The thigh's rotation is relative to the
    // pelvis, hence the product of the two.
    const glm::vec3 hip = pose.pelvis_position + pose.pelvis * glm::vec3(-p_.hip_width, 0.0f, 0.0f);
    const glm::vec3 knee = hip + pose.pelvis * left.upper * glm::vec3(0.0f, -p_.upper_leg, 0.0f);
    reach_arm(pose, p_, kLeft, knee + glm::vec3(-0.02f, 0.07f, 0.03f), {-0.8f, 0.0f, -0.4f},
              hand_frame({0.0f, -0.6f, 1.0f}, kX));
    return pose;
}

// Every dance is a function of time_ alone, so it keeps the beat whenever it is blended in. Values
// of which other than 1 and 2 give the third dance. The ankles are set as places of their own, so
// the hips can move over feet that stay put.
BodyPose FigureAnimation::dance_pose(int which) const {
    const float hs = p_.height / 1.80f;
    const float ah = p_.ankle_height;
    BodyPose pose = rest_pose(p_);
    const float beat = time_ * 2.0f;  // 120 beats a minute
    if (which == 1) {
        // Bounce on every beat, arms pumping in turn.
        const float bounce = 0.5f - 0.5f * std::cos(kTwoPi * beat);
        // Half the frequency of the bounce: the hips go left and right once in two beats, which is
        // one second, while the body dips once in each beat.
        const float sway = std::sin(kPi * beat);
        pose.pelvis_position = {0.03f * sway * hs, p_.hip_height() - (0.05f + 0.06f * bounce) * hs, 0.0f};
        pose.pelvis = turn(0.15f * sway);
        pose.torso = turn(-0.1f * sway) * lean(0.1f + 0.05f * bounce);
        pose.head = lean(0.12f * bounce - 0.05f);
        for (int side : {kLeft, kRight}) {
            pose.leg[side].ankle = {side_sign(side) * 0.17f * hs, ah, 0.0f};
            pose.leg[side].foot = turn(side_sign(side) * 0.3f);
            pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.4f, 0.0f, 1.0f));
            // Half a cycle per step of side puts the two arms in opposition, one pumping up while
            // the other comes down.
            const float pump = std::sin(kPi * beat + static_cast<float>(side) * kPi);
            pose.arm[side].upper = swing(0.6f + 0.5f * pump) * abduct(0.35f, side);
            pose.arm[side].lower = swing(1.7f - 0.3f * pump);
            pose.arm[side].hand = swing(0.2f);
        }
    } else if (which == 2) {
        // Hips swaying side to side, both arms up overhead.
        const float s = std::sin(kPi * beat);
        pose.pelvis_position = {0.07f * s * hs, p_.hip_height() - (0.04f + 0.02f * std::abs(s)) * hs, 0.0f};
        pose.pelvis = tilt(0.12f * s) * turn(0.1f * std::sin(kTwoPi * beat));
        pose.torso = tilt(-0.2f * s);
        pose.head = tilt(0.1f * s);
        for (int side : {kLeft, kRight}) {
            pose.leg[side].ankle = {side_sign(side) * 0.15f * hs, ah, 0.02f * side_sign(side)};
            pose.leg[side].foot = turn(side_sign(side) * 0.2f);
            pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.2f, 0.0f, 1.0f));
            // The offset of 1.3 between the sides keeps the raised arms from swaying as mirror
            // images, while the forearms below run at twice the rate and in opposition.
            const float wave = std::sin(kPi * beat + static_cast<float>(side) * 1.3f);
            pose.arm[side].upper = abduct(2.6f + 0.15f * wave, side) * swing(0.2f);
            pose.arm[side].lower = swing(0.5f + 0.3f * std::sin(kTwoPi * beat + static_cast<float>(side) * kPi));
            pose.arm[side].hand = swing(0.3f);
        }
    } else {
        // Step and touch, the right hand pointing up and down across the
        // body on the beat, the left on its hip.
        const float s = std::sin(kPi * beat);
        const float u = beat - std::floor(beat);
        const bool even = static_cast<int>(std::floor(beat)) % 2 == 0;
        const float snap = smooth01(u / 0.25f);
        // On even beats the arm goes from down to up, on odd beats back again, each within the
        // first quarter of the beat (an eighth of a second). The ends meet: an even beat finishes
        // at 1, and the odd one starts at 1 - 0 = 1, so the arm never jumps.
        const float up = even ? snap : 1.0f - snap;
        pose.pelvis_position = {0.06f * s * hs, p_.hip_height() - 0.04f * hs, 0.0f};
        pose.pelvis = turn(0.12f * s);
        pose.torso = tilt(-0.06f * s);
        pose.head = lean(0.08f * std::sin(kTwoPi * beat)) * turn(0.2f * (up - 0.5f));
        // Lifts the stepping foot during the first half of each beat. It is 0 on the beat itself,
        // just where s changes sign and the step passes to the other foot, so neither foot pops
        // off the ground.
        const float tap = std::max(0.0f, std::sin(kTwoPi * beat));
        // The left foot steps out while s is positive, the right while it is negative. At s = 1
        // the left ankle is 0.24 m out, and at s = 0 it is back at 0.10 m, before scaling.
        pose.leg[kLeft].ankle = {-(0.10f + 0.14f * std::max(0.0f, s)) * hs, ah + (s > 0.0f ? 0.04f * tap : 0.0f), 0.0f};
        pose.leg[kRight].ankle = {(0.10f + 0.14f * std::max(0.0f, -s)) * hs, ah + (s < 0.0f ? 0.04f * tap : 0.0f), 0.0f};
        for (int side : {kLeft, kRight}) {
            pose.leg[side].foot = turn(side_sign(side) * 0.2f);
            pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.2f, 0.0f, 1.0f));
        }
        const glm::quat point_up = abduct(2.5f, kRight) * swing(0.3f);
        const glm::quat point_down = swing(0.6f) * abduct(-0.35f, kRight);
        pose.arm[kRight].upper = glm::normalize(glm::slerp(point_down, point_up, up));
        pose.arm[kRight].lower = swing(0.1f);
        // The left hand on the hip, palm in, elbow out.
        const PoseFrames f = pose_frames(pose, p_);
        // Taken from the torso's frame, so the hand follows the hip as the body turns and sways.
        // The pelvis and torso must be final before the frames are read.
        const glm::vec3 hip = f.torso_origin + f.torso * glm::vec3(-(p_.waist_half_width + 0.03f), 0.04f, -0.01f);
        reach_arm(pose, p_, kLeft, hip + glm::vec3(-0.02f, 0.07f, 0.0f), f.torso * glm::vec3(-1.0f, 0.0f, -0.5f),
                  hand_frame(f.torso * glm::vec3(0.3f, -1.0f, 0.25f), kX));
    }
    return pose;
}

// A still pose with no time in it. The hands go to fixed places in the figure's own space, not the
// torso's, so changing the lean moves the shoulders and bends the arms but leaves the hands on the
// wheel.
BodyPose FigureAnimation::sit_pose() const {
    const float hs = p_.height / 1.80f;
    BodyPose pose = rest_pose(p_);
    // On a car seat: hips at seat height, thighs forward, feet on the floor
    // ahead, leaning back a little, both hands on the wheel.
    pose.pelvis_position = {0.0f, p_.sit_hip_height(), 0.0f};
    pose.pelvis = lean(-0.18f);
    pose.torso = lean(0.05f);
    pose.neck = lean(0.1f);
    pose.head = lean(0.02f);
    for (int side : {kLeft, kRight}) {
        pose.leg[side].ankle = {side_sign(side) * 0.14f * hs, p_.ankle_height, 0.50f * hs};
        pose.leg[side].foot = turn(side_sign(side) * 0.1f) * glm::angleAxis(-0.2f, kX);
        // The knee direction points mostly upward here, unlike the standing poses, so that the
        // raised knees bend up over the feet instead of straight ahead.
        pose.leg[side].knee = glm::normalize(glm::vec3(side_sign(side) * 0.15f, 1.0f, 0.6f));
        const glm::vec3 wheel{side_sign(side) * 0.17f * hs, 0.80f * hs, 0.30f * hs};
        reach_arm(pose, p_, side, wheel, {side_sign(side) * 0.6f, -1.0f, 0.0f},
                  hand_frame({-side_sign(side) * 0.3f, 0.5f, 0.8f}, kX));
    }
    return pose;
}

BodyPose FigureAnimation::fall_pose(float since) const {
    const float hs = p_.height / 1.80f;
    BodyPose pose = rest_pose(p_);
    constexpr float kKnock = 0.18f;  // thrown back, arms up
    constexpr float kTopple = 0.55f; // falling over backwards
    const float lying_angle = 0.5f * kPi - 0.05f;
    float angle = 0.0f;  // how far the body has gone over, from upright
    float buckle = 0.0f;
    float flail = 0.0f;
    float impact = 0.0f;
    if (since < kKnock) {
        const float k = since / kKnock;
        angle = 0.15f * k;
        buckle = 0.05f * k;
        flail = k;
    } else if (since < kKnock + kTopple) {
        // Falls like a body falls: slow at first, fast at the end.
        const float u = (since - kKnock) / kTopple;
        // Squaring u makes the fall gather speed: halfway through the time, only a quarter of the
        // remaining angle has been covered.
        angle = 0.15f + (lying_angle - 0.15f) * u * u;
        buckle = 0.05f + 0.12f * std::sin(kPi * u);
        flail = 1.0f;
    } else {
        const float t = since - kKnock - kTopple;
        // One bounce off the ground, then still.
        angle = lying_angle - 0.07f * std::exp(-6.0f * t) * std::abs(std::sin(12.0f * t));
        // A jolt that is full at the moment of landing and fades to about 0.37 after a quarter of
        // a second; it nudges the torso and head forward.
        impact = std::exp(-4.0f * t);
        flail = 0.0f;
    }
    // Starts at an angle of 0.7 and is full at 1.4. The bounce takes at most 0.07 off a lying
    // angle of about 1.52, so this stays at 1 through it and the limbs do not slide back toward
    // standing.
    const float down = smooth01((angle - 0.7f) / 0.7f);  // 1 once lying
    const float hip = p_.hip_height() * (1.0f - buckle);
    // Going over about the heels.
    const glm::vec3 pivot{0.0f, 0.0f, -0.05f * hs};
    glm::vec3 pelvis = pivot + glm::vec3(0.0f, hip * std::cos(angle), -hip * std::sin(angle));
    // Near lying, the circle about the heels would bring the pelvis almost to the ground: a hip
    // height of 0.9 m gives only about 0.045 m. The floor leaves room for the thickness of the
    // body.
    pelvis.y = std::max(pelvis.y, 0.11f * hs);
    pose.pelvis_position = pelvis;
    pose.pelvis = lean(-angle);
    pose.torso = lean(-0.12f * flail + 0.1f * impact);
    pose.neck = lean(-0.2f * flail + 0.35f * down);
    pose.head = lean(-0.15f * flail + 0.2f * impact);
    const float t = time_;
    for (int side : {kLeft, kRight}) {
        const glm::vec3 standing{side_sign(side) * p_.hip_width, p_.ankle_height, 0.0f};
        glm::vec3 lying = pose.pelvis_position +
                          pose.pelvis * glm::vec3(side_sign(side) * p_.hip_width * 1.4f, -0.97f * p_.leg_length(),
                                                  0.06f * hs);
        lying.y = std::max(lying.y, 0.06f * hs);
        // The feet stay at their standing places until the body is well over, then slide to where
        // the legs would lie. The lying target is a little short of full leg length, so the knees
        // are not quite locked.
        pose.leg[side].ankle = glm::mix(standing, lying, down);
        pose.leg[side].foot = glm::normalize(
            glm::slerp(turn(side_sign(side) * 0.1f), pose.pelvis * turn(side_sign(side) * 0.4f), down));
        // Mixing two directions shortens the result, so it is brought back to unit length.
        pose.leg[side].knee = glm::normalize(glm::mix(glm::vec3(side_sign(side) * 0.2f, 0.0f, 1.0f),
                                                      pose.pelvis * glm::vec3(side_sign(side) * 0.3f, 0.0f, 1.0f),
                                                      down));
        const float phase = static_cast<float>(side) * 1.7f;
        const glm::quat flailing = swing(-0.6f + 0.3f * std::sin(18.0f * t + phase)) *
                                   abduct(1.3f + 0.3f * std::sin(13.0f * t + phase), side);
        const glm::quat spread = abduct(1.1f, side) * swing(-0.2f);
        const glm::quat rest = abduct(0.08f, side);
        // First from hanging to flailing, then from that to spread on the ground. By the time
        // flail drops to 0 at the landing, down is already 1, so the upper arms show no jump.
        const glm::quat upper = glm::slerp(glm::slerp(rest, flailing, flail), spread, down);
        pose.arm[side].upper = glm::normalize(upper);
        pose.arm[side].lower = swing(0.3f + 0.3f * flail);
        pose.arm[side].hand = swing(0.2f);
    }
    return pose;
}

void FigureAnimation::phone_arm(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    // Measured against a head 0.22 m high rather than the body's height, because the hand has to
    // fit the head and the two need not scale alike.
    const float hs = p_.head_height / 0.22f;
    BodyPose target = pose;
    // Head tipped toward the phone, the phone flat against the right ear.
    target.head = pose.head * tilt(-0.12f) * lean(0.06f);
    const PoseFrames f = pose_frames(target, p_);
    const glm::vec3 ear = f.on_head({0.085f * hs, 0.12f * hs, 0.0f});
    const glm::vec3 fingers = f.head * glm::normalize(glm::vec3(0.0f, 1.0f, 0.35f));
    const glm::vec3 outside = f.head * kX;
    // The ear is where the phone goes, so the wrist is set back from it along the fingers and a
    // little outward. Using the tipped head's frame keeps the hand at the ear as the head moves.
    const glm::vec3 wrist = ear - fingers * 0.09f * hs + outside * 0.045f;
    reach_arm(target, p_, kRight, wrist, f.torso * glm::vec3(0.8f, -0.5f, 0.4f), hand_frame(fingers, outside));
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
}

// The sip repeats every 4.5 s from when the gesture began: up by 0.9 s, held at the mouth until
// 2.2 s, down by 3.1 s, then a rest at the chest. At since = 5.4 the cup has just reached the
// mouth again.
void FigureAnimation::drink_arm(BodyPose& pose, float since, float w) const {
    if (w <= 0.0f) return;
    const float hs = p_.head_height / 0.22f;
    // A sip every few seconds: up to the mouth, head back, down to the chest.
    const float c = std::fmod(since, 4.5f);
    float sip = 0.0f;
    if (c < 0.9f)
        sip = smooth01(c / 0.9f);
    else if (c < 2.2f)
        sip = 1.0f;
    else if (c < 3.1f)
        sip = 1.0f - smooth01((c - 2.2f) / 0.9f);
    BodyPose target = pose;
    target.head = pose.head * lean(-0.25f * sip);
    const PoseFrames f = pose_frames(target, p_);
    const glm::vec3 mouth = f.on_head({0.0f, 0.06f * hs, 0.13f * hs});
    const glm::vec3 hold = f.torso_origin + f.torso * glm::vec3(0.12f, 0.22f * p_.torso_length / 0.42f, 0.26f);
    const glm::vec3 cup = glm::mix(hold, mouth + glm::vec3(0.0f, -0.07f, 0.07f), sip);
    // Fingers forward round the cup, the cup tipping toward the face.
    const glm::quat hand = glm::angleAxis(-0.8f * sip, kX) * hand_frame(f.torso * glm::vec3(-0.3f, 0.0f, 1.0f), kX);
    // The offset is where the cup sits in the hand's own axes. Turning it by the hand and taking
    // it away gives the wrist place that keeps the cup on its path while the hand tips.
    const glm::vec3 wrist = cup - hand * glm::vec3(-0.055f, -0.08f, 0.0f);
    reach_arm(target, p_, kRight, wrist, f.torso * glm::vec3(0.4f, -1.0f, -0.2f), hand);
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
}

namespace {

// The eight ways of talking a pair may fall into (0 is the plain one).
enum class Hands : std::uint8_t { both, left_on_hip, crossed, shrug, behind_back };
// One row of the table below, chosen by talk_style_. A zero in right or left stills that hand's
// gesturing; lean and nod are angles in radians.
struct TalkStyle {
    float rate;   // gestures a second
    float right;  // how much each hand moves
    float left;
    float lean;   // forward, into the talk
    float nod;
    Hands hands;
};
constexpr std::array<TalkStyle, 9> kTalkStyles = {{
    {0.9f, 1.0f, 0.6f, 0.00f, 0.06f, Hands::both},
    {0.9f, 1.0f, 0.6f, 0.00f, 0.06f, Hands::both},         // explaining with both hands
    {1.4f, 1.2f, 0.0f, 0.03f, 0.08f, Hands::left_on_hip},  // a hand on the hip, the other busy
    {0.6f, 0.0f, 0.0f, -0.03f, 0.10f, Hands::crossed},     // arms folded, listening
    {0.5f, 0.8f, 0.8f, 0.00f, 0.05f, Hands::shrug},        // shrugging, palms up
    {1.9f, 1.4f, 0.0f, 0.06f, 0.04f, Hands::left_on_hip},  // heated
    {0.7f, 0.5f, 0.0f, -0.02f, 0.12f, Hands::behind_back}, // hands behind, nodding
    {1.1f, 0.9f, 0.9f, 0.04f, 0.07f, Hands::both},         // lively
    {0.8f, 0.0f, 0.0f, 0.00f, 0.15f, Hands::crossed},      // folded, nodding hard
}};

}  // namespace

// Both arms first get the plain gesturing, then the style may replace one or both with a fixed
// placing. The arms, head and torso are blended in at the end.
void FigureAnimation::talk_arms(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    // The clamp keeps any style number within the nine rows, so one out of range takes the nearest
    // end.
    const TalkStyle& style = kTalkStyles[static_cast<std::size_t>(std::clamp(talk_style_, 0, 8))];
    BodyPose target = pose;
    const float t = time_;
    const float rate = style.rate;
    for (int side : {kLeft, kRight}) {
        const float s = static_cast<float>(side);
        const float g1 = std::sin(kTwoPi * rate * t + s * 1.7f);
        // The second wave runs at 1.55 times the rate of the first, so upper arm and forearm drift
        // in and out of step and the gesture does not look like a short loop.
        const float g2 = std::sin(kTwoPi * rate * 1.55f * t + s * 0.6f);
        const float more = side == kRight ? style.right : style.left;
        target.arm[side].upper = swing(0.25f + 0.12f * g1 * more) * abduct(0.18f + 0.08f * g2 * more, side);
        target.arm[side].lower = swing(1.25f + 0.25f * g2 * more);
        target.arm[side].hand = glm::angleAxis(side_sign(side) * 0.8f + 0.3f * g1 * more, glm::vec3(0, 1, 0));
    }
    target.torso = pose.torso * lean(style.lean);
    const PoseFrames f = pose_frames(target, p_);
    // Puts a hand at a point given in the torso's axes and overwrites the arm set in the loop
    // above. It uses frames taken after the torso's lean, so the torso must not change between
    // them and these calls.
    auto hand_at = [&](int side, glm::vec3 in_torso, glm::vec3 elbow, glm::vec3 fingers) {
        reach_arm(target, p_, side, f.torso_origin + f.torso * in_torso, f.torso * elbow,
                  hand_frame(f.torso * fingers, kX));
    };
    const float ts = p_.torso_length / 0.42f;
    switch (style.hands) {
        case Hands::both: break;
        case Hands::left_on_hip:
            hand_at(kLeft, {-(p_.waist_half_width + 0.04f), 0.06f * ts, -0.01f}, {-1.0f, 0.0f, -0.5f},
                    {0.3f, -1.0f, 0.25f});
            break;
        case Hands::crossed:
            // Each hand goes to the opposite side of the chest, and the small height difference
            // between the sides keeps one forearm above the other.
            for (int side : {kLeft, kRight})
                hand_at(side, {-side_sign(side) * 0.10f, (0.18f + 0.02f * static_cast<float>(side)) * ts, 0.17f},
                        {side_sign(side) * 1.0f, -0.6f, 0.2f}, {-side_sign(side) * 1.0f, 0.0f, 0.2f});
            break;
        case Hands::shrug: {
            // Every couple of seconds the shoulders come up and the palms turn out.
            const float up = std::pow(std::max(0.0f, std::sin(kTwoPi * rate * t)), 2.0f);
            for (int side : {kLeft, kRight}) {
                target.arm[side].upper = swing(0.2f) * abduct(0.25f + 0.25f * up, side);
                target.arm[side].lower = swing(1.3f) * abduct(0.5f * up, side);
                target.arm[side].hand = glm::angleAxis(side_sign(side) * (0.8f + 0.9f * up), glm::vec3(0, 1, 0));
            }
            target.neck = pose.neck * lean(-0.1f * up);
            break;
        }
        case Hands::behind_back:
            // The left hand goes behind in any case, the right only if the style gives it no
            // movement. With a right of 0.5 in the table, the right hand goes on gesturing.
            for (int side : {kLeft, kRight})
                if (side == kLeft || style.right <= 0.0f)
                    hand_at(side, {side_sign(side) * 0.05f, -0.02f * ts, -0.17f}, {side_sign(side) * 1.0f, -0.3f, -0.6f},
                            {0.0f, -1.0f, -0.2f});
            break;
    }
    // Livelier styles nod faster: a rate of 0.9 gives 0.7 * 1.4, about one nod a second. The slow
    // turn from side to side takes a little over three seconds in every style.
    target.head = pose.head * lean(style.nod * std::sin(kTwoPi * 0.7f * t * (0.5f + rate))) *
                  turn(0.15f * std::sin(kTwoPi * 0.31f * t));
    blend_arm(pose, target, kLeft, w);
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
    // The hands were placed against the leaned torso, so the torso has to go the same share of the
    // way, or a hand on the hip would miss it.
    pose.torso = glm::normalize(glm::slerp(pose.torso, target.torso, w));
}

void FigureAnimation::wave_arm(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    BodyPose target = pose;
    // Arm up and out, the forearm upright and swinging from the elbow.
    target.arm[kRight].upper = abduct(2.05f, kRight) * swing(0.25f);
    // The forearm swings 0.35 either way about a fixed outward bend, a little over twice a second.
    // The head and torso are left as they were, so a wave can go over whatever they are doing.
    target.arm[kRight].lower = abduct(1.0f + 0.35f * std::sin(kTwoPi * 2.2f * time_), kRight);
    target.arm[kRight].hand = glm::quat(1, 0, 0, 0);
    blend_arm(pose, target, kRight, w);
}

void FigureAnimation::refuse_arm(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    BodyPose target = pose;
    // "No, no": the forearm up before the chest, wagged side to side, and the head shaken.
    const float wag = std::sin(kTwoPi * 2.6f * time_);
    target.arm[kRight].upper = swing(0.95f) * abduct(0.3f, kRight);
    // The elbow is bent first and the wag then turns the bent forearm about the upper arm's z
    // axis; in the other order the wag would be about the forearm's own axis.
    target.arm[kRight].lower = glm::angleAxis(0.6f * wag, glm::vec3(0, 0, 1)) * swing(1.45f);
    target.arm[kRight].hand = glm::quat(1, 0, 0, 0);
    target.head = pose.head * turn(0.35f * std::sin(kTwoPi * 1.9f * time_));
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
}

void FigureAnimation::scold_arms(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    BodyPose target = pose;
    // Both fists up above the head, shaken at the car; leaning back into it.
    for (int side : {kLeft, kRight}) {
        // The offset of 1.9 between the sides keeps the fists from shaking in step.
        const float shake = std::sin(kTwoPi * 3.2f * time_ + static_cast<float>(side) * 1.9f);
        target.arm[side].upper = abduct(2.35f + 0.12f * shake, side) * swing(0.35f);
        target.arm[side].lower = swing(0.7f + 0.35f * shake);
        target.arm[side].hand = swing(0.3f);
    }
    target.torso = pose.torso * lean(-0.08f);
    target.head = pose.head * lean(-0.12f);
    blend_arm(pose, target, kLeft, w);
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
    pose.torso = glm::normalize(glm::slerp(pose.torso, target.torso, w));
}

void FigureAnimation::scold_point_arm(BodyPose& pose, float w) const {
    if (w <= 0.0f) return;
    BodyPose target = pose;
    // Pointing at the car and jabbing the finger, the other hand on the hip.
    const float jab = std::max(0.0f, std::sin(kTwoPi * 2.4f * time_));
    // Set before the frames below are taken, so the left hand is placed on the hip of the leaning
    // body.
    target.torso = pose.torso * lean(0.08f);
    target.arm[kRight].upper = swing(1.45f + 0.1f * jab) * abduct(0.12f, kRight);
    target.arm[kRight].lower = swing(0.1f + 0.35f * jab);
    target.arm[kRight].hand = swing(-0.1f);
    const PoseFrames f = pose_frames(target, p_);
    const glm::vec3 hip =
        f.torso_origin + f.torso * glm::vec3(-(p_.waist_half_width + 0.04f), 0.06f * p_.torso_length / 0.42f, -0.01f);
    reach_arm(target, p_, kLeft, hip, f.torso * glm::vec3(-1.0f, 0.0f, -0.5f),
              hand_frame(f.torso * glm::vec3(0.3f, -1.0f, 0.25f), kX));
    target.head = pose.head * lean(0.05f * jab);
    blend_arm(pose, target, kLeft, w);
    blend_arm(pose, target, kRight, w);
    blend_head(pose, target, w);
    pose.torso = glm::normalize(glm::slerp(pose.torso, target.torso, w));
}

}  // namespace talmesa
