#include "content/people/figure_proportions.hpp"

namespace talmesa {

FigureProportions FigureProportions::for_gender(Gender gender) {
    FigureProportions p;  // the man: 1.8 m, broad shoulders, narrow hips
    if (gender == Gender::man) return p;

    // The woman: 1.68 m, every length in proportion; then the build that
    // tells her apart from behind: narrower shoulders, a narrow waist, wider
    // hips, slimmer limbs.
    const float k = 1.68f / 1.80f;
    p.height *= k;
    p.ankle_height *= k;
    p.lower_leg *= k;
    p.upper_leg *= k;
    p.waist_above_hip *= k;
    p.torso_length *= k;
    p.shoulder_drop *= k;
    p.neck_length *= k;
    p.head_height *= k;
    p.upper_arm *= k;
    p.lower_arm *= k;
    p.hand *= k;
    p.foot_forward *= k;
    p.foot_back *= k;
    p.ball_forward *= k;
    p.hip_width = 0.095f;
    p.shoulder_width = 0.155f;
    p.chest_half_width = 0.150f;
    p.chest_half_depth = 0.100f;
    p.waist_half_width = 0.118f;
    p.hip_half_width = 0.175f;
    p.limb_scale = 0.82f;
    p.bust = 0.035f;
    return p;
}

}  // namespace talmesa
