#include "content/scenes/city_world.hpp"

#include <mutex>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/city/city_geometry.hpp"
#include "content/city/city_render_cache.hpp"
#include "content/hud/city_hud.hpp"
#include "content/scenes/city_props.hpp"
#include "content/scenes/sea_boundary.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"

namespace talmesa {

namespace {
struct BuiltCity {
    std::shared_ptr<const CityLayout> layout;
    // What is drawn is built the first time something draws it, and shared
    // by every load of the city in a run.
    std::shared_ptr<CityRenderCache> render;
    std::vector<std::shared_ptr<Mesh>> chunk_meshes;  // one per tile of render->tiles()
    std::vector<std::shared_ptr<Mesh>> map_chunk_meshes;  // the same tiles with only what the map shows
    std::shared_ptr<Mesh> sea, seabed;
    std::vector<InstancedModel> models;  // placements only; their meshes are the deferred ones below
    std::vector<std::shared_ptr<Mesh>> model_meshes;
    // What physics needs, always.
    std::shared_ptr<const MeshData> ground_collision;
    std::vector<BuildingCollider> buildings;
    std::vector<PropCollider> props;
};

std::mutex g_city_mutex;
std::shared_ptr<const BuiltCity> g_city;
bool g_city_tried = false;
// The layout is read once a run; the start checks it before anything opens.
std::optional<CityLayoutResult> g_layout;

const CityLayoutResult& loaded_layout() {
    if (!g_layout) g_layout = load_city_layout(city_layout_path());
    return *g_layout;
}

std::shared_ptr<const BuiltCity> built_city(Log& log) {
    std::lock_guard lock(g_city_mutex);
    if (g_city_tried) return g_city;
    g_city_tried = true;
    const CityLayoutResult& loaded = loaded_layout();
    if (!loaded.ok()) {
        log.line("city: " + loaded.error + "; starting with an empty city");
        return nullptr;
    }
    auto city = std::make_shared<BuiltCity>();
    city->layout = std::make_shared<const CityLayout>(*loaded.layout);
    city->render = std::make_shared<CityRenderCache>(city->layout);
    for (glm::ivec2 tile : city->render->tiles()) {
        city->chunk_meshes.push_back(city->render->chunk_mesh(tile));
        city->map_chunk_meshes.push_back(city->render->map_chunk_mesh(tile));
    }
    city->sea = city->render->sea_mesh();
    city->seabed = city->render->seabed_mesh();
    CityGeometryOptions placements;
    placements.model_meshes = false;
    city->models = build_city_models(*city->layout, placements);
    for (const InstancedModel& model : city->models) {
        const PropKind kind = model.kind;
        city->model_meshes.push_back(Mesh::deferred([kind] { return build_prop_model(kind); }));
    }
    CityCollision collision = build_city_collision(*city->layout);
    city->ground_collision = std::make_shared<const MeshData>(std::move(collision.ground));
    city->buildings = std::move(collision.buildings);
    city->props = std::move(collision.props);
    g_city = std::move(city);
    return g_city;
}

// Buildings keep a little height on the map so roofs draw over streets.
constexpr float kMinimapFlatten = 0.01f;

int layer_of(PropKind kind) { return falls_over(kind) ? city_layers::small_props : city_layers::props; }

void flat_ground(Scene& scene) {
    GameObject& ground = scene.create_object("Ground");
    MeshData mesh;
    mesh.add_box({600, 19, 450}, {1600, 20, 1460}, glm::vec4(0.35f, 0.55f, 0.3f, 1.0f));
    ground.add_component<MeshRenderer>(Mesh::make(mesh));
    ground.add_component<BoxCollider>(glm::vec3(1000, 1, 1010), glm::vec3(1100, 19.5f, 955));
}
// A box a little inside each crown, so the cameras stay out of the leaves.
void add_tree_crowns(Scene& scene, GameObject& parent, const CityLayout& layout) {
    PhysicsWorld& physics = scene.system<PhysicsWorld>();
    for (int layer = 0; layer < 32; ++layer) physics.set_layers_collide(city_layers::camera_only, layer, false);
    for (const PropPlacement& p : layout.props) {
        glm::vec3 center, half;
        switch (p.kind) {
            case PropKind::tree_round: center = {0.2f, 4.0f, -0.1f}, half = {2.0f, 2.0f, 2.0f}; break;
            // A fir's lowest boughs hang down to 1.2 m: its box goes down with
            // them, below a car's roof, so no camera stands behind the skirt.
            case PropKind::tree_cone: center = {0.0f, 3.075f, 0.0f}, half = {1.3f, 1.825f, 1.3f}; break;
            case PropKind::tree_palm: center = {0.0f, 5.9f, 0.36f}, half = {2.4f, 0.6f, 2.4f}; break;
            default: continue;
        }
        GameObject& o = scene.create_object("TreeCrown", &parent);
        o.set_layer(city_layers::camera_only);
        o.transform().set_position(p.position);
        o.transform().set_euler_angles({0.0f, p.heading_deg, 0.0f});
        o.add_component<BoxCollider>(half * 2.0f * p.scale, center * p.scale);
    }
}
}  // namespace

std::string city_data_error() {
    std::lock_guard lock(g_city_mutex);
    return loaded_layout().error;
}

std::shared_ptr<const CityLayout> shared_city_layout(Log& log) {
    auto city = built_city(log);
    return city ? city->layout : nullptr;
}

void set_city_lighting(Scene& scene) {
    RenderSettings& r = scene.system<RenderSettings>();
    // A late-afternoon sun from the west-south-west, 40 degrees up: warm on
    // the faces it reaches, long shadows toward the north-east. Ambient and
    // sun add to about 1 on open ground, so paving shows its own colour and
    // shaded walls keep the cool sky light at about half.
    r.set_sun_angles(40.0f, 242.0f);
    r.sun_color = {0.72f, 0.65f, 0.52f};
    r.ambient_color = {0.58f, 0.62f, 0.70f};
    r.ambient_ground_color = {0.45f, 0.43f, 0.41f};
    r.shadow_strength = 0.75f;
    r.sky_zenith_color = {0.34f, 0.56f, 0.84f};
    r.sky_horizon_color = {0.80f, 0.85f, 0.89f};
    r.sky_ground_color = r.sky_horizon_color;
    // The far city melts into the horizon colour before the camera's far plane.
    r.fog_enabled = true;
    r.fog_color = r.sky_horizon_color;
    r.fog_start = 160.0f;
    r.fog_end = 620.0f;
}

void build_city_world(Scene& scene, const CityLayout* layout) {
    Log& log = scene.engine().log();
    auto city = layout ? built_city(log) : nullptr;
    if (!city) {
        flat_ground(scene);
        return;
    }
    GameObject& root = scene.create_object("City");

    auto ground_material = std::make_shared<Material>();
    for (std::size_t i = 0; i < city->chunk_meshes.size(); ++i) {
        GameObject& chunk = scene.create_object("CityChunk", &root);
        chunk.set_layer(city_layers::ground);
        chunk.add_component<MeshRenderer>(city->chunk_meshes[i], ground_material);
    }
    GameObject& seabed = scene.create_object("Seabed", &root);
    seabed.add_component<MeshRenderer>(city->seabed, ground_material).cast_shadows = false;
    GameObject& sea = scene.create_object("Sea", &root);
    sea.set_layer(city_layers::water);
    auto water = std::make_shared<Material>();
    water->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.85f);  // the vertex colours carry the sea's own alpha too
    sea.add_component<MeshRenderer>(city->sea, water).cast_shadows = false;

