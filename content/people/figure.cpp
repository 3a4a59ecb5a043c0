/*
 * Builds a jointed person as a tree of scene objects, and measures the world box around an
 * object's meshes. build_figure turns the proportions for the look's gender into a list of joints
 * through layout, then gives each joint a scene object, a mesh renderer and a handle in the root's
 * Figure. Meshes and materials come from the scene's FigureAssets. With the tree standing, an
 * Animator driven by FigureAnimation goes on the root and moves the joints from then on.
 * world_mesh_bounds stands apart from this and reads whatever pose the transforms hold when it is
 * called.
 */
#include "content/people/figure.hpp"

#include <limits>

#include "content/people/figure_meshes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

namespace {

// One joint to build: the part, what it hangs from, and its place in that parent's space, in
// lengths before the height scale.
struct PartPlace {
    FigurePart part;
    FigurePart parent;  // FigurePart::count: the figure's root
    glm::vec3 position;
};

// Parents come before their children, because build_figure looks a parent up among the joints
// already made; a row placed above its parent would find null there. Left parts take negative x.
std::array<PartPlace, kFigurePartCount> layout(const FigureProportions& p) {
    using P = FigurePart;
    // Measured up from the torso's own origin: a torso of 0.50 with a drop of 0.06 hangs the arms
    // at 0.44.
    const float shoulder_y = p.torso_length - p.shoulder_drop;
    return {{
        {P::pelvis, P::count, {0.0f, p.hip_height(), 0.0f}},
        {P::torso, P::pelvis, {0.0f, p.waist_above_hip, 0.0f}},
        {P::neck, P::torso, {0.0f, p.torso_length, 0.0f}},
        {P::head, P::neck, {0.0f, p.neck_length, 0.0f}},
        {P::hair, P::head, {0.0f, 0.0f, 0.0f}},
        {P::upper_arm_l, P::torso, {-p.shoulder_width, shoulder_y, 0.0f}},
        {P::lower_arm_l, P::upper_arm_l, {0.0f, -p.upper_arm, 0.0f}},
        {P::hand_l, P::lower_arm_l, {0.0f, -p.lower_arm, 0.0f}},
        {P::upper_arm_r, P::torso, {p.shoulder_width, shoulder_y, 0.0f}},
        {P::lower_arm_r, P::upper_arm_r, {0.0f, -p.upper_arm, 0.0f}},
        {P::hand_r, P::lower_arm_r, {0.0f, -p.lower_arm, 0.0f}},
        {P::upper_leg_l, P::pelvis, {-p.hip_width, 0.0f, 0.0f}},
        {P::lower_leg_l, P::upper_leg_l, {0.0f, -p.upper_leg, 0.0f}},
        {P::foot_l, P::lower_leg_l, {0.0f, -p.lower_leg, 0.0f}},
        {P::upper_leg_r, P::pelvis, {p.hip_width, 0.0f, 0.0f}},
        {P::lower_leg_r, P::upper_leg_r, {0.0f, -p.upper_leg, 0.0f}},
        {P::foot_r, P::lower_leg_r, {0.0f, -p.lower_leg, 0.0f}},
        {P::phone, P::hand_r, {0.0f, 0.0f, 0.0f}},
        {P::cup, P::hand_r, {0.0f, 0.0f, 0.0f}},
    }};
}

}  // namespace

GameObject& build_figure(Scene& scene, const FigureLook& look, GameObject* parent) {
    const FigureProportions p = FigureProportions::for_gender(look.gender);
    FigureAssets& assets = scene.system<FigureAssets>();

    scene.begin_build();
    GameObject& root = scene.create_object(std::string(kFigureRootName), parent);
    // The scale sits on the root alone, so joint offsets and poses stay in unscaled lengths;
    // FigureAnimation divides the speed by it to match.
    root.transform().set_local_scale(glm::vec3(look.height_scale));
    if (parent) root.set_layer(parent->layer());
    Figure& figure = root.add_component<Figure>(look, p);

    // The parts are drawn together with every other figure's of the build.
    CompositeRenderer& drawn = root.add_component<CompositeRenderer>();
    drawn.add_composite(assets.far_composite(look.gender));
    drawn.add_composite(assets.near_composite(look.gender));

    std::array<GameObject*, kFigurePartCount> made{};
    for (const PartPlace& place : layout(p)) {
        // FigurePart::count stands for the root and has no joint in made, so it must be caught
        // before the lookup.
        GameObject* above = place.parent == FigurePart::count ? &root : made[static_cast<std::size_t>(place.parent)];
        GameObject& joint = scene.create_object(std::string(figure_part_name(place.part)), above);
        joint.set_layer(root.layer());
        joint.transform().set_local_position(place.position);
        drawn.add_member(joint.add_component<MeshRenderer>(assets.mesh(place.part, look),
                                                           assets.material(figure_part_color(place.part, look))));
        made[static_cast<std::size_t>(place.part)] = &joint;
        figure.parts_[static_cast<std::size_t>(place.part)] = joint;
    }
    // Props wait in the hand until a pose shows them.
    made[static_cast<std::size_t>(FigurePart::phone)]->set_active(false);
    made[static_cast<std::size_t>(FigurePart::cup)]->set_active(false);

    // The driver's bind finds joints by name under this root, so the tree is complete before the
    // driver is attached.
    Animator& animator = root.add_component<Animator>();
    animator.set_driver(std::make_unique<FigureAnimation>(p));
    figure.animator_ = animator;
    scene.end_build();
    return root;
}

Bounds world_mesh_bounds(const GameObject& root, bool with_children) {
    Bounds b;
    // The box starts inside out, so the first vertex sets both corners.
    b.min = glm::vec3(std::numeric_limits<float>::max());
    b.max = glm::vec3(std::numeric_limits<float>::lowest());
    bool any = false;
    std::vector<MeshRenderer*> renderers;
    if (with_children)
        renderers = root.get_components_in_children<MeshRenderer>();
    else if (MeshRenderer* own = root.get_component<MeshRenderer>())
        renderers.push_back(own);
    for (MeshRenderer* r : renderers) {
        if (!r->active_and_enabled() || !r->mesh()) continue;
        const glm::mat4& m = r->transform().world_matrix();
        for (const Vertex& v : r->mesh()->data().vertices) {
            const glm::vec3 w = glm::vec3(m * glm::vec4(v.position, 1.0f));
            b.min = glm::min(b.min, w);
            b.max = glm::max(b.max, w);
            any = true;
        }
    }
    // Without a single vertex the box would still be inside out, so a zero box at the origin goes
    // back instead.
    if (!any) return Bounds{};
    return b;
}

}  // namespace talmesa
