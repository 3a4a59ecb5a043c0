#include "content/scenes/city_props.hpp"

#include <string>

#include "content/city/city_mesh_tools.hpp"
#include "content/garage/city_drops.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_world.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/city/Physics_forObjects_and_destroy.hpp"
#include "game/world/DestroyTimeObject.hpp"
#include "game/world/Layer_Distance.hpp"
#include "game/world/fountain_distance.hpp"

namespace talmesa {

namespace {

// Everything gives to a car; bins, cones and small signs also to someone
// walking into them. Bollards, hydrants and benches stand up to walkers.
constexpr KnockOverKind kKnockOverKinds[] = {
    {PropKind::bin, true, true, 12.0f, 8.0f},
    {PropKind::bench, true, false, 35.0f, 10.0f},
    {PropKind::bollard, true, false, 20.0f, 8.0f},
    {PropKind::hydrant, true, false, 45.0f, 8.0f},
    {PropKind::cone, true, true, 2.5f, 6.0f},
    {PropKind::sign, true, true, 9.0f, 8.0f},
};

// A bin leaves its rubbish where it stood: scraps of paper and a can, flat
// on the pavement, cleared away after a minute.
Template litter_template() {
    return {"bin_litter", [](GameObject& root) {
                static const std::shared_ptr<Mesh> mesh = Mesh::deferred([] {
                    MeshData m;
                    const glm::vec4 paper = srgb(232, 230, 220), card = srgb(190, 160, 118), can = srgb(178, 48, 44);
                    const glm::vec3 at[] = {{0.45f, 0.0f, 0.2f}, {-0.3f, 0.0f, 0.5f}, {0.1f, 0.0f, -0.55f}, {0.7f, 0.0f, -0.3f},
                                            {-0.6f, 0.0f, -0.15f}};
                    for (int i = 0; i < 5; ++i) {
                        const float s = 0.09f + 0.03f * static_cast<float>(i % 3);
                        add_oriented_box(m, at[i] + glm::vec3(0.0f, 0.012f, 0.0f), {s, 0.008f, s * 0.7f},
                                         37.0f * static_cast<float>(i), i % 2 ? card : paper);
                    }
                    add_frustum(m, {-0.15f, 0.0f, -0.2f}, 0.04f, 0.04f, 0.03f, 6, can);
                    return m;
                });
                root.add_component<MeshRenderer>(mesh).cast_shadows = false;
                root.add_component<DestroyTimeObject>().destroy_time = 60.0f;
            }};
}

// A hydrant knocked off its stand spouts for a while.
Template hydrant_spout_template() {
    return {"hydrant_spout", [](GameObject& root) {
                ParticleSystem& water = root.add_component<ParticleSystem>();
                water.emission_rate = 90.0f;
                water.lifetime = 1.1f;
                water.start_speed = 6.0f;
                water.speed_variation = 0.2f;
                water.spread_degrees = 9.0f;
                water.start_size = 0.13f;
                water.start_color = {0.78f, 0.88f, 0.95f, 0.8f};
                water.max_particles = 200;
                root.add_component<DestroyTimeObject>().destroy_time = 12.0f;
            }};
}

void set_layer_tree(GameObject& o, int layer) {
    o.set_layer(layer);
    for (GameObject* c : o.children()) set_layer_tree(*c, layer);
}

}  // namespace

const KnockOverKind* knock_over_kind(PropKind kind) {
    for (const KnockOverKind& k : kKnockOverKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

void add_knock_over_props(Scene& scene, GameObject& parent, const InstancedModel& model,
                          const std::vector<PropCollider>& colliders, InstancedMeshRenderer& drawing,
                          std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    const KnockOverKind* kind = knock_over_kind(model.kind);
    if (!kind) return;
    const ClipPtr sound = game_sounds().find(sound::prop_break);
    const std::string name = std::string("Prop_") + std::string(prop_kind_name(model.kind));
    // The colliders by the prop they belong to (each knock-over kind has one).
    std::vector<const PropCollider*> solid_of;
    for (const PropCollider& c : colliders) {
        if (c.kind != model.kind || c.prop < 0) continue;
        if (solid_of.size() <= static_cast<std::size_t>(c.prop)) solid_of.resize(static_cast<std::size_t>(c.prop) + 1, nullptr);
        solid_of[static_cast<std::size_t>(c.prop)] = &c;
    }
    for (std::size_t i = 0; i < model.transforms.size(); ++i) {
        const int index = model.props[i];
        const PropCollider* solid =
            static_cast<std::size_t>(index) < solid_of.size() ? solid_of[static_cast<std::size_t>(index)] : nullptr;
        if (!solid) continue;
        const glm::mat4& place = model.transforms[i];
        GameObject& o = scene.create_object(name, &parent);
        o.set_layer(city_layers::small_props);
        o.transform().set_position(glm::vec3(place[3]));
        o.transform().set_rotation(glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(place[0])), glm::normalize(glm::vec3(place[1])),
                                                            glm::normalize(glm::vec3(place[2])))));
        const float scale = glm::length(glm::vec3(place[0]));
        o.transform().set_local_scale(glm::vec3(scale));
        // The solid in the prop's own space (it scales with the object).
        const glm::vec3 half = solid->shape == PropShape::box ? solid->half_extents
                                                              : glm::vec3(solid->radius, solid->half_extents.y, solid->radius);
        const glm::vec3 center = o.transform().inverse_transform_point(solid->center);
        o.add_component<BoxCollider>(half * 2.0f / scale, center);

        auto& prop = o.add_component<Physics_forObjects_and_destroy>();
        prop.vehicle_s = kind->by_vehicles;
        prop.humans_s = kind->by_walkers;
        prop.mass_object = kind->mass;
        prop.destroytime = kind->seconds;
        prop.DestroySound = sound;
        if (model.kind == PropKind::bin) {
            prop.template_spawn = true;
            prop.template_ = litter_template();
        } else if (model.kind == PropKind::hydrant) {
            prop.template_spawn = true;
            prop.template_ = hydrant_spout_template();
        }
        prop.standing_drawing = Handle<InstancedMeshRenderer>(&drawing);
        prop.standing_instance = i;
        prop.mesh = mesh;
        prop.material = material;
        prop.center_of_mass = center;
    }
}

