#include "content/scenes/city_zones.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/city/city_layout.hpp"
#include "content/city/city_mesh_tools.hpp"
#include "content/city/city_zones_data.hpp"
#include "content/city/interior_models.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/render_settings.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/world/Int_teleport_point.hpp"
#include "kits/vehicle/car_names.hpp"

namespace talmesa {

namespace {

constexpr float kSidewalkY = 20.2f;
constexpr float kRoadY = 20.0f;
constexpr float kSidewalk = 3.0f;
// The doorways: as wide as the door, a metre deep from the wall.
const glm::vec3 kDoorwaySize{1.8f, 2.4f, 1.0f};

GameObject& trigger_box(Scene& scene, const std::string& name, GameObject* parent, glm::vec3 size) {
    GameObject& o = scene.create_object(name, parent);
    o.add_component<BoxCollider>(size, glm::vec3(0.0f, size.y * 0.5f, 0.0f)).set_trigger(true);
    return o;
}

void wire(Int_teleport_point& door, GameObject& world, GameObject& garage, GameObject& lights, GameObject& point,
          const RenderSettings& city) {
    door.game_controller_object = &world;
    door.garage_controller_object = &garage;
    door.int_lights = &lights;
    door.teleport_point = &point;
    door.city_ambient_sky = city.ambient_color;
    door.city_ambient_ground = city.ambient_ground_color;
    door.city_sun = city.sun_color;
}

// A sign that stands out from the wall beside the door, so the shop and the
// café are found from along the street: a board with a white cup for the
// café, a basket for the shop, on both faces. In the facade's frame: x along
// the wall, z out of it, y up from the pavement.
void add_blade_sign(MeshData& m, const InteriorPlace& place) {
    MeshData sign;
    const bool cafe = place.kind == InteriorKind::cafe;
    const glm::vec4 board = cafe ? srgb(46, 96, 80) : srgb(186, 52, 44), frame = srgb(196, 160, 90),
                    white = srgb(246, 242, 232), iron = srgb(48, 48, 52);
    const float x = 2.3f, y0 = 2.15f, y1 = 2.85f, z0 = 0.2f, z1 = 0.9f;
    sign.add_box({x - 0.02f, y1 + 0.05f, 0.0f}, {x + 0.02f, y1 + 0.1f, z1 + 0.05f}, iron);  // the bracket
    sign.add_box({x - 0.05f, y0 - 0.03f, z0 - 0.03f}, {x + 0.05f, y1 + 0.03f, z1 + 0.03f}, frame);
    sign.add_box({x - 0.06f, y0, z0}, {x + 0.06f, y1, z1}, board);
    for (float side : {-1.0f, 1.0f}) {
        const float a = x + side * 0.06f, b = x + side * 0.08f;
        auto relief = [&](glm::vec3 lo, glm::vec3 hi) {
            sign.add_box({std::min(a, b), lo.y, lo.z}, {std::max(a, b), hi.y, hi.z}, white);
        };
        if (cafe) {
            relief({0, 2.33f, 0.36f}, {0, 2.56f, 0.62f});  // the cup
            relief({0, 2.38f, 0.62f}, {0, 2.5f, 0.7f});    // its handle
            relief({0, 2.28f, 0.3f}, {0, 2.32f, 0.72f});   // the saucer
            relief({0, 2.62f, 0.42f}, {0, 2.72f, 0.45f});  // steam
            relief({0, 2.64f, 0.52f}, {0, 2.76f, 0.55f});
        } else {
            relief({0, 2.3f, 0.38f}, {0, 2.5f, 0.72f});     // the basket
            relief({0, 2.5f, 0.34f}, {0, 2.54f, 0.76f});    // its rim
            relief({0, 2.54f, 0.42f}, {0, 2.7f, 0.45f});    // the handle
            relief({0, 2.54f, 0.65f}, {0, 2.7f, 0.68f});
            relief({0, 2.67f, 0.42f}, {0, 2.7f, 0.68f});
        }
    }
    m.append(sign, place_transform({place.door.x, kSidewalkY, place.door.y}, place.heading_deg, 1.0f));
}

void add_interior(Scene& scene, const InteriorPlace& place, GameObject& world, GameObject& garage,
                  CityZoneObjects& out) {
    const RenderSettings& city = scene.system<RenderSettings>();
    const InteriorModel model = build_interior(place.kind);
    const glm::vec2 outward = heading_direction(place.heading_deg);
    const float into_heading = place.heading_deg + 180.0f;

    // The room, under its building, facing in as the player walks in.
    GameObject& root = scene.create_object("Interior_" + place.name);
    root.transform().set_position({place.door.x, place.floor_y, place.door.y});
    root.transform().set_euler_angles({0.0f, into_heading, 0.0f});
    for (const InteriorSolid& s : model.solids) {
        GameObject& o = scene.create_object("InteriorWall", &root);
        o.transform().set_local_position(s.center);
        o.add_component<BoxCollider>(s.size);
    }
    // The lamps: their glow and their light, on while the player is inside.
    GameObject& lights = scene.create_object("int_lights", &root);
    const glm::vec3 middle{0.0f, 2.5f, model.depth * 0.5f};
    lights.transform().set_local_position(middle);
    // The room itself is drawn only while it is lit, that is while the player
    // is in it: from the street above nobody sees it, and it costs the city nothing.
    GameObject& walls = scene.create_object("room", &lights);
    walls.transform().set_local_position(-middle);
    walls.add_component<MeshRenderer>(Mesh::make(model.room)).cast_shadows = false;
    GameObject& glow = scene.create_object("lamp_glow", &lights);
    glow.transform().set_local_position(-middle);
    auto shine = std::make_shared<Material>();
    shine->emission = 1.0f;
    glow.add_component<MeshRenderer>(Mesh::make(model.glow), shine).cast_shadows = false;
    for (glm::vec3 at : model.lamps) {
        GameObject& lamp = scene.create_object("lamp", &lights);
        lamp.transform().set_local_position(at - middle);
        lamp.add_component<PointLight>(model.lamp_color, model.lamp_range);
    }
    lights.set_active(false);

    // In from the street: a volume at the door, the player put three metres inside.
    GameObject& inside = scene.create_object("teleport_point_inside", &root);
    inside.transform().set_local_position({0.0f, 0.05f, 3.0f});
    GameObject& door_in = trigger_box(scene, "Int_teleport_point_" + place.name, nullptr, kDoorwaySize);
    door_in.transform().set_position({place.door.x + outward.x * 0.5f, kSidewalkY, place.door.y + outward.y * 0.5f});
    door_in.transform().set_euler_angles({0.0f, place.heading_deg, 0.0f});
    Int_teleport_point& in = door_in.add_component<Int_teleport_point>();
    in.teleport_to_int = true;

    // Out again: a volume inside the door, the player put on the pavement
    // beyond the volume that leads in.
    GameObject& outside = scene.create_object("teleport_point_outside");
    outside.transform().set_position({place.door.x + outward.x * 2.6f, kSidewalkY + 0.1f, place.door.y + outward.y * 2.6f});
    GameObject& door_out = trigger_box(scene, "Int_teleport_point_" + place.name + "_out", &root, kDoorwaySize);
    door_out.transform().set_local_position({0.0f, 0.0f, 0.5f});
    Int_teleport_point& back = door_out.add_component<Int_teleport_point>();
    back.teleport_to_city = true;

    wire(in, world, garage, lights, inside, city);
    wire(back, world, garage, lights, outside, city);
    out.doorways_in.push_back(&in);
    out.doorways_out.push_back(&back);
    out.interiors.push_back(&root);
}

// A no-stopping sign on its post, facing +z: a blue disc in a red ring, a red cross.
void add_clearway_sign(MeshData& m, glm::vec3 foot, float heading_deg) {
    MeshData sign;
    const glm::vec4 grey = srgb(120, 124, 128), red = srgb(200, 36, 40), blue = srgb(30, 74, 160);
    add_frustum(sign, {0, 0, 0}, 0.05f, 0.05f, 2.75f, 8, grey);
    MeshData disc;
    add_frustum(disc, {0, 0, 0}, 0.34f, 0.34f, 0.03f, 20, red, true);
    add_frustum(disc, {0, 0.03f, 0}, 0.27f, 0.27f, 0.01f, 20, blue, true);
    // Discs stand up facing +z: turned about x so their axis lies along z.
    const glm::mat4 up = glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 2.45f, 0.06f}), glm::radians(90.0f),
                                     glm::vec3(1, 0, 0));
    sign.append(disc, up);
    for (float a : {45.0f, -45.0f}) {
        MeshData bar;
        bar.add_box({-0.27f, -0.035f, 0.0f}, {0.27f, 0.035f, 0.02f}, red);
        sign.append(bar, glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 2.45f, 0.1f}), glm::radians(a),
                                     glm::vec3(0, 0, 1)));
    }
    m.append(sign, place_transform(foot, heading_deg, 1.0f));
}

