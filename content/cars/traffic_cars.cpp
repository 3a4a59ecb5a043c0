/*
 * Turns a body type into a table of measurements, builds four meshes from it (paint, details,
 * lights and one wheel), and places cars in a scene that share those meshes. The body is built
 * straight in the car's frame with the ground at y = 0, while the wheel is centred on its own axle
 * and moved to the corners when a car is made. A model comes first and then serves as many cars as
 * wanted; cars of one model differ in paint colour and placement. Body vertices are white or
 * nearly so, which lets the material's colour tint them.
 */
#include "content/cars/traffic_cars.hpp"

#include <algorithm>
#include <string>

#include "content/cars/car_mesh_tools.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

namespace {

using namespace car_mesh;

// The numbers that make one body.
struct Shape {
    // shape_of fills these fields by position, so adding or moving one means changing its three
    // rows too. Two relations hold in those rows: nose_z minus tail_z equals length, and track is
    // half the width less 0.08.
    float length, width;
    float floor, belt;            // underside and the waist line
    float nose_z, nose_top;       // the front face and the bonnet's front height
    float screen_base_z;          // where the windscreen meets the bonnet
    float roof_front_z, roof_back_z, roof_y;
    float rear_glass_base_z;      // where the rear glass meets the deck (or the tail, for a hatch)
    float tail_z, tail_top;       // the back face and its top
    float front_axle, rear_axle, track, wheel_radius;
};

Shape shape_of(TrafficBody body) {
    switch (body) {
        case TrafficBody::hatchback:
            return {3.9f, 1.74f, 0.28f, 0.90f, 1.95f, 0.80f, 0.85f, 0.15f, -1.55f, 1.47f, -1.88f, -1.95f, 0.95f,
                    1.22f, -1.20f, 0.79f, 0.30f};
        case TrafficBody::sedan:
            return {4.5f, 1.80f, 0.30f, 0.92f, 2.25f, 0.82f, 0.95f, 0.20f, -0.95f, 1.44f, -1.55f, -2.25f, 0.96f,
                    1.42f, -1.36f, 0.82f, 0.31f};
        case TrafficBody::van:
            return {4.9f, 1.95f, 0.34f, 1.02f, 2.45f, 0.95f, 1.75f, 1.05f, -2.40f, 2.05f, -2.43f, -2.45f, 2.00f,
                    1.62f, -1.55f, 0.895f, 0.34f};
    }
    // Reached only for a value outside the enum. The sedan case returns directly, so this call
    // cannot recurse further.
    return shape_of(TrafficBody::sedan);
}

glm::vec3 p(float x, float y, float z) { return {x, y, z}; }

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kLow{0.9f, 0.9f, 0.92f, 1.0f};

void build(TrafficBody body, MeshData& paint, MeshData& details, MeshData& lights, MeshData& wheel) {
    const Shape s = shape_of(body);
    const float hw = s.width * 0.5f;
    const glm::vec4 glass = srgb(38, 50, 64);
    const glm::vec4 plastic = srgb(46, 48, 52);
    const glm::vec4 rubber = srgb(26, 26, 28);

    // Lower body as one side profile, extruded across the car.
    const std::array<glm::vec2, 7> lower{glm::vec2{s.tail_z + 0.04f, s.floor}, {s.nose_z - 0.04f, s.floor},
                                         {s.nose_z, s.floor + 0.12f},         {s.nose_z, s.nose_top - 0.06f},
                                         {s.nose_z - 0.08f, s.nose_top},      {s.tail_z, std::min(s.tail_top, s.belt)},
                                         {s.tail_z, s.floor + 0.12f}};
    // The top edge climbs from nose_top to the lower of tail_top and belt. On the van tail_top is
    // 2.00 and belt 1.02, so the cap keeps this profile at the waist and leaves the upper body to
    // the blocks below.
    add_side_extrusion(paint, lower, -hw, hw, kWhite);
    // The bonnet line up to the windscreen, and the deck behind the cabin.
    const float bw = hw - 0.01f;
    // A wedge whose top rises from nose_top at the nose to belt at the windscreen. Corners go
    // bottom four then top four, each from the back at -x, to the back at +x, to the front at +x,
    // to the front at -x; the glass and the van's box use the same order.
    add_block(paint,
              {p(-bw, s.nose_top - 0.2f, s.screen_base_z), p(bw, s.nose_top - 0.2f, s.screen_base_z),
               p(bw, s.nose_top - 0.2f, s.nose_z - 0.09f), p(-bw, s.nose_top - 0.2f, s.nose_z - 0.09f),
               p(-bw, s.belt, s.screen_base_z), p(bw, s.belt, s.screen_base_z), p(bw, s.nose_top, s.nose_z - 0.09f),
               p(-bw, s.nose_top, s.nose_z - 0.09f)},
              kWhite);
    // Inset a little from the sides so no two faces share a plane.
    const float in = hw - 0.01f;
    paint.add_box({-in, s.floor + 0.1f, s.rear_glass_base_z}, {in, s.belt, s.screen_base_z}, kWhite);
    // Adds a deck only if there is room behind the rear glass. The sedan has -1.55 against -2.20
    // and gets a long boot, the hatchback has -1.88 against -1.90 and gets a sliver, and the van
    // has -2.43 against -2.40 and gets none.
    if (s.rear_glass_base_z > s.tail_z + 0.05f)
        paint.add_box({-in, s.floor + 0.1f, s.tail_z + 0.01f}, {in, s.tail_top, s.rear_glass_base_z}, kWhite);

    // Cabin: glass all round under a painted roof, with the pillars painted.
    // A van's load area behind the doors is a painted box instead.
    const bool van = body == TrafficBody::van;
    const float top_hw = hw - 0.12f;
    // Where the middle pillar stands and, on a van, where glass gives way to the painted box. The
    // van's roof middle is -0.675, and the extra 0.9 moves the split forward to 0.225, just behind
    // the front seats' windows.
    const float mid_z = (s.roof_front_z + s.roof_back_z) * 0.5f + (van ? 0.9f : 0.0f);
    const float glass_back_belt = van ? mid_z : s.rear_glass_base_z;
    const float glass_back_roof = van ? mid_z : s.roof_back_z;
    // The glass leans in from 0.04 inside the body at the belt to top_hw at the roof. It ends at
    // roof_y - 0.05, one centimetre above the roof's underside, so its top edge is buried in the
    // roof.
    add_block(details,
              {p(-hw + 0.04f, s.belt, glass_back_belt), p(hw - 0.04f, s.belt, glass_back_belt),
               p(hw - 0.04f, s.belt, s.screen_base_z), p(-hw + 0.04f, s.belt, s.screen_base_z),
               p(-top_hw, s.roof_y - 0.05f, glass_back_roof), p(top_hw, s.roof_y - 0.05f, glass_back_roof),
               p(top_hw, s.roof_y - 0.05f, s.roof_front_z), p(-top_hw, s.roof_y - 0.05f, s.roof_front_z)},
              glass);
    if (van) {
        add_block(paint,
                  {p(-hw + 0.01f, s.belt - 0.01f, s.rear_glass_base_z), p(hw - 0.01f, s.belt - 0.01f, s.rear_glass_base_z),
                   p(hw - 0.01f, s.belt - 0.01f, mid_z), p(-hw + 0.01f, s.belt - 0.01f, mid_z),
                   p(-top_hw, s.roof_y - 0.04f, s.roof_back_z), p(top_hw, s.roof_y - 0.04f, s.roof_back_z),
                   p(top_hw, s.roof_y - 0.04f, mid_z), p(-top_hw, s.roof_y - 0.04f, mid_z)},
                  kLow);
    }
    paint.add_box({-top_hw - 0.01f, s.roof_y - 0.06f, s.roof_back_z - 0.02f},
                  {top_hw + 0.01f, s.roof_y + 0.02f, s.roof_front_z + 0.02f}, kWhite);
    for (float side : {-1.0f, 1.0f}) {
        // The pillar stands 0.02 outside the glass at the belt and 0.015 at the roof, otherwise
        // the glass would hide it. Multiplying by side mirrors it for the other flank.
        const float x_out = side * (hw - 0.02f), x_top = side * (top_hw + 0.015f);
        // B pillar.
        add_block(paint,
                  {p(x_out, s.belt, mid_z - 0.05f), p(x_out - side * 0.06f, s.belt, mid_z - 0.05f),
                   p(x_out - side * 0.06f, s.belt, mid_z + 0.05f), p(x_out, s.belt, mid_z + 0.05f),
                   p(x_top, s.roof_y - 0.05f, mid_z - 0.05f), p(x_top - side * 0.06f, s.roof_y - 0.05f, mid_z - 0.05f),
                   p(x_top - side * 0.06f, s.roof_y - 0.05f, mid_z + 0.05f), p(x_top, s.roof_y - 0.05f, mid_z + 0.05f)},
                  kWhite);
        // Dark wheel arches on the sides, so the wheels sit in something.
        for (float axle : {s.front_axle, s.rear_axle}) {
            // The disc lies 0.004 outside the body and the tyre's outer face 0.016 beyond the
            // disc: on the sedan 0.904 against 0.82 + 0.1 = 0.92. Changing track or the tyre width
            // without the other can sink the wheels behind the arches.
            add_x_disc(details, {side * (hw + 0.004f), s.wheel_radius, axle}, s.wheel_radius + 0.07f, 10,
                       srgb(20, 20, 22), side, 0.5f);
        }
        // Head lights, tail lights.
        const float a = side * (hw - 0.34f), b = side * (hw - 0.08f);
        // On the left a and b come out negative and in reverse order, for the sedan -0.56 and
        // -0.82, so min and max restore the low corner and the high corner.
        lights.add_box({std::min(a, b), s.nose_top - 0.2f, s.nose_z - 0.01f}, {std::max(a, b), s.nose_top - 0.08f, s.nose_z + 0.015f},
                       srgb(255, 242, 210));
        lights.add_box({std::min(a, b), s.tail_top - 0.24f, s.tail_z - 0.015f}, {std::max(a, b), s.tail_top - 0.10f, s.tail_z + 0.01f},
                       srgb(220, 24, 20));
    }
    // Bumpers and plates.
    details.add_box({-hw - 0.01f, s.floor - 0.02f, s.nose_z - 0.1f}, {hw + 0.01f, s.floor + 0.2f, s.nose_z + 0.04f}, plastic);
    details.add_box({-hw - 0.01f, s.floor - 0.02f, s.tail_z - 0.04f}, {hw + 0.01f, s.floor + 0.2f, s.tail_z + 0.1f}, plastic);
    details.add_box({-0.22f, s.floor + 0.24f, s.tail_z - 0.02f}, {0.22f, s.floor + 0.34f, s.tail_z}, srgb(232, 232, 226));
    // Fixed to the bumper's front face, which ends at nose_z + 0.04. The rear plate instead sits
    // on the tail above its bumper.
    details.add_box({-0.22f, s.floor + 0.04f, s.nose_z + 0.04f}, {0.22f, s.floor + 0.14f, s.nose_z + 0.05f}, srgb(232, 232, 226));
    // Overlaps the head lights by 0.04 on either side but ends 0.003 behind their front faces, so
    // the lights stay visible there.
    details.add_box({-hw + 0.3f, s.nose_top - 0.22f, s.nose_z}, {hw - 0.3f, s.nose_top - 0.1f, s.nose_z + 0.012f}, plastic);

    // One wheel: a tyre and a plain silver hub.
    add_x_cylinder(wheel, {0.0f, 0.0f, 0.0f}, s.wheel_radius, -0.1f, 0.1f, 12, rubber);
    // The hub discs stand 0.004 and 0.008 beyond the tyre's face at 0.1, which keeps the three
    // surfaces from sharing a plane.
    add_x_disc(wheel, {0.104f, 0.0f, 0.0f}, s.wheel_radius * 0.62f, 12, srgb(176, 180, 186), 1.0f);
    add_x_disc(wheel, {0.108f, 0.0f, 0.0f}, s.wheel_radius * 0.2f, 6, srgb(120, 124, 130), 1.0f);
}

}  // namespace