void set_prop_sensor_layers(Scene& scene) {
    PhysicsWorld& physics = scene.system<PhysicsWorld>();
    for (int layer = 0; layer < 32; ++layer)
        physics.set_layers_collide(city_layers::prop_sensor, layer, layer == city_layers::small_props);
}

GameObject& add_prop_sensor(Scene& scene, GameObject& body, glm::vec3 size, glm::vec3 center) {
    GameObject& o = scene.create_object("PropSensor", &body);
    o.set_layer(city_layers::prop_sensor);
    o.add_component<BoxCollider>(size, center).set_trigger(true);
    return o;
}

GameObject& add_walker_prop_sensor(Scene& scene, GameObject& walker) {
    // Knee high and a hand's breadth beyond the walker's capsule: only what
    // they walk into, not what they pass.
    GameObject& o = scene.create_object("PropSensor", &walker);
    o.set_layer(city_layers::prop_sensor);
    o.add_component<CapsuleCollider>(0.42f, 1.0f, 1, glm::vec3(0.0f, 0.55f, 0.0f)).set_trigger(true);
    return o;
}

GameObject& add_car_prop_sensor(Scene& scene, GameObject& car) {
    // A little wider than the body and a metre longer at each end: a fast
    // car covers half a metre a step, and the prop must be loose before the
    // bumper reaches it.
    return add_prop_sensor(scene, car, {2.1f, 1.1f, 6.3f}, {0.0f, 0.55f, 0.0f});
}

GameObject* add_city_fountain(Scene& scene, const CityLayout& layout, GameObject& camera) {
    const PropPlacement* fountain = nullptr;
    for (const PropPlacement& p : layout.props)
        if (p.kind == PropKind::fountain) fountain = &p;
    if (!fountain) return nullptr;
    GameObject& o = scene.create_object("Fountain_water");
    // From the tip of the column, falling back into its bowl and the basin.
    o.transform().set_position(fountain->position + glm::vec3(0.0f, 3.5f * fountain->scale, 0.0f));
    ParticleSystem& water = o.add_component<ParticleSystem>();
    water.play_on_awake = false;
    // Blue enough to show against the sky behind it, white enough to read as spray.
    water.emission_rate = 240.0f;
    water.lifetime = 1.5f;
    water.start_speed = 4.4f;
    water.speed_variation = 0.12f;
    water.spread_degrees = 15.0f;
    water.start_size = 0.2f;
    water.start_color = {0.62f, 0.80f, 0.93f, 0.85f};
    water.max_particles = 500;
    o.add_component<fountain_distance>().main_camera = &camera;
    return &o;
}

void add_city_street_life(Scene& scene, const CityLayout* layout, GameObject& car, GameObject& man, GameObject& woman,
                          GameObject& walking_camera) {
    add_car_prop_sensor(scene, car);
    add_walker_prop_sensor(scene, man);
    add_walker_prop_sensor(scene, woman);
    if (layout) add_city_fountain(scene, *layout, walking_camera);
}

std::array<float, Camera::kLayerCount> city_layer_distances() {
    std::array<float, Camera::kLayerCount> d{};
    // Buildings, ground, water and trees to the far plane (the fog takes them);
    // street props and people nearer, where they are still more than a few pixels.
    d[city_layers::small_props] = 150.0f;
    d[city_layers::people] = 140.0f;
    d[kDropLayer] = kDropDrawDistance;
    return d;
}

void set_city_camera_distances(Camera& camera) {
    camera.game_object().add_component<Layer_Distance>().distances = city_layer_distances();
    camera.layer_cull_distances = city_layer_distances();
    // The garage's inside is never seen through its closed shell.
    camera.culling_mask &= ~(1u << city_layers::garage_inside);
}

void set_garage_inside_layer(GameObject& room) {
    // What faces the street stays on its own layers; the rest is indoors.
    for (GameObject* c : room.children()) {
        const std::string& n = c->name();
        if (n == "garage_shell" || n == "garage_door" || n == "garage_sign" || n == "garage_collider") continue;
        set_layer_tree(*c, city_layers::garage_inside);
    }
}

}  // namespace talmesa