void add_no_exit(Scene& scene, const NoExitPlace& place, CityZoneObjects& out) {
    // The volume takes in the pavements too: a car pulled up on the kerb is still on the clearway.
    GameObject& zone =
        trigger_box(scene, "Car_noexit_" + place.name, nullptr, {place.width + 2.0f * kSidewalk, 4.0f, place.length});
    zone.transform().set_position({place.center.x, kRoadY, place.center.y});
    zone.transform().set_euler_angles({0.0f, place.heading_deg, 0.0f});
    zone.add_component<Car_noexit_collider_controll>();
    out.no_exit.push_back(&zone);

    // Double red lines along both kerbs, the signs at both ends facing the
    // traffic that comes in there. Drawn in the zone's own frame.
    MeshData marks;
    const glm::vec4 red = srgb(186, 40, 40);
    const float half_w = place.width * 0.5f, half_l = place.length * 0.5f;
    for (float side : {-1.0f, 1.0f})
        for (float inset : {0.25f, 0.45f})
            add_ground_strip(marks, {side * (half_w - inset), 0.0f}, {0.0f, 1.0f}, place.length, 0.1f, 0.015f, red);
    for (float end : {-1.0f, 1.0f})
        for (float side : {-1.0f, 1.0f}) {
            // Traffic keeps right: at the -z end it comes in on the +x side, heading +z.
            const bool entering = (end < 0) == (side > 0);
            add_clearway_sign(marks, {side * (half_w + 0.7f), kSidewalkY - kRoadY, end * (half_l - 1.0f)},
                              entering ? 180.0f : 0.0f);
            GameObject& post = scene.create_object("clearway_post", &zone);
            post.transform().set_local_position({side * (half_w + 0.7f), 1.4f, end * (half_l - 1.0f)});
            post.add_component<BoxCollider>(glm::vec3(0.12f, 2.8f, 0.12f));
        }
    GameObject& look = scene.create_object("clearway_marks", &zone);
    look.add_component<MeshRenderer>(Mesh::make(std::move(marks)));
}

