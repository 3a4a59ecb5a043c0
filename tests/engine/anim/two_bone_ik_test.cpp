// Two-bone reach: the end lands on reachable targets, segments keep their
// lengths, the middle joint bends toward the pole, far targets are pointed at.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/two_bone_ik.hpp"

namespace talmesa {
namespace {

struct Fk {
    glm::vec3 middle;
    glm::vec3 end;
};

// Forward kinematics from the solution's rotations alone.
Fk forward(const TwoBoneChain& c, glm::vec3 root, const TwoBoneSolution& s) {
    const glm::vec3 dir = glm::normalize(c.rest_direction);
    const glm::vec3 middle = root + s.upper * dir * c.upper_length;
    const glm::vec3 end = middle + (s.upper * s.lower) * dir * c.lower_length;
    return {middle, end};
}

struct ReachCase {
    const char* what;
    glm::vec3 target;
    glm::vec3 pole;
};

TEST(AnimTwoBoneIk, ReachesTargetsAndBendsTowardThePole) {
    TwoBoneChain leg;
    leg.upper_length = 0.43f;
    leg.lower_length = 0.43f;
    const glm::vec3 hip{0.1f, 0.94f, 0.0f};
    const ReachCase cases[] = {
        {"foot under, slightly bent", {0.1f, 0.14f, 0.05f}, {0, 0, 1}},
        {"foot ahead (heel strike)", {0.1f, 0.2f, 0.35f}, {0, 0, 1}},
        {"foot behind (toe off)", {0.12f, 0.2f, -0.38f}, {0, 0, 1}},
        {"deep crouch", {0.14f, 0.1f, 0.1f}, {0.2f, 0, 1}},
        {"sitting, knee up", {0.14f, 0.6f, 0.5f}, {0, 1, 0.6f}},
        {"out to the side", {0.5f, 0.3f, 0.0f}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoBoneSolution s = solve_two_bone(leg, hip, c.target, c.pole);
        EXPECT_TRUE(s.reached);
        const Fk fk = forward(leg, hip, s);
        EXPECT_NEAR(glm::distance(fk.end, c.target), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(fk.middle, s.middle), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(hip, fk.middle), leg.upper_length, 1e-4f);
        // The knee sits on the pole's side of the hip-ankle line.
        const glm::vec3 line = glm::normalize(c.target - hip);
        const glm::vec3 off = fk.middle - (hip + line * glm::dot(fk.middle - hip, line));
        EXPECT_GT(glm::dot(off, c.pole), 0.0f);
    }
}

TEST(AnimTwoBoneIk, StraightAtRestAndPointingWhenOutOfReach) {
    TwoBoneChain arm;
    arm.upper_length = 0.3f;
    arm.lower_length = 0.26f;
    arm.rest_pole = {0, 0, -1};
    const glm::vec3 shoulder{0.2f, 1.44f, 0.0f};
    // Exactly the rest pose: no rotation at all.
    const TwoBoneSolution rest = solve_two_bone(arm, shoulder, shoulder + glm::vec3(0, -0.56f, 0), {0, 0, -1});
    EXPECT_NEAR(glm::angle(rest.upper), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::angle(rest.lower), 0.0f, 1e-3f);

    // Too far: straight at it, not reached.
    const glm::vec3 far = shoulder + glm::vec3(0.0f, 0.5f, 2.0f);
    const TwoBoneSolution s = solve_two_bone(arm, shoulder, far, {0, -1, 0});
    EXPECT_FALSE(s.reached);
    const Fk fk = forward(arm, shoulder, s);
    EXPECT_NEAR(glm::distance(shoulder, fk.end), 0.56f, 1e-4f);
    EXPECT_GT(glm::dot(glm::normalize(fk.end - shoulder), glm::normalize(far - shoulder)), 0.9999f);

    // A pole along the limb falls back to the rest pole rather than failing.
    const TwoBoneSolution odd = solve_two_bone(arm, shoulder, shoulder + glm::vec3(0, -0.4f, 0), {0, -1, 0});
    const Fk fk2 = forward(arm, shoulder, odd);
    EXPECT_NEAR(glm::distance(fk2.end, shoulder + glm::vec3(0, -0.4f, 0)), 0.0f, 1e-4f);
    EXPECT_LT(fk2.middle.z, shoulder.z);  // the elbow went back, as at rest
}

TEST(AnimTwoBoneIk, RotationBetweenTurnsOneDirectionOntoAnother) {
    const glm::vec3 pairs[][2] = {{{0, -1, 0}, {0, 0, 1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}},
                                  {{0.3f, -1, 0.2f}, {-0.5f, 0.2f, 1}}};
    for (const auto& p : pairs) {
        const glm::quat q = rotation_between(p[0], p[1]);
        EXPECT_GT(glm::dot(q * glm::normalize(p[0]), glm::normalize(p[1])), 0.9999f);
    }
}

}  // namespace
}  // namespace talmesa
