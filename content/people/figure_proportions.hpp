#pragma once
// The measures of a figure's build, in metres at height_scale 1. The joint
// tree is laid out from these and the animation reaches with them, so a
// change here moves both.
#include "content/people/figure_look.hpp"

namespace talmesa {

struct FigureProportions {
    float height = 1.80f;       // top of the hair
    float ankle_height = 0.08f; // ankle joint above the sole
    float lower_leg = 0.43f;
    float upper_leg = 0.43f;
    float hip_width = 0.095f;   // each hip joint from the middle
    float waist_above_hip = 0.12f;
    float torso_length = 0.42f; // waist to the base of the neck
    float shoulder_drop = 0.04f;  // shoulder joints below the top of the torso
    float shoulder_width = 0.19f; // each shoulder joint from the middle
    float neck_length = 0.08f;
    float head_height = 0.22f;
    float upper_arm = 0.30f;
    float lower_arm = 0.26f;
    float hand = 0.17f;
    float foot_forward = 0.20f;  // toe ahead of the ankle
    float foot_back = 0.06f;     // heel behind it
    float ball_forward = 0.16f;  // where the foot rolls onto its toes
    // Widths of the body (half-widths, x) and depths (half, z).
    float chest_half_width = 0.185f;
    float chest_half_depth = 0.115f;
    float waist_half_width = 0.150f;
    float hip_half_width = 0.165f;
    float limb_scale = 1.0f;  // thickness of arms and legs
    float bust = 0.0f;        // extra chest depth in front

    // The hip joints above the sole when standing straight.
    float hip_height() const { return ankle_height + lower_leg + upper_leg; }
    float leg_length() const { return lower_leg + upper_leg; }
    float shoulder_height() const {
        return hip_height() + waist_above_hip + torso_length - shoulder_drop;
    }
    // Hip joints above the figure's root when sitting (the car seat sits there).
    float sit_hip_height() const { return 0.42f * height / 1.80f; }

    static FigureProportions for_gender(Gender gender);
};

}  // namespace talmesa
