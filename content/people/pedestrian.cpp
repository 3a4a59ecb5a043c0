#include "content/people/pedestrian.hpp"

#include <string>

#include "content/people/figure.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "game/world/names.hpp"

namespace talmesa {

GameObject& make_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_degrees,
                            GameObject* parent) {
    scene.begin_build();
    GameObject& root = scene.create_object("Pedestrian_" + look.name, parent);
    root.set_tag(std::string(names::tag_human));
    root.transform().set_position(feet);
    root.transform().set_rotation(glm::angleAxis(glm::radians(heading_degrees), glm::vec3(0, 1, 0)));
    build_figure(scene, look, &root);
    const float h = FigureProportions::for_gender(look.gender).height * look.height_scale;
    CapsuleCollider& capsule = root.add_component<CapsuleCollider>(0.28f, h, 1, glm::vec3(0.0f, h * 0.5f, 0.0f));
    capsule.set_trigger(true);
    scene.end_build();
    return root;
}

}  // namespace talmesa
