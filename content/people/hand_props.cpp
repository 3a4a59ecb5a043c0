#include "content/people/hand_props.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "content/city/city_mesh_tools.hpp"
#include "content/people/figure_meshes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

namespace {

// A glass bottle in the right hand's space (palm toward -x, fingers along
// -y): standing along the hand's z, gripped round its middle.
MeshData bottle_mesh() {
    const glm::vec4 glass{0.18f, 0.45f, 0.25f, 1.0f};
    const glm::vec4 label{0.92f, 0.86f, 0.62f, 1.0f};
    const glm::vec4 cap{0.75f, 0.65f, 0.20f, 1.0f};
    MeshData b;
    add_frustum(b, {0.0f, -0.09f, 0.0f}, 0.032f, 0.032f, 0.13f, 8, glass, true);
    add_frustum(b, {0.0f, -0.035f, 0.0f}, 0.0335f, 0.0335f, 0.06f, 8, label);
    add_frustum(b, {0.0f, 0.04f, 0.0f}, 0.032f, 0.012f, 0.05f, 8, glass);
    add_frustum(b, {0.0f, 0.09f, 0.0f}, 0.012f, 0.012f, 0.035f, 6, glass);
    add_frustum(b, {0.0f, 0.125f, 0.0f}, 0.0135f, 0.0135f, 0.012f, 6, cap);
    // Stand its y along the hand's z, in the palm, as the figure's cup is held.
    glm::mat4 t(1.0f);
    t[0] = glm::vec4(1, 0, 0, 0);
    t[1] = glm::vec4(0, 0, 1, 0);
    t[2] = glm::vec4(0, -1, 0, 0);
    t[3] = glm::vec4(-0.055f, -0.08f, 0.0f, 1);
    MeshData m;
    m.append(b, t);
    return m;
}

// The model's place inside a copy put at (position, angles) in the hand, so
// that it ends up where `model_in_hand` says.
void place_inside(Transform& model, glm::vec3 position, glm::vec3 angles) {
    const glm::quat r = quat_from_euler_degrees(angles);
    const glm::quat inv = glm::inverse(r);
    model.set_local_rotation(inv);
    model.set_local_position(inv * -position);
}

std::shared_ptr<const Template> held(std::string name, glm::vec3 position, glm::vec3 angles, bool bottle) {
    auto t = std::make_shared<Template>();
    t->name = name;
    // One mesh for every copy of this template.
    auto mesh = std::make_shared<std::shared_ptr<Mesh>>();
    t->build = [position, angles, bottle, mesh](GameObject& root) {
        Scene& scene = root.scene();
        FigureAssets& assets = scene.system<FigureAssets>();
        if (!*mesh) *mesh = bottle ? Mesh::make(bottle_mesh()) : assets.mesh(FigurePart::phone, FigureLook{});
        GameObject& model = scene.create_object("model", &root);
        model.set_layer(root.layer());
        place_inside(model.transform(), position, angles);
        model.add_component<MeshRenderer>(*mesh, assets.material(glm::vec3(1.0f)));
    };
    return t;
}

}  // namespace

std::shared_ptr<const Template> phone_in_hand_template(glm::vec3 local_position, glm::vec3 local_angles) {
    return held("phone", local_position, local_angles, false);
}

std::shared_ptr<const Template> bottle_in_hand_template(glm::vec3 local_position, glm::vec3 local_angles) {
    return held("bottle", local_position, local_angles, true);
}

}  // namespace talmesa