    // The minimap looks at the same ground, flattened far under the city.
    GameObject& map = scene.create_object("MinimapGround", &root);
    map.transform().set_position({0.0f, kMinimapGroundY - 20.0f * kMinimapFlatten, 0.0f});
    map.transform().set_local_scale({1.0f, kMinimapFlatten, 1.0f});
    for (const auto& mesh : city->map_chunk_meshes) {
        GameObject& o = scene.create_object("MinimapChunk", &map);
        o.set_layer(kMinimapLayer);
        o.add_component<MeshRenderer>(mesh, ground_material).cast_shadows = false;
    }
    GameObject& map_sea = scene.create_object("MinimapSea", &map);
    map_sea.set_layer(kMinimapLayer);
    map_sea.add_component<MeshRenderer>(city->sea, ground_material).cast_shadows = false;

    for (std::size_t i = 0; i < city->models.size(); ++i) {
        const InstancedModel& model = city->models[i];
        if (model.transforms.empty() || model.in_chunks) continue;  // street furniture is part of the chunks
        GameObject& group = scene.create_object(std::string("Props_") + std::string(prop_kind_name(model.kind)), &root);
        group.set_layer(layer_of(model.kind));
        auto& r = group.add_component<InstancedMeshRenderer>();
        r.set_mesh(city->model_meshes[i]);
        r.set_shared_material(ground_material);
        r.set_instances(model.transforms);
        if (falls_over(model.kind)) {
            GameObject& standing = scene.create_object(group.name() + "_standing", &root);
            add_knock_over_props(scene, standing, model, city->props, r, city->model_meshes[i], ground_material);
        }
    }
    set_prop_sensor_layers(scene);

    // What the city collides with: one ground mesh, a box per building part,
    // a small box per prop.
    GameObject& ground = scene.create_object("CityGround", &root);
    ground.add_component<MeshCollider>(city->ground_collision);
    GameObject& solids = scene.create_object("CitySolids", &root);
    for (const BuildingCollider& b : city->buildings) {
        GameObject& o = scene.create_object("BuildingCollider", &solids);
        o.set_layer(city_layers::buildings);
        o.transform().set_position(b.center);
        o.transform().set_euler_angles({0.0f, b.heading_deg, 0.0f});
        o.add_component<BoxCollider>(b.half_extents * 2.0f);
    }
    for (const PropCollider& p : city->props) {
        if (falls_over(p.kind)) continue;  // each stands on its own collider (above)
        GameObject& o = scene.create_object("PropCollider", &solids);
        o.set_layer(layer_of(p.kind));
        o.transform().set_position(p.center);
        o.transform().set_euler_angles({0.0f, p.heading_deg, 0.0f});
        const glm::vec3 half = p.shape == PropShape::box ? p.half_extents
                                                            : glm::vec3(p.radius, p.half_extents.y, p.radius);
        o.add_component<BoxCollider>(half * 2.0f);
    }
    add_tree_crowns(scene, solids, *city->layout);
    add_sea_boundary(scene, root, *city->layout, ground_material);
    set_city_lighting(scene);
}

}  // namespace talmesa
