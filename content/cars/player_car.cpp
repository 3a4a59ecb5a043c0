/*
 * Assembles the player's car, and a separate follow camera, as scene objects from meshes,
 * materials, colliders and vehicle components. The generated meshes are moved into renderers on
 * child objects, while the materials are shared between the parts. Positions are in the car's
 * frame, whose origin lies kOriginHeight above the road, so heights are written as ground plus an
 * offset. CarController is the meeting point: it is handed the brake light renderer and, when
 * there is a bank, the sound sources. Order matters in places: the physics wheels come before the
 * rim visuals that attach to them, and the doors before the sounds.
 */
#include "content/cars/player_car.hpp"

#include <memory>
#include <string>

#include "content/cars/player_car_model.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "kits/vehicle/car_control.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/car_look.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/car_wheel.hpp"

namespace talmesa {

namespace {

using namespace player_car;

// One set of handles passed to every part, so panels of the same kind point at the same Material
// and a change to it shows on all of them.
struct Materials {
    std::shared_ptr<Material> paint, glass, trim, head_lights, brake_lights;
};

// A renderer on its own child object, left out when the part has no such faces.
void add_renderer(Scene& scene, GameObject& parent, const std::string& name, MeshData data,
                  const std::shared_ptr<Material>& material, bool casts_shadow = true) {
    // Returning before create_object leaves no empty child behind. The boot has no glass, for
    // example, so no "boot_glass" object exists to be looked up.
    if (data.empty()) return;
    GameObject& o = scene.create_object(name, &parent);
    o.add_component<MeshRenderer>(Mesh::make(std::move(data)), material).cast_shadows = casts_shadow;
}

// Moves the three meshes out of `part`, so each part can be added only once. The children sit at
// the parent's origin, which is why the meshes must already be modelled in the parent's frame.
void add_part(Scene& scene, GameObject& parent, const std::string& name, PartMeshes& part, const Materials& m) {
    add_renderer(scene, parent, name + "_paint", std::move(part.paint), m.paint);
    add_renderer(scene, parent, name + "_glass", std::move(part.glass), m.glass);
    add_renderer(scene, parent, name + "_trim", std::move(part.trim), m.trim);
}

// The object's origin is the hinge point itself, so turning the object swings the part attached
// below it without any shift in position.
GameObject& add_hinge(Scene& scene, GameObject& car, std::string_view name, glm::vec3 hinge, glm::vec3 closed_euler) {
    GameObject& o = scene.create_object(std::string(name), &car);
    o.transform().set_local_position(hinge);
    o.transform().set_local_euler_angles(closed_euler);
    return o;
}

// Name and tag get the same text. `centre` is in the car's frame and `size` is the full extent,
// not half of it.
GameObject& add_trigger(Scene& scene, GameObject& car, std::string_view name, glm::vec3 centre, glm::vec3 size) {
    GameObject& o = scene.create_object(std::string(name), &car);
    o.set_tag(std::string(name));
    o.transform().set_local_position(centre);
    o.add_component<BoxCollider>(size).set_trigger(true);
    return o;
}

// Gives both the hinge object's name and the prefix of its renderers, such as "door_FL_paint".
std::string_view door_name(DoorId id) {
    switch (id) {
        case DoorId::front_left: return car_names::door_front_left;
        case DoorId::front_right: return car_names::door_front_right;
        case DoorId::back_left: return car_names::door_back_left;
        case DoorId::back_right: return car_names::door_back_right;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can still warn when a new door is left out.
    return car_names::door_front_left;
}

// Completes the name of a rim visual: front and right in the first set gives "wheels_1_FR".
const char* corner_suffix(bool front, bool right) {
    if (front) return right ? "_FR" : "_FL";
    return right ? "_BR" : "_BL";
}

// Needs the doors in place, since it finds the front left one by name and uses the result without
// a null check.
void add_sounds(Scene& scene, GameObject& car, CarController& controller, const SoundBank& bank) {
    AudioSourceSettings engine;
    engine.clip = bank.get(sound::engine_loop);
    engine.loop = true;
    engine.min_distance = 4.0f;
    engine.max_distance = 120.0f;
    controller.engine_sound = &car.add_component<AudioSource>(engine);

    GameObject& tyres = scene.create_object("tyre_sound", &car);
    // Puts the source at road level, slightly behind the car's origin, so the screech comes from
    // below the body.
    tyres.transform().set_local_position({0.0f, -kOriginHeight, -0.6f});
    AudioSourceSettings screech;
    screech.clip = bank.get(sound::tyre_screech_loop);
    screech.loop = true;
    screech.min_distance = 5.0f;
    screech.max_distance = 150.0f;
    controller.tyre_sound = &tyres.add_component<AudioSource>(screech);

    GameObject* door = car.child(car_names::door_front_left);
    // No clip and no loop are set here: one source serves both opening and closing, and the
    // controller holds the two clips.
    AudioSourceSettings one_shots;
    one_shots.min_distance = 2.0f;
    one_shots.max_distance = 40.0f;
    controller.door_sound = &door->add_component<AudioSource>(one_shots);
    controller.door_open_clip = bank.get(sound::door_open);
    controller.door_close_clip = bank.get(sound::door_close);
}

}  // namespace

// Builds fresh meshes on each call and consumes them, so cars share no mesh data through this
// function. Whatever is created belongs between begin_build and end_build, and an early return
// added in the middle would skip the latter.
GameObject& make_player_car(Scene& scene, glm::vec3 ground_position, float heading_degrees, const PlayerCarLook& look,
                            const SoundBank* sounds) {
    scene.begin_build();
    Meshes meshes = build_meshes();

    GameObject& car = scene.create_object("PlayerCar");
    car.set_tag(std::string(car_names::tag_vehicle));
    // Lifts the origin so that the modelled road plane, at local y = -kOriginHeight, lands on
    // ground_position.
    car.transform().set_position(ground_position + glm::vec3(0.0f, kOriginHeight, 0.0f));
    car.transform().set_euler_angles({0.0f, heading_degrees, 0.0f});

    CarLook& car_look = car.add_component<CarLook>(look.paint, look.window_tint);
    Materials m;
    // Paint and glass come from CarLook rather than being made here, so the component and the
    // panels work on the same materials.
    m.paint = car_look.paint_material();
    m.glass = car_look.glass_material();
    m.trim = std::make_shared<Material>();
    m.head_lights = std::make_shared<Material>();
    m.head_lights->emission = 1.0f;
    // Emission belongs to the material, so the brake lights need their own to start dimmer than
    // the head lights.
    m.brake_lights = std::make_shared<Material>();
    m.brake_lights->emission = 0.35f;

    // The shell.
    add_renderer(scene, car, "body", std::move(meshes.body.paint), m.paint);
    // The body's shadow covers its small parts': they cast none of their own.
    add_renderer(scene, car, "glass", std::move(meshes.body.glass), m.glass, false);
    add_renderer(scene, car, "trim", std::move(meshes.body.trim), m.trim, false);
    add_renderer(scene, car, "head_lights", std::move(meshes.head_lights), m.head_lights, false);
    // Built by hand because add_renderer returns nothing, and the controller needs this renderer
    // further down.
    GameObject& brake_lights = scene.create_object("brake_lights", &car);
    MeshRenderer& brake_renderer = brake_lights.add_component<MeshRenderer>(Mesh::make(std::move(meshes.brake_lights)),
                                                                            m.brake_lights);
    brake_renderer.cast_shadows = false;

    // Chassis shape: the lower body and the cabin. The wheels are rays, so
    // the body stays clear of the road (its floor is 0.3 m up).
    const float ground = -kOriginHeight;
    car.add_component<Rigidbody>(CarController::kDefaultMass);
    {
        GameObject& lower = scene.create_object("collider_body", &car);
        // Heights above the road: the lower box spans 0.63 ± 0.33, or 0.30 to 0.96 m, and the
        // cabin box 1.21 ± 0.25, or 0.96 to 1.46 m. They meet at 0.96, so moving or resizing one
        // calls for adjusting the other.
        lower.transform().set_local_position({0.0f, ground + 0.63f, 0.0f});
        lower.add_component<BoxCollider>(glm::vec3(1.78f, 0.66f, 4.28f)).set_friction(0.3f);
        GameObject& cabin = scene.create_object("collider_cabin", &car);
        cabin.transform().set_local_position({0.0f, ground + 1.21f, -0.50f});
        cabin.add_component<BoxCollider>(glm::vec3(1.56f, 0.50f, 1.90f)).set_friction(0.3f);
    }

    // Hinged parts, each at its hinge and closed.
    for (DoorId id : kDoors) {
        // build_door turns the door mesh by -kDoorClosed, so the hinge must start at kDoorClosed
        // for the panel to sit flush.
        GameObject& door = add_hinge(scene, car, door_name(id), door_hinge(id), kDoorClosed);
        add_part(scene, door, std::string(door_name(id)), meshes.doors[static_cast<std::size_t>(id)], m);
    }
    GameObject& bonnet = add_hinge(scene, car, car_names::bonnet, bonnet_hinge(), kBonnetClosed);
    add_part(scene, bonnet, "bonnet", meshes.bonnet, m);
    GameObject& boot = add_hinge(scene, car, car_names::boot, boot_hinge(), kBootClosed);
    add_part(scene, boot, "boot", meshes.boot, m);
    for (int i = 0; i < kSpoilers; ++i) {
        // Child of the boot, so it swings with the lid. Its mesh is modelled relative to the boot
        // hinge and needs no offset. Names count from 1, indices from 0: spoiler_1 uses
        // spoilers[0].
        GameObject& spoiler = scene.create_object("spoiler_" + std::to_string(i + 1), &boot);
        add_part(scene, spoiler, spoiler.name(), meshes.spoilers[static_cast<std::size_t>(i)], m);
        spoiler.set_active(false);
    }

    // Wheels: the physics wheel at each corner, and a mesh there from every rim set.
    CarController& controller = car.add_component<CarController>();
    controller.brake_lights = &brake_renderer;
    // The player's hands on the wheel, off until they get in.
    car.add_component<CarControl>().set_enabled(false);
    // Indexed like CarWheel::kSlots, so the rim loop below can find the physics wheel for the same
    // corner.
    std::array<CarWheel*, 4> physics_wheels{};
    for (std::size_t i = 0; i < 4; ++i) {
        const CarWheel::Slot& slot = CarWheel::kSlots[i];
        GameObject& w = scene.create_object(std::string(slot.name), &car);
        // The suspension's top: the loaded spring plus the radius above the road.
        const glm::vec3 centre = wheel_centre(slot.front, slot.right);
        CarWheel& wheel = w.add_component<CarWheel>(slot.front, slot.right);
        wheel.radius = kWheelRadius;
        // Modelled at the garage's neutral suspension; the garage lengthens or shortens it.
        wheel.suspension_travel = Upgrade_tuning::kSuspensionTravel[0];
        // Each wheel carries a quarter of the weight. Mass does not appear, so the stiffness has
        // to be per unit of car mass. For example, a stiffness of 25 gives 9.81 / 100, about 0.098
        // m of sag; with 0.30 m of travel the mount then sits about 0.202 m above the wheel
        // centre. It is worked out once, from the values the wheel has now.
        const float sag = 9.81f / (4.0f * wheel.suspension_stiffness);
        w.transform().set_local_position(centre + glm::vec3(0.0f, wheel.suspension_travel - sag, 0.0f));
        physics_wheels[i] = &wheel;
    }
    for (int set = 0; set < kWheelSets; ++set) {
        const std::string set_name = "wheels_" + std::to_string(set + 1);
        GameObject& group = scene.create_object(set_name, &car);
        // Element 0 is modelled with its outer face towards +x, for the right side, and element 1
        // towards -x. Each mesh is shared by the front and back wheel of its side.
        auto& pair = meshes.wheels[static_cast<std::size_t>(set)];
        const auto right_mesh = Mesh::make(std::move(pair[0]));
        const auto left_mesh = Mesh::make(std::move(pair[1]));
        for (std::size_t i = 0; i < 4; ++i) {
            const CarWheel::Slot& slot = CarWheel::kSlots[i];
            GameObject& v = scene.create_object(set_name + corner_suffix(slot.front, slot.right), &group);
            v.transform().set_local_position(wheel_centre(slot.front, slot.right));
            v.add_component<MeshRenderer>(slot.right ? right_mesh : left_mesh, m.trim);
            // Appended set by set, so every wheel lists its visuals in the order of the rim sets,
            // and hidden ones are included.
            physics_wheels[i]->visuals.emplace_back(&v);
            // The garage fits a set wheel by wheel: every group stays shown.
            if (set != 0) v.set_active(false);
        }
    }

    // Points and volumes round the car (car frame; the ground is at y = -kOriginHeight).
    {
        GameObject& spawn = scene.create_object(std::string(car_names::player_spawn), &car);
        // Beside the front left door, just outside the body, and 5 cm above the road.
        spawn.transform().set_local_position({-1.45f, ground + 0.05f, 0.35f});
        GameObject& seat = scene.create_object(std::string(car_names::driver_seat), &car);
        // The figure's root is its feet: they rest on the cabin floor, so the head clears the roof.
        seat.transform().set_local_position({-0.38f, ground + 0.08f, -0.05f});
    }
    // Volumes 2 m tall centred here reach from the road to 2 m up.
    const float mid = ground + 1.0f;
    const glm::vec3 side_size{1.2f, 2.0f, 0.95f};
    // The index selects the tag, so these lines must follow the order of open_car_tags: behind the
    // car, ahead of it, front right, back right, back left. The front left door uses
    // handle_trigger instead.
    add_trigger(scene, car, car_names::open_car_tags[0], {0.0f, mid, -2.15f - 0.6f}, {1.6f, 2.0f, 1.2f});
    add_trigger(scene, car, car_names::open_car_tags[1], {0.0f, mid, 2.15f + 0.6f}, {1.6f, 2.0f, 1.2f});
    // The side boxes start at the door skin, x = 0.9. Along the car the front one covers -0.125 to
    // 0.825 and the back one -0.95 to -0.15, so the two never overlap.
    add_trigger(scene, car, car_names::open_car_tags[2], {1.5f, mid, 0.35f}, side_size);
    add_trigger(scene, car, car_names::open_car_tags[3], {1.5f, mid, -0.55f}, {1.2f, 2.0f, 0.8f});
    add_trigger(scene, car, car_names::open_car_tags[4], {-1.5f, mid, -0.55f}, {1.2f, 2.0f, 0.8f});
    add_trigger(scene, car, car_names::handle_trigger, {-1.5f, mid, 0.35f}, side_size);
    GameObject& no_exit = add_trigger(scene, car, car_names::door_no_ext_collision, {-1.35f, mid, 0.35f},
                                      {0.9f, 1.6f, 1.1f});
    // Replaces the tag add_trigger has just set from the name, so this volume does not carry a tag
    // of its own like the others.
    no_exit.set_tag("Untagged");
    no_exit.set_active(false);

    // Without a bank no sources are created and the controller's sound fields keep their initial
    // values.
    if (sounds) add_sounds(scene, car, controller, *sounds);

    scene.end_build();
    return car;
}

// The camera is created without a parent, so it does not inherit the car's motion and is tied to
// it only through `target`. It is returned inactive, and the caller has to switch it on.
GameObject& make_car_follow_camera(Scene& scene, GameObject& car) {
    scene.begin_build();
    GameObject& o = scene.create_object("CarCamera");
    Camera& camera = o.add_component<Camera>();
    camera.near_distance = 0.2f;
    camera.far_distance = 800.0f;
    CarFollowCamera& follow = o.add_component<CarFollowCamera>();
    follow.target = &car;
    o.set_active(false);
    scene.end_build();
    return o;
}

}  // namespace talmesa
