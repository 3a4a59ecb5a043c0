#include "content/people/figure_ragdoll.hpp"

#include <glm/gtc/constants.hpp>

#include "content/people/figure.hpp"
#include "content/people/figure_pose.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/ragdoll.hpp"

namespace talmesa {

namespace {

constexpr float kHalfPi = glm::half_pi<float>();
const glm::vec3 kZ{0, 0, 1};
const glm::vec3 kY{0, 1, 0};

// Constraint frames: a cone-twist twists about its x, so x goes along the
// bone; a hinge turns about its z, so z goes along the joint's x (the axis
// elbows and knees bend about).
glm::quat along_up() { return glm::angleAxis(kHalfPi, kZ); }     // x -> +y
glm::quat along_down() { return glm::angleAxis(-kHalfPi, kZ); }  // x -> -y
glm::quat hinge_across() { return glm::angleAxis(kHalfPi, kY); } // z -> +x

}  // namespace

Ragdoll& add_figure_ragdoll(GameObject& model) {
    Ragdoll& ragdoll = model.add_component<Ragdoll>();
    const Figure* figure = model.get_component<Figure>();
    const FigureProportions p = figure ? figure->proportions() : FigureProportions{};
    const float limb = p.limb_scale;
    auto part = [&](FigurePart fp) {
        return Handle<GameObject>(figure ? figure->part(fp) : model.find_descendant(figure_part_name(fp)));
    };
    auto& b = ragdoll.bones;
    b.reserve(11);

    RagdollBone pelvis;
    pelvis.object = part(FigurePart::pelvis);
    pelvis.center = {0.0f, 0.03f, 0.0f};
    pelvis.radius = p.hip_half_width * 0.85f;
    pelvis.mass = 11.0f;
    pelvis.launch = 1.15f;
    b.push_back(pelvis);  // 0

    RagdollBone spine;
    spine.object = part(FigurePart::torso);
    spine.parent = 0;
    spine.radius = p.chest_half_depth * 1.1f;
    spine.length = std::max(0.05f, p.torso_length - 2.0f * spine.radius);
    spine.center = {0.0f, 0.5f * p.torso_length, 0.0f};
    spine.mass = 22.0f;
    spine.launch = 1.05f;
    spine.axes = along_up();
    spine.swing_y = 0.5f;
    spine.swing_z = 0.5f;
    spine.twist = 0.45f;
    b.push_back(spine);  // 1

    RagdollBone head;
    head.object = part(FigurePart::head);
    head.parent = 1;
    head.radius = 0.5f * p.head_height;
    head.center = {0.0f, 0.45f * p.head_height, 0.01f};
    head.mass = 5.0f;
    head.launch = 0.95f;
    head.axes = along_up();
    head.swing_y = 0.6f;
    head.swing_z = 0.6f;
    head.twist = 0.8f;
    b.push_back(head);  // 2

    for (int side : {kLeft, kRight}) {
        const bool left = side == kLeft;
        RagdollBone upper;
        upper.object = part(left ? FigurePart::upper_arm_l : FigurePart::upper_arm_r);
        upper.parent = 1;
        upper.radius = 0.045f * limb;
        upper.length = std::max(0.02f, p.upper_arm - 2.0f * upper.radius);
        upper.center = {0.0f, -0.5f * p.upper_arm, 0.0f};
        upper.mass = 2.0f;
        upper.launch = 1.0f;
        // The cone's middle out to the side and down: arms go up and out far
        // more than across the chest.
        upper.axes = abduct(0.7f, side) * along_down();
        upper.swing_y = 1.2f;
        upper.swing_z = 1.2f;
        upper.twist = 1.0f;
        const int upper_index = static_cast<int>(b.size());
        b.push_back(upper);

        RagdollBone lower;
        lower.object = part(left ? FigurePart::lower_arm_l : FigurePart::lower_arm_r);
        lower.parent = upper_index;
        lower.radius = 0.04f * limb;
        const float reach = p.lower_arm + 0.6f * p.hand;
        lower.length = std::max(0.02f, reach - 2.0f * lower.radius);
        lower.center = {0.0f, -0.5f * reach, 0.0f};
        lower.mass = 1.5f;
        lower.launch = 1.0f;
        lower.kind = RagdollJointKind::hinge;
        lower.axes = hinge_across();
        // The elbow folds the forearm forward (negative about the joint's x), never back.
        lower.low = -2.4f;
        lower.high = 0.0f;
        b.push_back(lower);
    }

    for (int side : {kLeft, kRight}) {
        const bool left = side == kLeft;
        RagdollBone upper;
        upper.object = part(left ? FigurePart::upper_leg_l : FigurePart::upper_leg_r);
        upper.parent = 0;
        upper.radius = 0.068f * limb;
        upper.length = std::max(0.02f, p.upper_leg - 2.0f * upper.radius);
        upper.center = {0.0f, -0.5f * p.upper_leg, 0.0f};
        upper.mass = 8.0f;
        upper.launch = 1.3f;
        // Thighs lift forward a long way and hardly back: the cone leans forward.
        upper.axes = swing(0.7f) * along_down();
        upper.swing_y = 1.0f;
        upper.swing_z = 1.0f;
        upper.twist = 0.5f;
        const int upper_index = static_cast<int>(b.size());
        b.push_back(upper);

        RagdollBone lower;
        lower.object = part(left ? FigurePart::lower_leg_l : FigurePart::lower_leg_r);
        lower.parent = upper_index;
        lower.radius = 0.052f * limb;
        const float reach = p.lower_leg + p.ankle_height;
        lower.length = std::max(0.02f, reach - 2.0f * lower.radius);
        lower.center = {0.0f, -0.5f * reach, 0.02f};
        lower.mass = 4.0f;
        lower.launch = 1.3f;
        lower.kind = RagdollJointKind::hinge;
        lower.axes = hinge_across();
        // The knee folds the shin back (positive about the joint's x), never forward.
        lower.low = 0.0f;
        lower.high = 2.3f;
        b.push_back(lower);
    }
    // A figure seen from far stands as one stand-in body: the ragdoll needs
    // its parts, posed as it stood.
    Handle<Animator> animator(figure ? figure->animator() : nullptr);
    ragdoll.before_activate = [animator] {
        Animator* a = animator.get();
        FigureAnimation* f = a ? a->driver_as<FigureAnimation>() : nullptr;
        if (f && f->showing_stand_in()) f->detail_changed(*a, DetailBand::near);
    };
    // Hit by a car, a body is lifted as well as thrown, a little faster than
    // the car (which brakes, or not), the legs fastest: it goes over
    // backwards, head toward the bonnet, and lands ahead.
    ragdoll.lift = 0.3f;
    // What it runs into is hit by the person (a "Human"), not by a limb.
    if (GameObject* person = model.parent()) ragdoll.reported_as = Handle<GameObject>(person);
    return ragdoll;
}

}  // namespace talmesa
