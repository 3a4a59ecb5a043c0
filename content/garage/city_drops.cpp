/*
 * Reads the places of the city's part drops from JSON and builds one pickup object in the scene
 * for each. The text is checked in full before anything is created, so a bad file costs one log
 * line and leaves the scene as it was. The meshes and materials are then made once and shared, and
 * each place becomes a root with a trigger, a column of light and a raised part. The finished
 * drops are handed to the controller by identifier, so their order in the file does not matter.
 */
#include "content/garage/city_drops.hpp"

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/cars/player_car_model.hpp"
#include "content/city/city_layout.hpp"
#include "content/city/city_mesh_tools.hpp"
#include "content/economy/coin_templates.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/garage/Drop_controller.hpp"
#include "game/garage/Drop_object.hpp"

namespace talmesa {

namespace {

// The filled error is what makes ok() false. The result is a fresh one, so places read before the
// fault never reach the caller.
DropPlacesResult failure(std::string_view source, std::string_view what) {
    DropPlacesResult r;
    r.error = std::string(source) + ": " + std::string(what) + "; no part drops in the city";
    return r;
}

// The drops' own colour: a violet light, apart from the coins' green and gold.
constexpr glm::vec4 kDropGlow{0.62f, 0.42f, 1.0f, 1.0f};

// Shared by the drops, so it is built once per call of add_city_drops. The arrays start at the
// first part that can drop, not at the car's first set.
struct DropLooks {
    std::array<std::shared_ptr<Mesh>, 3> wheels;    // wheel sets 3..5
    std::array<std::shared_ptr<Mesh>, 2> spoilers;  // spoilers 2..3, paint and trim in one
    std::shared_ptr<Mesh> beam;
    std::shared_ptr<Material> part, light;
};

DropLooks make_looks() {
    player_car::Meshes car = player_car::build_meshes();
    DropLooks looks;
    // Index 0 here is the car's index 2, which is wheel set 3. One wheel of the pair is enough, as
    // a drop shows a single wheel.
    for (std::size_t i = 0; i < looks.wheels.size(); ++i) looks.wheels[i] = Mesh::make(std::move(car.wheels[i + 2][0]));
    for (std::size_t i = 0; i < looks.spoilers.size(); ++i) {
        player_car::PartMeshes& s = car.spoilers[i + 1];
        // All of it in the garage's amber: its black plastic would vanish in shade.
        MeshData both = std::move(s.trim);
        both.append(s.paint);
        for (Vertex& v : both.vertices) v.color = glm::vec4(1.0f, 0.55f, 0.12f, 1.0f);
        // Centred on its own middle, so it turns in place.
        const glm::vec3 mid = (both.bounds_min() + both.bounds_max()) * 0.5f;
        // The middle is taken before any vertex moves. A spoiler spanning y 1.0 to 1.4 has its
        // middle at 1.2 and ends up from -0.2 to 0.2.
        for (Vertex& v : both.vertices) v.position -= mid;
        looks.spoilers[i] = Mesh::make(std::move(both));
    }
    // The ring on the ground and the column of light are one see-through
    // mesh, shared by all five: one draw call however many are in view.
    MeshData beam;
    add_frustum(beam, {0.0f, 0.03f, 0.0f}, 1.5f, 1.5f, 0.02f, 32, kDropGlow);
    // The heights stack: this band starts at 0.05 and is 0.18 high, so it ends at 0.23, where the
    // column begins.
    add_frustum(beam, {0.0f, 0.05f, 0.0f}, 1.1f, 0.9f, 0.18f, 32, kDropGlow, true);
    add_frustum(beam, {0.0f, 0.23f, 0.0f}, 0.85f, 0.55f, 9.0f, 24, kDropGlow);
    looks.beam = Mesh::make(std::move(beam));
    looks.part = std::make_shared<Material>();
    looks.part->emission = 0.35f;  // reads in shade
    looks.light = std::make_shared<Material>();
    looks.light->emission = 1.0f;
    looks.light->color = {1.0f, 1.0f, 1.0f, 0.3f};
    return looks;
}

// The identifier must be 1 to 5, since it picks the mesh by index without a check;
// parse_drop_places has refused anything else. The light hangs on the root and the part on a
// raised "model" object, so the part can turn without the light.
GameObject& make_drop(Scene& scene, GameObject& group, const DropPlace& place, const DropLooks& looks,
                      const Template& ring) {
    GameObject& root = scene.create_object(place.name, &group);
    root.transform().set_position(place.position);
    Drop_object& drop = root.add_component<Drop_object>();
    drop.idetificator = place.idetificator;
    drop.ring_sound_destroy = ring;
    // The sphere is centred on the part, not the ground: with radius 1.4 at height 1.3 it reaches
    // from 0.1 below the ground to 2.7 above it.
    root.add_component<SphereCollider>(kDropTriggerRadius, glm::vec3(0.0f, kDropHoverHeight, 0.0f)).set_trigger(true);

    auto part = [&](const char* name, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                    GameObject& parent) -> GameObject& {
        GameObject& o = scene.create_object(name, &parent);
        o.set_layer(kDropLayer);
        o.add_component<MeshRenderer>(mesh, material).cast_shadows = false;
        return o;
    };
    part("light", looks.beam, looks.light, root);
    GameObject& model = scene.create_object("model", &root);
    model.transform().set_local_position({0.0f, kDropHoverHeight, 0.0f});
    // Identifiers 1 to 3 are wheels and 4 and 5 spoilers. Identifier 5 takes spoilers[1], which
    // make_looks filled from the car's third spoiler.
    const bool wheel = place.idetificator <= 3;
    GameObject& shape = wheel ? part("part", looks.wheels[static_cast<std::size_t>(place.idetificator - 1)], looks.part, model)
                              : part("part", looks.spoilers[static_cast<std::size_t>(place.idetificator - 4)], looks.part, model);
    // The scale sits on the shape, so the model object that the drop holds keeps its own scale
    // untouched.
    shape.transform().set_local_scale(glm::vec3(wheel ? 2.6f : 2.2f));
    drop.model = &model;
    return root;
}

}  // namespace

DropPlacesResult parse_drop_places(std::string_view json_text, std::string_view source) {
    // With exceptions off, broken text comes back as a discarded value, which has to be tested
    // before anything else is asked of it.
    const nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return failure(source, "not valid JSON");
    if (!doc.is_object()) return failure(source, "expected an object at the top");
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer() || format->get<int>() != 1)
        return failure(source, "\"format\" must be 1");
    const auto drops = doc.find("drops");
    if (drops == doc.end() || !drops->is_array()) return failure(source, "\"drops\" must be a list");

