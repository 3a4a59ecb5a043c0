/*
 * Turns a figure look into a person standing in the scene, and supplies the looks to choose from.
 * A caller draws a look from the wardrobe, which is built once and then shared, and passes it on
 * to have a posed root object created and filled with tag, layer, figure and trigger capsule. A
 * root that already exists can be filled directly instead.
 */
#include "content/people/pedestrian.hpp"

#include <array>
#include <string>

#include "content/people/figure.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "game/shared/names.hpp"

namespace talmesa {

void build_pedestrian(Scene& scene, GameObject& root, const FigureLook& look) {
    // make_pedestrian has its own build open when it calls this, so the begin and end pairs nest
    // and must stay balanced.
    scene.begin_build();
    root.set_tag(std::string(names::tag_human));
    root.set_layer(kPeopleLayer);
    build_figure(scene, look, &root);
    // Proportions are measured at height_scale 1, so the look's scale is applied here: a woman at
    // 0.93 gets 1.68 * 0.93, about 1.56 m. Centring the capsule at half of that puts its lower end
    // at the root's feet.
    const float h = FigureProportions::for_gender(look.gender).height * look.height_scale;
    CapsuleCollider& capsule = root.add_component<CapsuleCollider>(0.28f, h, 1, glm::vec3(0.0f, h * 0.5f, 0.0f));
    capsule.set_trigger(true);
    scene.end_build();
}

GameObject& make_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_degrees,
                            GameObject* parent) {
    scene.begin_build();
    GameObject& root = scene.create_object("Pedestrian_" + look.name, parent);
    root.transform().set_position(feet);
    root.transform().set_rotation(glm::angleAxis(glm::radians(heading_degrees), glm::vec3(0, 1, 0)));
    build_pedestrian(scene, root, look);
    scene.end_build();
    return root;
}

namespace {

// Second outfits: the same person on another day. Tops and bottoms from the
// city's street palette, chosen to differ from the first set at a glance.
struct Outfit {
    glm::vec3 top;
    glm::vec3 bottom;
};
constexpr std::array<Outfit, 8> kSecondOutfits = {{
    {{0.20f, 0.55f, 0.55f}, {0.80f, 0.76f, 0.66f}},  // teal over sand
    {{0.92f, 0.92f, 0.90f}, {0.10f, 0.16f, 0.32f}},  // white over navy
    {{0.60f, 0.12f, 0.16f}, {0.20f, 0.20f, 0.22f}},  // burgundy over charcoal
    {{0.95f, 0.70f, 0.20f}, {0.30f, 0.38f, 0.25f}},  // mustard over olive
    {{0.35f, 0.30f, 0.60f}, {0.75f, 0.75f, 0.78f}},  // violet over light grey
    {{0.12f, 0.12f, 0.14f}, {0.45f, 0.30f, 0.20f}},  // black over brown
    {{0.90f, 0.55f, 0.65f}, {0.92f, 0.92f, 0.88f}},  // pink over white
    {{0.25f, 0.50f, 0.80f}, {0.18f, 0.18f, 0.20f}},  // sky blue over black
}};

std::vector<FigureLook> make_wardrobe() {
    std::vector<FigureLook> out;
    int k = 0;
    for (Gender g : {Gender::man, Gender::woman}) {
        for (const FigureLook& base : pedestrian_looks(g)) {
            out.push_back(base);
            FigureLook second = base;
            // k runs on from the men to the women, and the remainder wraps it: the ninth look
            // takes the first outfit again.
            const Outfit& o = kSecondOutfits[static_cast<std::size_t>(k++) % kSecondOutfits.size()];
            second.name = base.name + "_2";
            second.top = o.top;
            second.bottom = o.bottom;
            out.push_back(second);
        }
    }
    return out;
}

}  // namespace

const std::vector<FigureLook>& pedestrian_wardrobe() {
    static const std::vector<FigureLook> wardrobe = make_wardrobe();
    return wardrobe;
}

FigureLook random_wardrobe_look(Random& random) {
    const auto& w = pedestrian_wardrobe();
    // A copy, so the new height leaves the shared wardrobe entry unchanged.
    FigureLook look = w[static_cast<std::size_t>(random.range(0, static_cast<int>(w.size())))];
    look.height_scale = random.range(0.93f, 1.06f);
    return look;
}

}  // namespace talmesa