TrafficCarModel make_traffic_car_model(TrafficBody body) {
    // Same table that build() reads, so the wheel centres and collider below agree with the mesh.
    const Shape s = shape_of(body);
    MeshData paint, details, lights, wheel;
    build(body, paint, details, lights, wheel);
    TrafficCarModel m;
    m.body = body;
    m.paint = Mesh::make(std::move(paint));
    m.details = Mesh::make(std::move(details));
    m.lights = Mesh::make(std::move(lights));
    m.wheel = Mesh::make(std::move(wheel));
    m.details_material = std::make_shared<Material>();
    m.lights_material = std::make_shared<Material>();
    m.lights_material->emission = 0.8f;
    m.wheel_radius = s.wheel_radius;
    // The order must match kWheelNames in make_traffic_car. Centres are one radius up, so the
    // tyres touch y = 0.
    m.wheel_centres = {glm::vec3{s.track, s.wheel_radius, s.front_axle}, glm::vec3{-s.track, s.wheel_radius, s.front_axle},
                       glm::vec3{s.track, s.wheel_radius, s.rear_axle}, glm::vec3{-s.track, s.wheel_radius, s.rear_axle}};
    m.size = {s.width, s.roof_y + 0.02f, s.length};
    // The box starts at the underside, not the ground: the sedan's is 1.14 high and centred at
    // 0.87, leaving 0.30 clear below it.
    m.collider_size = {s.width, s.roof_y - s.floor, s.length};
    m.collider_centre = {0.0f, (s.roof_y + s.floor) * 0.5f, 0.0f};
    return m;
}

