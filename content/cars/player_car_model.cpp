#include "content/cars/player_car_model.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "content/cars/car_mesh_tools.hpp"

namespace talmesa::player_car {

using namespace car_mesh;

namespace {

// Everything below is drawn in a ground frame (y = 0 on the road) and moved
// down by kOriginHeight at the end.
constexpr glm::vec3 kGround{0.0f, -kOriginHeight, 0.0f};

// Paint is white (tinted by the material); a touch darker low down so the
// flat faces read as a shape.
const glm::vec4 kPaint{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kPaintLow{0.86f, 0.86f, 0.88f, 1.0f};
const glm::vec4 kGlass{1.0f, 1.0f, 1.0f, 1.0f};

glm::vec4 rubber() { return srgb(28, 28, 30); }
glm::vec4 plastic() { return srgb(52, 54, 58); }
glm::vec4 chrome() { return srgb(200, 204, 210); }
glm::vec4 interior() { return srgb(60, 56, 54); }
glm::vec4 seat_cloth() { return srgb(88, 80, 74); }

// Arch opening: centre (z, y) on the side, radius of the cut.
constexpr float kArchRadius = 0.43f;
constexpr float kArchTop = 0.33f + kArchRadius + 0.01f;  // where the fender above starts

// Bonnet: its top surface runs from the windscreen base down to the nose.
constexpr float kBonnetRearZ = 0.98f, kBonnetRearY = 0.98f;
constexpr float kBonnetFrontZ = 2.08f, kBonnetFrontY = 0.88f;
constexpr float kBonnetThick = 0.04f;
float under_bonnet(float z) {
    const float t = (z - kBonnetRearZ) / (kBonnetFrontZ - kBonnetRearZ);
    return kBonnetRearY - kBonnetThick + t * (kBonnetFrontY - kBonnetRearY);
}

// The boot lid's hinge and deck.
constexpr float kDeckY = 0.97f;
constexpr float kBootFrontZ = -1.75f, kBootRearZ = -2.10f;

// Door extents along the car (front edge is the hinge).
constexpr float kFrontDoorFront = 0.90f, kFrontDoorRear = 0.03f;
constexpr float kBackDoorFront = -0.03f, kBackDoorRear = -0.86f;
constexpr float kDoorBottom = 0.36f, kDoorTop = 0.96f, kHingeY = 0.66f;
constexpr float kSideX = 0.90f, kDoorInnerX = 0.84f;

glm::vec3 g(float x, float y, float z) { return {x, y, z}; }

// Copies of a part for both sides: `build(side)` with side = +1 (right) and -1 (left).
template <class F>
void both_sides(F&& build) {
    build(1.0f);
    build(-1.0f);
}

// The round wheel opening on one side: side panel filling the corners
// between the arch and the square cut-out, a dark liner inside, a plastic flare.
void add_arch(PartMeshes& m, float side, float cz) {
    const float cy = kWheelRadius;
    const float r = kArchRadius;
    const float top = kArchTop;
    const float z_front = cz + r, z_back = cz - r;
    // Sample the half circle, with the two corner directions added so the
    // radial fill never cuts a corner.
    std::vector<float> angles;
    const float corner_front = std::atan2(top - cy, z_front - cz);
    const float corner_back = std::atan2(top - cy, z_back - cz);
    for (int i = 0; i <= 12; ++i) angles.push_back(glm::pi<float>() * static_cast<float>(i) / 12.0f);
    angles.push_back(corner_front);
    angles.push_back(corner_back);
    std::sort(angles.begin(), angles.end());
    auto on_arc = [&](float a, float radius) { return glm::vec2{cz + radius * std::cos(a), cy + radius * std::sin(a)}; };
    auto on_rect = [&](float a) {
        // From the centre along `a` to the cut-out's edge (front, top or back).
        const glm::vec2 d{std::cos(a), std::sin(a)};
        float t = 1e9f;
        if (d.x > 1e-5f) t = std::min(t, (z_front - cz) / d.x);
        if (d.x < -1e-5f) t = std::min(t, (z_back - cz) / d.x);
        if (d.y > 1e-5f) t = std::min(t, (top - cy) / d.y);
        return glm::vec2{cz, cy} + d * t;
    };
    const float x_out = side * kSideX, x_in = side * (kSideX - 0.03f);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const float a0 = angles[i], a1 = angles[i + 1];
        if (a1 - a0 < 1e-4f) continue;
        const glm::vec2 p0 = on_arc(a0, r), p1 = on_arc(a1, r), b0 = on_rect(a0), b1 = on_rect(a1);
        if (glm::distance(p0, b0) > 1e-3f || glm::distance(p1, b1) > 1e-3f) {
            add_block(m.paint, {g(x_in, p0.y, p0.x), g(x_out, p0.y, p0.x), g(x_out, b0.y, b0.x), g(x_in, b0.y, b0.x),
                                g(x_in, p1.y, p1.x), g(x_out, p1.y, p1.x), g(x_out, b1.y, b1.x), g(x_in, b1.y, b1.x)},
                      kPaint);
        }
        // Liner: faces the wheel.
        const glm::vec2 l0 = on_arc(a0, r), l1 = on_arc(a1, r);
        const glm::vec3 outside{0.0f, cy + 2.0f * r * std::sin((a0 + a1) * 0.5f), cz + 2.0f * r * std::cos((a0 + a1) * 0.5f)};
        quad_away(m.trim, g(side * 0.62f, l0.y, l0.x), g(x_in, l0.y, l0.x), g(x_in, l1.y, l1.x),
                  g(side * 0.62f, l1.y, l1.x), srgb(22, 22, 24), outside);
        // Flare: a plastic lip round the opening.
        const glm::vec2 f0 = on_arc(a0, r), f1 = on_arc(a1, r), f2 = on_arc(a1, r + 0.05f), f3 = on_arc(a0, r + 0.05f);
        add_block(m.trim,
                  {g(x_in, f0.y, f0.x), g(x_out + side * 0.012f, f0.y, f0.x), g(x_out + side * 0.012f, f3.y, f3.x),
                   g(x_in, f3.y, f3.x), g(x_in, f1.y, f1.x), g(x_out + side * 0.012f, f1.y, f1.x),
                   g(x_out + side * 0.012f, f2.y, f2.x), g(x_in, f2.y, f2.x)},
                  plastic());
    }
}

void build_body(Meshes& out) {
    PartMeshes& b = out.body;

    // Nose, below the bonnet and ahead of the front arches.
    const float nose_back = kFrontAxleZ + kArchRadius;
    const std::array<glm::vec2, 6> nose{glm::vec2{nose_back, 0.30f}, {2.08f, 0.30f}, {2.12f, 0.40f},
                                        {2.12f, 0.78f}, {2.08f, under_bonnet(2.08f)},
                                        {nose_back, under_bonnet(nose_back)}};
    add_side_extrusion(b.paint, nose, -0.895f, 0.895f, kPaint);

    // Front fenders above the arches, and the engine bay between them.
    const float front_arch_back = kFrontAxleZ - kArchRadius;
    add_block(b.paint,
              {g(-kSideX, kArchTop, front_arch_back), g(kSideX, kArchTop, front_arch_back), g(kSideX, kArchTop, nose_back),
               g(-kSideX, kArchTop, nose_back), g(-kSideX, under_bonnet(front_arch_back), front_arch_back),
               g(kSideX, under_bonnet(front_arch_back), front_arch_back), g(kSideX, under_bonnet(nose_back), nose_back),
               g(-kSideX, under_bonnet(nose_back), nose_back)},
              kPaint);
    b.paint.add_box({-0.62f, 0.30f, front_arch_back}, {0.62f, kArchTop, nose_back}, kPaintLow);

    // The cabin floor between the arches; the doors close over its sides.
    b.paint.add_box({-kDoorInnerX, 0.30f, kBackDoorRear}, {kDoorInnerX, kDoorTop - 0.01f, front_arch_back}, kPaintLow);
    // Scuttle between the windscreen and the bonnet hinge.
    b.paint.add_box({-0.88f, kDoorTop - 0.02f, 0.92f}, {0.88f, kBonnetRearY, kBonnetRearZ + 0.01f}, kPaint);

    // Rear fenders and the tail under the boot lid.
    const float rear_arch_front = kRearAxleZ + kArchRadius, rear_arch_back = kRearAxleZ - kArchRadius;
    b.paint.add_box({-kSideX, kArchTop, rear_arch_back}, {kSideX, kDeckY, rear_arch_front}, kPaint);
    b.paint.add_box({-0.62f, 0.30f, rear_arch_back}, {0.62f, kArchTop, rear_arch_front}, kPaintLow);
    const std::array<glm::vec2, 5> tail{glm::vec2{rear_arch_back, 0.30f}, {-2.06f, 0.30f}, {-2.10f, 0.40f},
                                        {-2.10f, kDeckY}, {rear_arch_back, kDeckY}};
    add_side_extrusion(b.paint, tail, -0.895f, 0.895f, kPaint);

    add_arch(b, 1.0f, kFrontAxleZ);
    add_arch(b, -1.0f, kFrontAxleZ);
    add_arch(b, 1.0f, kRearAxleZ);
    add_arch(b, -1.0f, kRearAxleZ);

    // Sills under the doors.
    both_sides([&](float s) {
        const float x0 = s * (kDoorInnerX - 0.02f), x1 = s * (kSideX + 0.005f);
        b.trim.add_box({std::min(x0, x1), 0.27f, kBackDoorRear}, {std::max(x0, x1), kDoorBottom, front_arch_back}, plastic());
    });

    // Bumpers, grille, number plates.
    b.trim.add_box({-0.89f, 0.27f, 2.05f}, {0.89f, 0.50f, 2.15f}, plastic());
    b.trim.add_box({-0.89f, 0.27f, -2.15f}, {0.89f, 0.50f, -2.03f}, plastic());
    b.trim.add_box({-0.42f, 0.54f, 2.11f}, {0.42f, 0.74f, 2.128f}, srgb(34, 36, 40));
    for (int i = 0; i < 3; ++i) {
        const float y = 0.58f + 0.05f * static_cast<float>(i);
        b.trim.add_box({-0.40f, y, 2.125f}, {0.40f, y + 0.015f, 2.133f}, chrome());
    }
    b.trim.add_box({-0.24f, 0.32f, 2.15f}, {0.24f, 0.44f, 2.158f}, srgb(235, 235, 230));
    b.trim.add_box({-0.26f, 0.58f, -2.115f}, {0.26f, 0.70f, -2.10f}, srgb(235, 235, 230));
    b.trim.add_box({-0.22f, 0.61f, -2.118f}, {0.22f, 0.67f, -2.114f}, srgb(40, 44, 60));

    // Cabin: pillars and roof in paint, windscreen and rear window in glass.
    const float ws_bottom_z = 0.96f, ws_top_z = 0.24f, roof_y = 1.45f, belt_y = kDoorTop + 0.01f;
    const float rw_top_z = -1.27f, rw_bottom_z = -1.74f;
    b.paint.add_box({-0.78f, roof_y - 0.03f, rw_top_z - 0.02f}, {0.78f, roof_y + 0.05f, ws_top_z + 0.02f}, kPaint);
    add_block(b.glass,
              {g(-0.80f, belt_y, ws_bottom_z - 0.02f), g(0.80f, belt_y, ws_bottom_z - 0.02f), g(0.80f, belt_y, ws_bottom_z),
               g(-0.80f, belt_y, ws_bottom_z), g(-0.72f, roof_y, ws_top_z - 0.02f), g(0.72f, roof_y, ws_top_z - 0.02f),
               g(0.72f, roof_y, ws_top_z), g(-0.72f, roof_y, ws_top_z)},
              kGlass);
    add_block(b.glass,
              {g(-0.80f, belt_y, rw_bottom_z), g(0.80f, belt_y, rw_bottom_z), g(0.80f, belt_y, rw_bottom_z + 0.02f),
               g(-0.80f, belt_y, rw_bottom_z + 0.02f), g(-0.72f, roof_y, rw_top_z), g(0.72f, roof_y, rw_top_z),
               g(0.72f, roof_y, rw_top_z + 0.02f), g(-0.72f, roof_y, rw_top_z + 0.02f)},
              kGlass);
    both_sides([&](float s) {
        auto x = [s](float v) { return s * v; };
        // A pillar along the windscreen's edge, out to the door glass.
        add_block(b.paint,
                  {g(x(0.76f), belt_y, ws_bottom_z - 0.06f), g(x(0.88f), belt_y, ws_bottom_z - 0.06f),
                   g(x(0.88f), belt_y, ws_bottom_z + 0.01f), g(x(0.76f), belt_y, ws_bottom_z + 0.01f),
                   g(x(0.70f), roof_y, ws_top_z - 0.06f), g(x(0.79f), roof_y, ws_top_z - 0.06f),
                   g(x(0.79f), roof_y, ws_top_z + 0.01f), g(x(0.70f), roof_y, ws_top_z + 0.01f)},
                  kPaint);
        // B pillar between the doors.
        add_block(b.paint,
                  {g(x(0.74f), belt_y, -0.05f), g(x(0.86f), belt_y, -0.05f), g(x(0.86f), belt_y, 0.05f),
                   g(x(0.74f), belt_y, 0.05f), g(x(0.70f), roof_y, -0.05f), g(x(0.79f), roof_y, -0.05f),
                   g(x(0.79f), roof_y, 0.05f), g(x(0.70f), roof_y, 0.05f)},
                  kPaint);
        // C pillar from the back door's window to the rear window.
        add_block(b.paint,
                  {g(x(0.70f), belt_y, rw_bottom_z), g(x(0.87f), belt_y, rw_bottom_z), g(x(0.87f), belt_y, kBackDoorRear + 0.02f),
                   g(x(0.70f), belt_y, kBackDoorRear + 0.02f), g(x(0.70f), roof_y, rw_top_z - 0.02f),
                   g(x(0.79f), roof_y, rw_top_z - 0.02f), g(x(0.79f), roof_y, -0.72f), g(x(0.70f), roof_y, -0.72f)},
                  kPaint);
        // Roof rail over the door openings.
        b.paint.add_box({std::min(x(0.70f), x(0.80f)), roof_y - 0.04f, -0.74f},
                        {std::max(x(0.70f), x(0.80f)), roof_y + 0.02f, ws_top_z}, kPaint);
    });

    // Interior seen through the glass.
    b.trim.add_box({-0.80f, belt_y - 0.02f, 0.62f}, {0.80f, 1.08f, ws_bottom_z - 0.03f}, interior());
    both_sides([&](float s) {
        b.trim.add_box({std::min(s * 0.18f, s * 0.60f), belt_y - 0.03f, -0.18f},
                       {std::max(s * 0.18f, s * 0.60f), 1.34f, -0.06f}, seat_cloth());
        b.trim.add_box({std::min(s * 0.28f, s * 0.50f), 1.34f, -0.16f}, {std::max(s * 0.28f, s * 0.50f), 1.42f, -0.08f},
                       seat_cloth());
    });
    b.trim.add_box({-0.72f, belt_y - 0.03f, -1.02f}, {0.72f, 1.28f, -0.90f}, seat_cloth());
    {
        // Steering wheel in front of the driver (left-hand drive: the driver's door is front left).
        MeshData wheel;
        add_x_ring(wheel, {0.0f, 0.0f, 0.0f}, 0.15f, 0.19f, 10, srgb(20, 20, 22), 1.0f);
        add_x_ring(wheel, {0.0f, 0.0f, 0.0f}, 0.15f, 0.19f, 10, srgb(20, 20, 22), -1.0f);
        add_x_disc(wheel, {0.004f, 0.0f, 0.0f}, 0.05f, 6, srgb(40, 40, 44), 1.0f);
        add_x_disc(wheel, {-0.004f, 0.0f, 0.0f}, 0.05f, 6, srgb(40, 40, 44), -1.0f);
        append_rotated(b.trim, wheel, {0.0f, 90.0f, 25.0f}, {-0.38f, 1.13f, 0.55f});
    }

    // Lights: head lights in warm white, brake lights red; both glow.
    both_sides([&](float s) {
        const float a = s * 0.50f, c = s * 0.80f;
        out.head_lights.add_box({std::min(a, c), 0.62f, 2.105f}, {std::max(a, c), 0.76f, 2.135f}, srgb(255, 244, 214));
        const float d = s * 0.55f, e = s * 0.84f;
        out.brake_lights.add_box({std::min(d, e), 0.66f, -2.125f}, {std::max(d, e), 0.82f, -2.095f}, srgb(230, 22, 18));
        // Amber corner lights beside the head lights.
        const float f = s * 0.81f, h = s * 0.87f;
        b.trim.add_box({std::min(f, h), 0.62f, 2.10f}, {std::max(f, h), 0.72f, 2.125f}, srgb(250, 150, 30));
    });
}

void build_bonnet(Meshes& out) {
    PartMeshes& m = out.bonnet;
    const float w = 0.86f;
    add_block(m.paint,
              {g(-w, kBonnetRearY - kBonnetThick, kBonnetRearZ), g(w, kBonnetRearY - kBonnetThick, kBonnetRearZ),
               g(w, kBonnetFrontY - kBonnetThick, kBonnetFrontZ), g(-w, kBonnetFrontY - kBonnetThick, kBonnetFrontZ),
               g(-w, kBonnetRearY, kBonnetRearZ), g(w, kBonnetRearY, kBonnetRearZ), g(w, kBonnetFrontY, kBonnetFrontZ),
               g(-w, kBonnetFrontY, kBonnetFrontZ)},
              kPaint);
    // Its front lip over the grille.
    m.paint.add_box({-w, 0.78f, kBonnetFrontZ - 0.02f}, {w, kBonnetFrontY, 2.125f}, kPaint);
    // A pressed crease down the middle.
    m.paint.add_box({-0.22f, kBonnetFrontY, 1.2f}, {0.22f, kBonnetFrontY + 0.012f, 2.0f}, kPaintLow);
    // Underside insulation, seen when it is open.
    m.trim.add_box({-w + 0.06f, kBonnetFrontY - kBonnetThick - 0.012f, kBonnetRearZ + 0.06f},
                   {w - 0.06f, kBonnetFrontY - kBonnetThick - 0.002f, kBonnetFrontZ - 0.06f}, srgb(44, 44, 46));
    for (MeshData* d : {&m.paint, &m.trim}) translate(*d, -glm::vec3{0.0f, kBonnetRearY, kBonnetRearZ});
}

void build_boot(Meshes& out) {
    PartMeshes& m = out.boot;
    const float w = 0.86f, lid = kDeckY + 0.04f;
    m.paint.add_box({-w, kDeckY, kBootRearZ}, {w, lid, kBootFrontZ}, kPaint);
    // Rear lip down over the brake-light panel.
    m.paint.add_box({-w, 0.84f, kBootRearZ - 0.035f}, {w, lid, kBootRearZ + 0.005f}, kPaint);
    m.trim.add_box({-0.30f, 0.89f, kBootRearZ - 0.042f}, {0.30f, 0.92f, kBootRearZ - 0.034f}, chrome());
    for (MeshData* d : {&m.paint, &m.trim}) translate(*d, -glm::vec3{0.0f, lid, kBootFrontZ});

    // Spoilers, all on the lid (hidden until the garage fits one).
    const glm::vec3 hinge{0.0f, lid, kBootFrontZ};
    {
        PartMeshes& s = out.spoilers[0];  // a ducktail lip along the lid's trailing edge
        // Tall enough at the back to read from the follow camera and in the garage.
        add_block(s.paint,
                  {g(-0.80f, lid, -1.96f), g(0.80f, lid, -1.96f), g(0.80f, lid, -2.14f), g(-0.80f, lid, -2.14f),
                   g(-0.80f, lid + 0.02f, -1.96f), g(0.80f, lid + 0.02f, -1.96f), g(0.80f, lid + 0.12f, -2.14f),
                   g(-0.80f, lid + 0.12f, -2.14f)},
                  kPaint);
    }
    {
        PartMeshes& s = out.spoilers[1];  // a small wing on two posts
        both_sides([&](float side) {
            const float a = side * 0.52f, c = side * 0.58f;
            s.trim.add_box({std::min(a, c), lid, -2.04f}, {std::max(a, c), lid + 0.13f, -1.98f}, plastic());
        });
        s.trim.add_box({-0.78f, lid + 0.13f, -2.13f}, {0.78f, lid + 0.16f, -1.93f}, srgb(30, 30, 32));
    }
    {
        PartMeshes& s = out.spoilers[2];  // a tall wing with end plates
        both_sides([&](float side) {
            const float a = side * 0.46f, c = side * 0.52f;
            s.trim.add_box({std::min(a, c), lid, -2.06f}, {std::max(a, c), lid + 0.26f, -1.98f}, plastic());
            const float e = side * 0.86f, f = side * 0.88f;
            s.trim.add_box({std::min(e, f), lid + 0.18f, -2.18f}, {std::max(e, f), lid + 0.34f, -1.86f}, plastic());
        });
        add_block(s.paint,
                  {g(-0.86f, lid + 0.24f, -1.88f), g(0.86f, lid + 0.24f, -1.88f), g(0.86f, lid + 0.27f, -2.16f),
                   g(-0.86f, lid + 0.27f, -2.16f), g(-0.86f, lid + 0.28f, -1.88f), g(0.86f, lid + 0.28f, -1.88f),
                   g(0.86f, lid + 0.31f, -2.16f), g(-0.86f, lid + 0.31f, -2.16f)},
                  kPaint);
    }
    for (PartMeshes& s : out.spoilers)
        for (MeshData* d : {&s.paint, &s.trim}) translate(*d, -hinge);
}

void build_door(PartMeshes& m, DoorId id) {
    const bool front = id == DoorId::front_left || id == DoorId::front_right;
    const float s = (id == DoorId::front_right || id == DoorId::back_right) ? 1.0f : -1.0f;
    const float z_front = front ? kFrontDoorFront : kBackDoorFront;
    const float z_rear = front ? kFrontDoorRear : kBackDoorRear;
    auto x = [s](float v) { return s * v; };
    auto span = [&](float a, float b) { return std::pair{std::min(x(a), x(b)), std::max(x(a), x(b))}; };

    // The panel: a little fuller at the waist.
    const auto [p0, p1] = span(kDoorInnerX, kSideX);
    m.paint.add_box({p0, kDoorBottom, z_rear}, {p1, kDoorTop, z_front}, kPaint);
    const auto [q0, q1] = span(kSideX - 0.01f, kSideX + 0.01f);
    m.paint.add_box({q0, 0.62f, z_rear + 0.01f}, {q1, 0.70f, z_front - 0.01f}, kPaintLow);
    // Handle near the rear edge, a dark inner trim.
    const auto [h0, h1] = span(kSideX, kSideX + 0.025f);
    m.trim.add_box({h0, 0.84f, z_rear + 0.08f}, {h1, 0.88f, z_rear + 0.22f}, chrome());
    const auto [t0, t1] = span(kDoorInnerX - 0.01f, kDoorInnerX);
    m.trim.add_box({t0, kDoorBottom + 0.04f, z_rear + 0.03f}, {t1, kDoorTop - 0.02f, z_front - 0.03f}, interior());

    // Window above it, following the pillars.
    const float bottom = kDoorTop + 0.01f, top = 1.42f;
    const float top_front = front ? 0.26f : -0.05f;
    const float top_rear = front ? 0.05f : -0.74f;
    const float bottom_front = front ? 0.86f : -0.05f;
    const float bottom_rear = front ? 0.05f : -0.84f;
    add_block(m.glass,
              {g(x(0.84f), bottom, bottom_rear), g(x(0.86f), bottom, bottom_rear), g(x(0.86f), bottom, bottom_front),
               g(x(0.84f), bottom, bottom_front), g(x(0.765f), top, top_rear), g(x(0.785f), top, top_rear),
               g(x(0.785f), top, top_front), g(x(0.765f), top, top_front)},
              kGlass);
    if (front) {
        // Mirror on the front doors.
        const auto [m0, m1] = span(kSideX, kSideX + 0.14f);
        m.trim.add_box({m0, 0.99f, 0.70f}, {m1, 1.09f, 0.80f}, plastic());
        const auto [n0, n1] = span(kSideX + 0.02f, kSideX + 0.13f);
        m.paint.add_box({n0, 1.00f, 0.795f}, {n1, 1.08f, 0.81f}, kPaint);
    }

    // Into the hinge's frame, turned so that kDoorClosed brings it back.
    const glm::vec3 hinge = door_hinge(id) - kGround;
    for (MeshData* d : {&m.paint, &m.glass, &m.trim}) {
        MeshData local;
        translate(*d, -hinge);
        append_rotated(local, *d, -kDoorClosed);
        *d = std::move(local);
    }
}

// A spoke: a flat bar in the wheel's outer plane from r0 to r1 at `angle`.
void add_spoke(MeshData& m, float x, float r0, float r1, float width, float angle, glm::vec4 color, float facing) {
    const glm::vec2 d{std::cos(angle), std::sin(angle)};
    const glm::vec2 n{-d.y, d.x};
    auto at = [&](float r, float side) {
        const glm::vec2 p = d * r + n * (side * width * 0.5f);
        return glm::vec3{x, p.x, p.y};
    };
    quad_away(m, at(r0, -1.0f), at(r1, -1.0f), at(r1, 1.0f), at(r0, 1.0f), color, {x - facing, 0.0f, 0.0f});
}

MeshData build_wheel(int design, float outer) {
    MeshData m;
    const float r = kWheelRadius, hw = kWheelWidth * 0.5f;
    // Tyre: tread, both sidewalls, and the dark well behind the rim.
    add_x_cylinder(m, {0.0f, 0.0f, 0.0f}, r, -hw, hw, 16, rubber(), false);
    add_x_ring(m, {outer * hw, 0.0f, 0.0f}, 0.23f, r, 16, rubber(), outer);
    add_x_ring(m, {-outer * hw, 0.0f, 0.0f}, 0.23f, r, 16, rubber(), -outer);
    add_x_disc(m, {-outer * hw, 0.0f, 0.0f}, 0.23f, 16, srgb(18, 18, 20), -outer);
    add_x_disc(m, {outer * (hw - 0.04f), 0.0f, 0.0f}, 0.23f, 16, srgb(18, 18, 20), outer);
    // Sidewall lettering band, lighter, so the roll shows.
    add_x_ring(m, {outer * (hw + 0.002f), 0.0f, 0.0f}, 0.26f, 0.30f, 16, srgb(46, 46, 50), outer);
    const float face = outer * (hw + 0.004f);
    const float two_pi = glm::two_pi<float>();
    switch (design) {
        default:
        case 0: {  // five-spoke silver
            add_x_ring(m, {face, 0, 0}, 0.19f, 0.23f, 20, chrome(), outer);
            add_x_disc(m, {outer * (hw - 0.02f), 0, 0}, 0.19f, 20, srgb(40, 40, 44), outer);
            for (int i = 0; i < 5; ++i)
                add_spoke(m, face, 0.04f, 0.20f, 0.06f, two_pi * static_cast<float>(i) / 5.0f, srgb(190, 194, 200), outer);
            add_x_disc(m, {face + outer * 0.002f, 0, 0}, 0.06f, 10, srgb(150, 154, 160), outer);
            break;
        }
        case 1: {  // white steel disc with round holes
            add_x_disc(m, {face, 0, 0}, 0.23f, 20, srgb(236, 236, 232), outer);
            for (int i = 0; i < 6; ++i) {
                const float a = two_pi * static_cast<float>(i) / 6.0f;
                add_x_disc(m, {face + outer * 0.002f, 0.14f * std::cos(a), 0.14f * std::sin(a)}, 0.03f, 8, srgb(30, 30, 32),
                           outer);
            }
            add_x_disc(m, {face + outer * 0.002f, 0, 0}, 0.06f, 10, chrome(), outer);
            break;
        }
        case 2: {  // gold mesh of ten thin spokes
            const glm::vec4 gold = srgb(212, 170, 60);
            add_x_ring(m, {face, 0, 0}, 0.20f, 0.23f, 20, gold, outer);
            add_x_disc(m, {outer * (hw - 0.02f), 0, 0}, 0.20f, 20, srgb(30, 30, 32), outer);
            for (int i = 0; i < 10; ++i)
                add_spoke(m, face, 0.05f, 0.21f, 0.025f, two_pi * static_cast<float>(i) / 10.0f, gold, outer);
            add_x_disc(m, {face + outer * 0.002f, 0, 0}, 0.055f, 10, gold, outer);
            break;
        }
        case 3: {  // black six-point star with a bright lip
            add_x_disc(m, {face, 0, 0}, 0.21f, 20, srgb(22, 22, 24), outer);
            add_x_ring(m, {face + outer * 0.001f, 0, 0}, 0.21f, 0.23f, 20, chrome(), outer);
            for (int i = 0; i < 6; ++i)
                add_spoke(m, face + outer * 0.002f, 0.05f, 0.20f, 0.08f, two_pi * static_cast<float>(i) / 6.0f,
                          srgb(64, 66, 70), outer);
            break;
        }
        case 4: {  // deep dish: chrome lip, red centre, eight fine spokes
            add_x_ring(m, {face, 0, 0}, 0.17f, 0.23f, 20, chrome(), outer);
            add_x_disc(m, {outer * (hw - 0.03f), 0, 0}, 0.17f, 20, srgb(190, 28, 34), outer);
            for (int i = 0; i < 8; ++i)
                add_spoke(m, outer * (hw - 0.026f), 0.04f, 0.17f, 0.02f, two_pi * static_cast<float>(i) / 8.0f, chrome(),
                          outer);
            add_x_disc(m, {outer * (hw - 0.024f), 0, 0}, 0.05f, 8, chrome(), outer);
            break;
        }
    }
    return m;
}

}  // namespace

glm::vec3 door_hinge(DoorId door) {
    const bool right = door == DoorId::front_right || door == DoorId::back_right;
    const bool front = door == DoorId::front_left || door == DoorId::front_right;
    return glm::vec3{(right ? 1.0f : -1.0f) * kSideX, kHingeY, front ? kFrontDoorFront : kBackDoorFront} + kGround;
}

glm::vec3 bonnet_hinge() { return glm::vec3{0.0f, kBonnetRearY, kBonnetRearZ} + kGround; }
glm::vec3 boot_hinge() { return glm::vec3{0.0f, kDeckY + 0.04f, kBootFrontZ} + kGround; }

glm::vec3 door_open_euler(DoorId door) {
    const bool right = door == DoorId::front_right || door == DoorId::back_right;
    return {-90.0f, right ? -70.0f : 70.0f, 0.0f};
}

glm::vec3 wheel_centre(bool front, bool right) {
    return glm::vec3{right ? kTrackHalf : -kTrackHalf, kWheelRadius, front ? kFrontAxleZ : kRearAxleZ} + kGround;
}

Meshes build_meshes() {
    Meshes out;
    build_body(out);
    for (MeshData* d : {&out.body.paint, &out.body.glass, &out.body.trim, &out.head_lights, &out.brake_lights})
        translate(*d, kGround);
    build_bonnet(out);
    build_boot(out);
    for (DoorId id : kDoors) build_door(out.doors[static_cast<int>(id)], id);
    for (int i = 0; i < kWheelSets; ++i) {
        out.wheels[static_cast<std::size_t>(i)][0] = build_wheel(i, 1.0f);
        out.wheels[static_cast<std::size_t>(i)][1] = build_wheel(i, -1.0f);
    }
    return out;
}

}  // namespace talmesa::player_car
