#pragma once
// Analytic two-bone reach (hip-knee-ankle, shoulder-elbow-wrist): the joint
// rotations that put the end of a two-segment limb on a target, bending the
// middle joint toward a pole. Figures use it to keep planted feet on the
// ground and to bring a hand to the ear, the mouth or the floor.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace talmesa {

struct TwoBoneChain {
    float upper_length = 0.5f;
    float lower_length = 0.5f;
    // The limb at rest: both segments along rest_direction, the middle joint
    // bending toward rest_pole (a knee forward, an elbow back).
    glm::vec3 rest_direction{0.0f, -1.0f, 0.0f};
    glm::vec3 rest_pole{0.0f, 0.0f, 1.0f};
};

struct TwoBoneSolution {
    glm::quat upper{1.0f, 0.0f, 0.0f, 0.0f};  // in the space the root, target and pole are given in
    glm::quat lower{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the upper segment
    glm::vec3 middle{0.0f};                   // where the middle joint ends up
    glm::vec3 end{0.0f};                      // where the end ends up (the target, when in reach)
    bool reached = false;
};

// Out of reach, the limb points straight at the target; closer than the
// segments allow, it folds as far as it can.
TwoBoneSolution solve_two_bone(const TwoBoneChain& chain, glm::vec3 root, glm::vec3 target, glm::vec3 pole);

// Shortest rotation taking direction `from` onto `to` (both non-zero).
glm::quat rotation_between(glm::vec3 from, glm::vec3 to);

}  // namespace talmesa