std::span<const glm::vec4> traffic_paints() {
    // Static storage keeps the returned span valid after the call.
    static const std::array<glm::vec4, 9> paints{
        srgb(236, 236, 232), srgb(40, 42, 46),   srgb(150, 156, 162), srgb(60, 96, 150), srgb(118, 30, 36),
        srgb(208, 196, 164), srgb(70, 110, 84),  srgb(228, 190, 80),  srgb(152, 178, 196)};
    return paints;
}

GameObject& make_traffic_car(Scene& scene, const TrafficCarModel& model, glm::vec4 paint, glm::vec3 ground_position,
                             float heading_degrees, GameObject* parent) {
    // Pairs with end_build below; a return added in between would leave the build open.
    scene.begin_build();
    GameObject& car = scene.create_object("TrafficCar", parent);
    car.transform().set_position(ground_position);
    car.transform().set_euler_angles({0.0f, heading_degrees, 0.0f});
    MeshRenderer& body = car.add_component<MeshRenderer>(model.paint);
    body.material().color = paint;
    // Only the body casts a shadow: the small parts' shadows would cost a
    // draw call each and not be seen under the car's own.
    scene.create_object("details", &car).add_component<MeshRenderer>(model.details, model.details_material).cast_shadows =
        false;
    scene.create_object("lights", &car).add_component<MeshRenderer>(model.lights, model.lights_material).cast_shadows =
        false;
    static constexpr const char* kWheelNames[4] = {"wheel_FR", "wheel_FL", "wheel_BR", "wheel_BL"};
    for (std::size_t i = 0; i < 4; ++i) {
        GameObject& w = scene.create_object(kWheelNames[i], &car);
        // Set in the car's own frame, so the wheels follow its position and heading.
        w.transform().set_local_position(model.wheel_centres[i]);
        // Left wheels are the same mesh turned round, so their hubs face out.
        if (model.wheel_centres[i].x < 0.0f) w.transform().set_local_euler_angles({0.0f, 180.0f, 0.0f});
        w.add_component<MeshRenderer>(model.wheel, model.details_material).cast_shadows = false;
    }
    scene.end_build();
    return car;
}

}  // namespace talmesa
