/*
 * Builds the garage as one tree of scene objects: a closed building for the street, a hall lined
 * with inward faces, furniture, a display car and a camera. Static geometry is gathered into a few
 * meshes in the room's own frame, with the floor at y 0 and the door at -z, and the room object
 * carries it into the world. The car and the camera are placed from world values in the site
 * instead. Spoilers, spare wheel sets and the camera start inactive, and the caller gets pointers
 * to the room, car and camera to work with.
 */
#include "content/garage/garage_room.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "content/cars/player_car.hpp"
#include "content/cars/player_car_model.hpp"
#include "content/city/city_mesh_tools.hpp"
#include "content/hud/city_hud.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "kits/vehicle/car_look.hpp"

namespace talmesa {

namespace {

constexpr float kHallHeight = 7.0f;

MeshRenderer& add_mesh(Scene& scene, GameObject& parent, const std::string& name, MeshData data,
                       std::shared_ptr<Material> material, bool shadows = true) {
    GameObject& o = scene.create_object(name, &parent);
    MeshRenderer& r = o.add_component<MeshRenderer>(Mesh::make(std::move(data)), std::move(material));
    r.cast_shadows = shadows;
    return r;
}

// Room frame: origin on the floor at the site's centre, +z towards the back
// wall (away from the door), x across. The site's heading is where its front faces.
struct Frame {
    glm::vec3 origin;
    float heading;
    // The heading is that of the front, while +z here runs to the back, hence the half turn. A
    // site heading of 180 gives 360, so the room's axes then line up with the world's.
    glm::mat4 to_world() const { return place_transform(origin, heading + 180.0f, 1.0f); }
};

// Moves the three meshes out of the part, so a part can be added only once.
void add_part(Scene& scene, GameObject& parent, const std::string& name, player_car::PartMeshes& part,
              const std::shared_ptr<Material>& paint, const std::shared_ptr<Material>& glass,
              const std::shared_ptr<Material>& trim) {
    add_mesh(scene, parent, name, std::move(part.paint), paint);
    add_mesh(scene, parent, name + "_glass", std::move(part.glass), glass);
    add_mesh(scene, parent, name + "_trim", std::move(part.trim), trim);
}

// Builds the car from nested objects, each moving what hangs below it: the car carries the body
// pivot and the wheels, the shell carries the hinged panels, and the boot carries the spoilers.
// The meshes are built anew for this car because they are moved out piece by piece.
GameObject& make_display_car(Scene& scene, GameObject& parent, glm::vec3 ground, float heading,
                             const CarLook* player_look) {
    using namespace player_car;
    Meshes meshes = build_meshes();
    GameObject& car = scene.create_object("DisplayCar", &parent);
    // World position and angles, because the site gives world values while the parent room may be
    // turned.
    car.transform().set_position(ground + glm::vec3(0.0f, kOriginHeight, 0.0f));
    car.transform().set_euler_angles({0.0f, heading, 0.0f});
    const PlayerCarLook look;
    CarLook& car_look = car.add_component<CarLook>(look.paint, look.window_tint);
    // Paint and glass come from the player's look when there is one. Without it the car uses the
    // look just added to it, with the default colours.
    const auto paint = player_look ? player_look->paint_material() : car_look.paint_material();
    const auto glass = player_look ? player_look->glass_material() : car_look.glass_material();
    const auto trim = std::make_shared<Material>();
    const auto lamps = std::make_shared<Material>();
    lamps->emission = 1.0f;
    const auto rear_lamps = std::make_shared<Material>();
    rear_lamps->emission = 0.5f;
    // The body rides on a pivot the suspension moves; the shell under it is
    // placed back so that at the neutral height it sits where it was modelled.
    GameObject& body_pivot = scene.create_object("garage_car_body", &car);
    body_pivot.transform().set_local_position(Upgrade_tuning::kDisplayBodyPosition[0]);
    GameObject& shell = scene.create_object("shell", &body_pivot);
    // With the pivot at p the shell lands at p - p = 0. Moving the pivot to q shifts the body by q
    // - p, while the wheels stay where they are because they hang on the car.
    shell.transform().set_local_position(-Upgrade_tuning::kDisplayBodyPosition[0]);
    add_part(scene, shell, "body", meshes.body, paint, glass, trim);
    add_mesh(scene, shell, "head_lights", std::move(meshes.head_lights), lamps);
    add_mesh(scene, shell, "brake_lights", std::move(meshes.brake_lights), rear_lamps);
    // The object sits at the hinge point and the panel is added under it with no offset, so
    // turning the object swings the panel about its hinge.
    auto hinge = [&](const char* name, glm::vec3 at, glm::vec3 euler) -> GameObject& {
        GameObject& h = scene.create_object(name, &shell);
        h.transform().set_local_position(at);
        h.transform().set_local_euler_angles(euler);
        return h;
    };
    // In the order of the DoorId values, since the id is used as the index here and in
    // meshes.doors.
    const char* door_names[] = {"door_FL", "door_FR", "door_BL", "door_BR"};
    for (DoorId id : kDoors) {
        const auto i = static_cast<std::size_t>(id);
        add_part(scene, hinge(door_names[i], door_hinge(id), kDoorClosed), door_names[i], meshes.doors[i], paint, glass,
                 trim);
    }
    add_part(scene, hinge("bonnet", bonnet_hinge(), kBonnetClosed), "bonnet_panel", meshes.bonnet, paint, glass, trim);
    GameObject& boot = hinge("boot", boot_hinge(), kBootClosed);
    add_part(scene, boot, "boot_panel", meshes.boot, paint, glass, trim);
    // Children of the boot, so they swing with the lid. All start hidden, which leaves the car
    // with no spoiler until one is switched on.
    for (int i = 0; i < kSpoilers; ++i) {
        GameObject& spoiler = scene.create_object("spoiler_" + std::to_string(i + 1), &boot);
        add_part(scene, spoiler, spoiler.name(), meshes.spoilers[static_cast<std::size_t>(i)], paint, glass, trim);
        spoiler.set_active(false);
    }
    // Each set needs only two meshes, as the front and back wheels on one side share theirs. Only
    // the first set starts visible. The names come out as wheels_1_FR, wheels_1_BL and so on.
    for (int set = 0; set < kWheelSets; ++set) {
        GameObject& group = scene.create_object("wheels_" + std::to_string(set + 1), &car);
        auto& pair = meshes.wheels[static_cast<std::size_t>(set)];
        const auto right = Mesh::make(std::move(pair[0]));
        const auto left = Mesh::make(std::move(pair[1]));
        for (bool front : {true, false}) {
            for (bool is_right : {true, false}) {
                GameObject& w = scene.create_object(group.name() + (front ? "_F" : "_B") + (is_right ? "R" : "L"), &group);
                w.transform().set_local_position(wheel_centre(front, is_right));
                w.add_component<MeshRenderer>(is_right ? right : left, trim);
            }
        }
        if (set != 0) group.set_active(false);
    }
    return car;
}

}  // namespace

// The centre is a ground position, so its second number is a world z; the floor height comes from
// the car spot's y.
GarageSite default_garage_site() {
    GarageSite site;
    site.center = {1448.5f, 1189.2f};
    site.size = {28.0f, 20.0f};
    site.heading_deg = 180.0f;
    site.car_spot = {1448.5f, 20.2f, 1189.2f};
    site.car_heading_deg = 135.0f;
    return site;
}

// Everything is made under one room object except the camera, which stands on its own. player_look
// may be null.
GarageRoom make_garage_room(Scene& scene, const GarageSite& site, const CarLook* player_look) {
    GarageRoom out;
    const float floor_y = site.car_spot.y;
    const Frame frame{{site.center.x, floor_y, site.center.y}, site.heading_deg};
    GameObject& room = scene.create_object("GarageRoom");
    room.transform().set_position(frame.origin);
    // Must stay the same turn as in Frame::to_world, whose inverse later brings the car spot into
    // the room.
    room.transform().set_euler_angles({0.0f, site.heading_deg + 180.0f, 0.0f});
    out.room = &room;

    // In the room frame the site's size runs x across, z deep.
    const float hw = site.size.x * 0.5f, hd = site.size.y * 0.5f, h = kHallHeight;

    // The shell seen from the street: one closed block, so from inside every
    // face of it is turned away and only the hall's own faces show.
    {
        MeshData shell;
        shell.add_box({-hw, 0.0f, -hd}, {hw, h, hd}, srgb(196, 200, 206));
        shell.add_box({-hw - 0.2f, h, -hd - 0.2f}, {hw + 0.2f, h + 0.5f, hd + 0.2f}, srgb(84, 88, 96));
        // The roller door and its frame on the front (-z), and a sign above.
        MeshData door;
        // Twelve slats of 0.37 from 0.05 end at 4.49, just under the lintel at 4.5. They stand 6
        // cm in front of the wall so that the two do not flicker through each other.
        for (int i = 0; i < 12; ++i) {
            const float y0 = 0.05f + static_cast<float>(i) * 0.37f;
            const glm::vec4 c = i % 2 ? srgb(150, 156, 164) : srgb(136, 142, 150);
            add_quad_facing(door, {-4.0f, y0, -hd - 0.06f}, {4.0f, y0, -hd - 0.06f}, {4.0f, y0 + 0.37f, -hd - 0.06f},
                            {-4.0f, y0 + 0.37f, -hd - 0.06f}, c, {0, 0, -1});
        }
        door.add_box({-4.4f, 0.0f, -hd - 0.25f}, {-4.0f, 4.6f, -hd}, srgb(60, 62, 70));
        door.add_box({4.0f, 0.0f, -hd - 0.25f}, {4.4f, 4.6f, -hd}, srgb(60, 62, 70));
        door.add_box({-4.4f, 4.5f, -hd - 0.25f}, {4.4f, 4.9f, -hd}, srgb(60, 62, 70));
        add_mesh(scene, room, "garage_shell", std::move(shell), nullptr);
        // Solid to cars and people outside; nothing drives inside.
        GameObject& solid = scene.create_object("garage_collider", &room);
        // The box is centred on its own middle, so it is raised by half its height to stand on the
        // floor.
        solid.add_component<BoxCollider>(glm::vec3(site.size.x, h, site.size.y), glm::vec3(0.0f, h * 0.5f, 0.0f));
        add_mesh(scene, room, "garage_door", std::move(door), nullptr);
        MeshData sign;
        sign.add_box({-5.0f, 5.3f, -hd - 0.3f}, {5.0f, 6.5f, -hd}, srgb(255, 140, 30));
        auto glow = std::make_shared<Material>();
        glow->emission = 0.8f;
        add_mesh(scene, room, "garage_sign", std::move(sign), glow);
    }

    // The hall, faces turned inwards, lit evenly as a showroom is.
    const float e = 0.02f;
    // The hall lies 2 cm inside the shell: for the default site 13.98 by 9.98 from the centre,
    // against 14 by 10.
    const float ix = hw - e, iz = hd - e;
    auto hall = std::make_shared<Material>();
    hall->emission = 0.55f;
    MeshData walls;
    const glm::vec4 wall = srgb(96, 104, 118), stripe = srgb(255, 140, 30), skirting = srgb(40, 44, 52);
    // Only x and z of the two ends are used; the heights come from y0 and y1.
    auto wall_face = [&](glm::vec3 a, glm::vec3 b, float y0, float y1, glm::vec4 c, glm::vec3 facing) {
        add_quad_facing(walls, {a.x, y0, a.z}, {b.x, y0, b.z}, {b.x, y1, b.z}, {a.x, y1, a.z}, c, facing);
    };
    const glm::vec3 corners[4] = {{-ix, 0, -iz}, {ix, 0, -iz}, {ix, 0, iz}, {-ix, 0, iz}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = corners[i], b = corners[(i + 1) % 4];
        const glm::vec3 mid = (a + b) * 0.5f;
        // The room is centred on the origin, so the way from a wall's middle back to the origin is
        // its inward normal. The first wall has its middle at (0, 0, -9.98), which gives (0, 0,
        // 1).
        const glm::vec3 inward = -glm::normalize(glm::vec3(mid.x, 0.0f, mid.z));
        // Skirting and stripe lie 1 cm in front of the wall, as faces in the same plane would
        // flicker.
        const glm::vec3 ia = a + inward * 0.01f, ib = b + inward * 0.01f;
        wall_face(a, b, 0.0f, h - e, wall, inward);
        wall_face(ia, ib, 0.0f, 0.35f, skirting, inward);
        wall_face(ia, ib, 2.3f, 2.55f, stripe, inward);
    }
    // Pillars every four metres with a light strip between each pair.
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = corners[i], b = corners[(i + 1) % 4];
        const glm::vec3 mid = (a + b) * 0.5f;
        const glm::vec3 inward = -glm::normalize(glm::vec3(mid.x, 0.0f, mid.z));
        const glm::vec3 along = glm::normalize(b - a);
        const float length = glm::length(b - a);
        // On the default site's long wall of 27.96 this gives pillars at 2, 6 and so on up to 26,
        // seven in all; the short wall gets five.
        for (float d = 2.0f; d < length - 1.0f; d += 4.0f) {
            const glm::vec3 c = a + along * d + inward * 0.2f;
            // The absolute values keep the half size positive whichever way the wall runs. The
            // pillar is 0.4 deep with its centre 0.2 in from the wall, so its back is flush. Its
            // centre is then lifted by half the height to stand on the floor.
            const glm::vec3 half = glm::abs(along) * 0.3f + glm::abs(inward) * 0.2f + glm::vec3(0.0f, h * 0.5f, 0.0f);
            walls.add_box(c - half + glm::vec3(0.0f, h * 0.5f, 0.0f), c + half + glm::vec3(0.0f, h * 0.5f, 0.0f),
                          srgb(128, 136, 150));
        }
    }
    // Ceiling and a floor of large dark tiles.
    add_quad_facing(walls, {-ix, h - e, -iz}, {ix, h - e, -iz}, {ix, h - e, iz}, {-ix, h - e, iz}, srgb(44, 48, 56),
                    {0, -1, 0});
    // Fourteen by ten tiles of 2 m cover 28 by 20, the size of the default site. The counts are
    // fixed, so they have to change together with that size.
    for (int tx = 0; tx < 14; ++tx) {
        for (int tz = 0; tz < 10; ++tz) {
            const float x0 = -hw + static_cast<float>(tx) * 2.0f, z0 = -hd + static_cast<float>(tz) * 2.0f;
            const glm::vec4 c = (tx + tz) % 2 ? srgb(58, 62, 70) : srgb(68, 72, 80);
            add_quad_facing(walls, {x0, e, z0}, {x0 + 2.0f, e, z0}, {x0 + 2.0f, e, z0 + 2.0f}, {x0, e, z0 + 2.0f}, c,
                            {0, 1, 0});
        }
    }
    add_mesh(scene, room, "garage_hall", std::move(walls), hall, false);