    DropPlacesResult out;
    std::set<int> seen;
    for (std::size_t i = 0; i < drops->size(); ++i) {
        const nlohmann::json& entry = (*drops)[i];
        const std::string where = "drop " + std::to_string(i);
        if (!entry.is_object()) return failure(source, where + " is not an object");
        DropPlace place;
        const auto id = entry.find("idetificator");
        if (id == entry.end() || !id->is_number_integer()) return failure(source, where + ": \"idetificator\" must be a whole number");
        place.idetificator = id->get<int>();
        const DropPart* part = find_drop_part(place.idetificator);
        if (!part) return failure(source, where + ": \"idetificator\" must be 1 to 5");
        if (!seen.insert(place.idetificator).second) return failure(source, where + ": \"idetificator\" given twice");
        const auto name = entry.find("name");
        // The name must be the one that belongs to the identifier, so an entry whose number was
        // changed without its name is refused.
        if (name == entry.end() || !name->is_string() || name->get<std::string>() != part->object_name)
            return failure(source, where + ": \"name\" must be \"" + std::string(part->object_name) + "\"");
        place.name = name->get<std::string>();
        // The district is optional: when it is missing or not a string it stays empty and the file
        // is still accepted.
        if (const auto district = entry.find("district"); district != entry.end() && district->is_string())
            place.district = district->get<std::string>();
        const auto pos = entry.find("position");
        if (pos == entry.end() || !pos->is_array() || pos->size() != 3)
            return failure(source, where + ": \"position\" must be three numbers");
        for (int k = 0; k < 3; ++k) {
            const nlohmann::json& v = (*pos)[static_cast<std::size_t>(k)];
            if (!v.is_number()) return failure(source, where + ": \"position\" must be three numbers");
            place.position[k] = v.get<float>();
            // A number can be fine as JSON and still too large for a float: 1e39 fits a double but
            // becomes infinity here.
            if (!std::isfinite(place.position[k])) return failure(source, where + ": \"position\" is not finite");
        }
        out.places.push_back(std::move(place));
    }
    // Identifiers are known to be in range and distinct by now, so five entries means that each
    // part is there. A list with 1, 2, 3 and 5 stops here.
    if (out.places.size() != kDropParts.size()) return failure(source, "there must be one drop for each of the five parts");
    return out;
}

// An empty file opens well and gives empty text, which the parser then reports as not valid JSON.
DropPlacesResult load_drop_places(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path.string(), "cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parse_drop_places(text.str(), path.string());
}

std::filesystem::path drop_places_path() { return city_data_dir() / "drops.json"; }

GameObject* add_city_drops(Scene& scene, const std::filesystem::path& places_file) {
    const DropPlacesResult places = load_drop_places(places_file);
    if (!places.ok()) {
        scene.engine().log().line(places.error);
        return nullptr;
    }
    const DropLooks looks = make_looks();
    const Template ring = make_ring_sound_template(game_sounds().get(sound::gold_part));
    GameObject& group = scene.create_object("Drop_controller");
    Drop_controller& controller = group.add_component<Drop_controller>();
    for (const DropPlace& place : places.places) {
        GameObject& drop = make_drop(scene, group, place, looks, ring);
        // Each slot of the controller belongs to one identifier, so a new part needs a case here
        // as well as a mesh in make_looks.
        switch (place.idetificator) {
            case 1: controller.drop_wheel03 = &drop; break;
            case 2: controller.drop_wheel04 = &drop; break;
            case 3: controller.drop_wheel05 = &drop; break;
            case 4: controller.drop_spoiler02 = &drop; break;
            case 5: controller.drop_spoiler03 = &drop; break;
            default: break;
        }
    }
    return &group;
}

GameObject* add_city_drops(Scene& scene) { return add_city_drops(scene, drop_places_path()); }

}  // namespace talmesa
