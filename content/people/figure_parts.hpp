#pragma once
// The joints of a figure, each a scene object named as below: the pelvis
// under the figure's root, the rest in a tree from it. Game code and tests
// find parts by these names.
#include <array>
#include <cstdint>
#include <string_view>

namespace talmesa {

enum class FigurePart : std::uint8_t {
    pelvis,
    torso,
    neck,
    head,
    hair,
    upper_arm_l,
    lower_arm_l,
    hand_l,
    upper_arm_r,
    lower_arm_r,
    hand_r,
    upper_leg_l,
    lower_leg_l,
    foot_l,
    upper_leg_r,
    lower_leg_r,
    foot_r,
    phone,  // held in the right hand, shown in the phone pose
    cup,    // held in the right hand, shown while drinking
    count
};

inline constexpr std::size_t kFigurePartCount = static_cast<std::size_t>(FigurePart::count);

inline constexpr std::array<std::string_view, kFigurePartCount> kFigurePartNames = {
    "pelvis",      "torso",       "neck",        "head",        "hair",        "upper_arm_l", "lower_arm_l",
    "hand_l",      "upper_arm_r", "lower_arm_r", "hand_r",      "upper_leg_l", "lower_leg_l", "foot_l",
    "upper_leg_r", "lower_leg_r", "foot_r",      "phone",       "cup",
};

constexpr std::string_view figure_part_name(FigurePart part) { return kFigurePartNames[static_cast<std::size_t>(part)]; }

// The name of a figure's root object (under the character or pedestrian).
inline constexpr std::string_view kFigureRootName = "model";

}  // namespace talmesa