void add_sea(Scene& scene, const SeaPlace& place, CityZoneObjects& out) {
    const glm::vec2 size = place.max - place.min, mid = (place.min + place.max) * 0.5f;
    GameObject& zone = trigger_box(scene, "SeaZone_" + place.name, nullptr, {size.x, 8.0f, size.y});
    zone.set_tag(std::string(car_names::sea_zone));
    zone.transform().set_position({mid.x, 16.0f, mid.y});
    out.sea.push_back(&zone);
}

}  // namespace

CityZoneObjects add_city_zones(Scene& scene, const CityZones& zones, GameObject& world_controller,
                               GameObject& garage_controller) {
    CityZoneObjects out;
    MeshData signs;
    for (const InteriorPlace& p : zones.interiors) {
        add_interior(scene, p, world_controller, garage_controller, out);
        add_blade_sign(signs, p);
    }
    if (!zones.interiors.empty()) {
        GameObject& o = scene.create_object("ShopSigns");
        o.add_component<MeshRenderer>(Mesh::make(std::move(signs)));
    }
    for (const NoExitPlace& p : zones.no_exit) add_no_exit(scene, p, out);
    for (const SeaPlace& p : zones.sea) add_sea(scene, p, out);
    return out;
}

CityZoneObjects add_city_zones(Scene& scene, GameObject& world_controller, GameObject& garage_controller) {
    const CityZonesResult loaded = load_city_zones(city_zones_path());
    if (!loaded.ok()) {
        scene.engine().log().line("city zones: " + loaded.error);
        return {};
    }
    return add_city_zones(scene, *loaded.zones, world_controller, garage_controller);
}

}  // namespace talmesa
