#pragma once
// The procedural animation of the jointed figures, driven by their
// Animator's parameters:
//   speed (float, m/s)          idle below a walk; walk and run blend by speed,
//                               feet planted on the ground while the figure
//                               moves at that speed
//   grounded (bool)             false: the air pose (rising: tucked; falling:
//                               legs reaching down); figures without the
//                               parameter count as standing
//   vertical_speed (float)      how the air pose reads, and how hard a landing is
//   jump (trigger)              the push-off
//   crouch (bool)
//   phone, drink, talk, wave    upper-body poses, over walking or standing
//   pick_up, sit, fall,         whole-body poses
//   dance_1, dance_2, dance_3
// A passer-by's cues, set for a moment by its behaviour, play their pose
// for as long as it takes: "hello_anim01" (a wave), "talk_no_anim" (a hand
// wagged no), "angry1_anim" (both fists up), "angry2_anim" (pointing and
// jabbing), "drink", "podbor" (bending to pick up), "padenie" (knocked
// over, then up again); "phone_look" holds the phone pose while it is on;
// "talk_anim01".."talk_anim08" start one of eight ways of talking, which
// lasts until "talk_stop".
// Events it fires: "footstep" (int_parameter: 0 left, 1 right; float: speed)
// as a foot lands while walking or running, and "land" after a jump or fall.
#include <array>
#include <string_view>

#include "content/people/figure_parts.hpp"
#include "content/people/figure_pose.hpp"
#include "content/people/figure_proportions.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class MeshRenderer;

namespace figure_params {
inline constexpr std::string_view speed = "speed";
inline constexpr std::string_view grounded = "grounded";
inline constexpr std::string_view vertical_speed = "vertical_speed";
inline constexpr std::string_view jump = "jump";
inline constexpr std::string_view crouch = "crouch";
inline constexpr std::string_view phone = "phone";
inline constexpr std::string_view drink = "drink";
inline constexpr std::string_view pick_up = "pick_up";
inline constexpr std::string_view talk = "talk";
inline constexpr std::string_view wave = "wave";
inline constexpr std::string_view dance_1 = "dance_1";
inline constexpr std::string_view dance_2 = "dance_2";
inline constexpr std::string_view dance_3 = "dance_3";
inline constexpr std::string_view sit = "sit";
inline constexpr std::string_view fall = "fall";
}  // namespace figure_params

namespace figure_events {
inline constexpr std::string_view footstep = "footstep";
inline constexpr std::string_view land = "land";
}  // namespace figure_events

// The named poses, in the order they are laid over each other (later wins).
enum class FigureGesture : std::uint8_t {
    phone,
    drink,
    talk,
    wave,
    refuse,
    scold,
    scold_point,
    pick_up,
    dance_1,
    dance_2,
    dance_3,
    sit,
    fall,
    count
};
inline constexpr std::size_t kGestureCount = static_cast<std::size_t>(FigureGesture::count);
std::string_view gesture_param(FigureGesture g);

class FigureAnimation final : public PoseDriver {
public:
    explicit FigureAnimation(FigureProportions proportions) : p_(proportions) {}

    // Whether the passer-by's cues (above) play: the player's own figure
    // holds "drink" and the rest as states instead.
    bool takes_cues = false;

    void bind(Animator& animator) override;
    void evaluate(Animator& animator, float dt) override;
    // Far away the parts give way to one standing stand-in body on the root.
    void detail_changed(Animator& animator, DetailBand band) override;
    void bool_changed(Animator& animator, std::string_view name, bool value) override;
    // Which way of talking a cue chose, 1..8 (0: the plain one).
    int talk_style() const { return talk_style_; }
    bool showing_stand_in() const { return showing_stand_in_; }

    const FigureProportions& proportions() const { return p_; }
    // The pose written last frame.
    const BodyPose& pose() const { return pose_; }
    // Where the walk cycle is, 0..1 (the left foot lands at 0, the right at 0.5).
    float gait_phase() const { return phase_; }
    // How far a named pose is blended in now, 0..1.
    float gesture_weight(FigureGesture g) const { return gestures_[static_cast<std::size_t>(g)].weight; }
    // Whether a foot is on the ground in the walk (tests, footstep sounds).
    bool foot_planted(int side) const { return planted_[side]; }

private:
    struct Gesture {
        float weight = 0.0f;
        float since = 0.0f;  // seconds since it was asked for (or let go)
        float hold = 0.0f;   // seconds a cue still holds it on
        bool on = false;
    };

    void update_state(Animator& animator, float dt);
    BodyPose locomotion(Animator& animator);
    BodyPose idle_pose() const;
    void apply(const BodyPose& pose);

    // Whole-body and upper-body poses (figure_gestures.cpp).
    BodyPose pick_up_pose(float since) const;
    BodyPose dance_pose(int which) const;
    BodyPose sit_pose() const;
    BodyPose fall_pose(float since) const;
    void phone_arm(BodyPose& pose, float w) const;
    void drink_arm(BodyPose& pose, float since, float w) const;
    void talk_arms(BodyPose& pose, float w) const;
    void wave_arm(BodyPose& pose, float w) const;
    void refuse_arm(BodyPose& pose, float w) const;
    void scold_arms(BodyPose& pose, float w) const;
    void scold_point_arm(BodyPose& pose, float w) const;

    FigureProportions p_;
    std::array<Handle<GameObject>, kFigurePartCount> parts_;
    std::array<Handle<MeshRenderer>, kFigurePartCount> part_renderers_;
    std::array<Handle<MeshRenderer>, 4> stand_in_;  // one per colour slot the look has
    bool stand_in_made_ = false;
    bool showing_stand_in_ = false;
    BodyPose pose_;

    float time_ = 0.0f;
    float phase_ = 0.0f;
    float speed_ = 0.0f;       // smoothed, in the figure's own metres
    float crouch_ = 0.0f;      // 0..1
    float air_ = 0.0f;         // 0..1
    float air_time_ = 0.0f;
    float vertical_speed_ = 0.0f;
    float takeoff_ = 10.0f;    // seconds since the last push-off
    float land_ = 10.0f;       // seconds since the last landing
    float land_strength_ = 0.0f;
    bool grounded_ = true;
    std::array<bool, 2> planted_{true, true};
    std::array<Gesture, kGestureCount> gestures_{};
    bool phone_cue_ = false;  // "phone_look" is on
    bool talk_cue_ = false;   // a talk cue came and no "talk_stop" yet
    int talk_style_ = 0;
};

}  // namespace talmesa