    // Light panels in the ceiling and a glowing ring round the turntable.
    auto lamp = std::make_shared<Material>();
    lamp->emission = 1.0f;
    MeshData lights;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -1; j <= 1; ++j) {
            const float x = static_cast<float>(i) * 5.0f, z = static_cast<float>(j) * 5.5f;
            // The panels hang 3 cm below the ceiling, which itself lies 2 cm below the hall's full
            // height.
            add_quad_facing(lights, {x - 1.6f, h - 0.05f, z - 0.4f}, {x + 1.6f, h - 0.05f, z - 0.4f},
                            {x + 1.6f, h - 0.05f, z + 0.4f}, {x - 1.6f, h - 0.05f, z + 0.4f}, srgb(255, 250, 236),
                            {0, -1, 0});
        }
    }
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = corners[i], b = corners[(i + 1) % 4];
        const glm::vec3 mid = (a + b) * 0.5f;
        const glm::vec3 inward = -glm::normalize(glm::vec3(mid.x, 0.0f, mid.z));
        const glm::vec3 along = glm::normalize(b - a);
        const float length = glm::length(b - a);
        // Starts two metres after the first pillar, so each strip falls midway between two. The
        // one at 4 runs from 2.8 to 5.2, clear of the pillars at 2 and 6, which are 0.3 to either
        // side.
        for (float d = 4.0f; d < length - 1.0f; d += 4.0f) {
            const glm::vec3 c = a + along * d + inward * 0.03f;
            const glm::vec3 l = c - along * 1.2f, r = c + along * 1.2f;
            add_quad_facing(lights, {l.x, 3.4f, l.z}, {r.x, 3.4f, r.z}, {r.x, 5.6f, r.z}, {l.x, 5.6f, l.z},
                            srgb(236, 242, 255), inward);
        }
    }
    // The car spot is a world point but these meshes are in the room's frame. The full inverse is
    // needed because the room may be turned as well as moved. On the default site the spot is the
    // room's centre.
    const glm::vec3 spot = glm::vec3(glm::inverse(frame.to_world()) * glm::vec4(site.car_spot, 1.0f));
    add_frustum(lights, {spot.x, e, spot.z}, 3.5f, 3.5f, 0.03f, 48, srgb(255, 140, 30));
    add_mesh(scene, room, "garage_lights", std::move(lights), lamp, false);
    MeshData turntable;
    // Slightly narrower and higher than the orange disc made just before, so only a rim about 8 cm
    // wide shows as the glowing ring.
    add_frustum(turntable, {spot.x, e, spot.z}, 3.42f, 3.38f, 0.06f, 48, srgb(40, 44, 52));
    add_mesh(scene, room, "garage_turntable", std::move(turntable), hall, false);

    // Workshop furniture along the back and side walls: tool chests, a tyre
    // rack and a workbench.
    MeshData props;
    for (int i = 0; i < 3; ++i) {
        const float x = -11.0f + static_cast<float>(i) * 1.6f;
        add_oriented_box(props, {x, 0.55f, iz - 0.5f}, {0.7f, 0.55f, 0.45f}, 0.0f, srgb(200, 40, 36));
        for (int d = 0; d < 3; ++d) {
            // The chest's front is at 0.95 from the wall, and these strips reach to 0.98, so they
            // stand out 3 cm from it.
            add_oriented_box(props, {x, 0.3f + static_cast<float>(d) * 0.3f, iz - 0.96f}, {0.6f, 0.04f, 0.02f}, 0.0f,
                             srgb(220, 220, 226));
        }
    }
    add_oriented_box(props, {5.0f, 0.9f, iz - 0.5f}, {3.0f, 0.06f, 0.45f}, 0.0f, srgb(120, 84, 52));
    add_oriented_box(props, {5.0f, 0.45f, iz - 0.5f}, {2.9f, 0.45f, 0.4f}, 0.0f, srgb(60, 64, 72));
    for (int i = 0; i < 4; ++i) {
        for (int level = 0; level < 2; ++level) {
            const glm::vec3 c{ix - 0.5f, 0.4f + static_cast<float>(level) * 0.9f, -4.0f + static_cast<float>(i) * 0.8f};
            // Turned by 90 degrees, so the thin side runs across the room and the tyres stand in a
            // row along the wall. At 0.8 apart and 0.66 wide they leave gaps of 0.14. The row's
            // middle is at z -2.8, where the two shelves below are centred.
            add_oriented_box(props, c, {0.33f, 0.33f, 0.12f}, 90.0f, srgb(30, 30, 34));
        }
    }
    add_oriented_box(props, {ix - 0.5f, 0.05f, -2.8f}, {0.45f, 0.05f, 1.8f}, 0.0f, srgb(90, 94, 102));
    add_oriented_box(props, {ix - 0.5f, 0.95f, -2.8f}, {0.45f, 0.03f, 1.8f}, 0.0f, srgb(90, 94, 102));
    add_mesh(scene, room, "garage_props", std::move(props), hall);

    out.display_car = &make_display_car(scene, room, site.car_spot, site.car_heading_deg, player_look);

    // The camera stands in front of the car, a little to its side and above
    // the bonnet, looking down at it.
    GameObject& camera = scene.create_object("Garage Camera");
    Camera& cam = camera.add_component<Camera>();
    cam.fov_degrees = 42.0f;
    cam.near_distance = 0.2f;
    cam.far_distance = 80.0f;
    // Clears one bit, so this camera leaves out whatever is on the minimap's layer.
    cam.culling_mask &= ~(1u << kMinimapLayer);
    const float car_heading = glm::radians(site.car_heading_deg);
    // A heading of 0 points along +z, so sine gives x and cosine gives z. At 135 degrees the nose
    // is about (0.71, 0, -0.71) and the side (-0.71, 0, -0.71).
    const glm::vec3 nose{std::sin(car_heading), 0.0f, std::cos(car_heading)};
    const glm::vec3 side{nose.z, 0.0f, -nose.x};
    const glm::vec3 target = site.car_spot + glm::vec3(0.0f, 0.7f, 0.0f);
    // On the default site this is about 8.2 m towards the front wall, which stands at 9.98. A
    // longer offset soon takes the eye through the wall.
    const glm::vec3 eye = site.car_spot + nose * 7.4f + side * 4.2f + glm::vec3(0.0f, 2.6f, 0.0f);
    camera.transform().set_position(eye);
    const glm::vec3 look = glm::normalize(target - eye);
    const float yaw = glm::degrees(std::atan2(look.x, look.z));
    // A positive pitch looks down, hence the minus sign. Here the eye is 1.9 above the target and
    // about 8.5 away along the ground, which gives about 12.6 degrees.
    const float pitch = glm::degrees(std::asin(-look.y));
    camera.transform().set_euler_angles({pitch, yaw, 0.0f});
    // Left inactive, so building the room does not change the view; whoever opens the garage has
    // to switch this camera on.
    camera.set_active(false);
    out.camera = &camera;
    return out;
}

}  // namespace talmesa
