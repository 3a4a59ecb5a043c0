/*
 * Builds the low-poly mesh for a prop kind and, once a prop is placed, the simple shapes that
 * stand in for it in collisions. Meshes are made in metres around the origin, with the ground at y
 * 0 and the front toward +z, the way heading 0 faces. Colliders take position, heading and scale
 * from the placement, so they come out in world space. The two share no data: collider sizes are
 * written by hand to fit the meshes, so resizing a model means revisiting its case in
 * prop_colliders.
 */
#include "content/city/city_models.hpp"

#include <cmath>

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

namespace {

// The lower crown spans y 1.7 to 5.7, so the trunk's top at 2.4 ends hidden inside it. The smaller
// ball sits off centre to break the symmetry.
MeshData round_tree() {
    MeshData m;
    add_frustum(m, {0, 0, 0}, 0.22f, 0.16f, 2.4f, 6, srgb(110, 82, 60));
    add_blob(m, {0.0f, 3.7f, 0.0f}, {2.3f, 2.0f, 2.3f}, srgb(98, 142, 70), srgb(82, 124, 60));
    add_blob(m, {0.7f, 4.9f, -0.4f}, {1.3f, 1.1f, 1.3f}, srgb(112, 158, 78), srgb(98, 142, 70));
    return m;
}

// Each tier starts below the tip of the one under it (2.6 against 3.8, then 3.9 against 5.0), so
// the cones nest without gaps.
MeshData cone_tree() {
    MeshData m;
    add_frustum(m, {0, 0, 0}, 0.2f, 0.15f, 1.4f, 6, srgb(100, 74, 54));
    add_frustum(m, {0.0f, 1.2f, 0.0f}, 2.1f, 0.0f, 2.6f, 8, srgb(62, 106, 66));
    add_frustum(m, {0.0f, 2.6f, 0.0f}, 1.7f, 0.0f, 2.4f, 8, srgb(70, 118, 72));
    add_frustum(m, {0.0f, 3.9f, 0.0f}, 1.2f, 0.0f, 2.3f, 8, srgb(78, 128, 78));
    return m;
}

MeshData palm_tree() {
    MeshData m;
    // A trunk of three leaning sections, then drooping fronds.
    glm::vec3 base{0.0f};
    const glm::vec4 bark = srgb(150, 120, 88);
    // Sections stand upright and the lean comes from shifting each base 0.12 along z. A section is
    // 2.1 tall but the next starts 2.0 higher, so they overlap by 0.1 and the step leaves no gap.
    // Radii run on from one to the next: 0.20 to 0.17, 0.17 to 0.14, 0.14 to 0.11.
    for (int i = 0; i < 3; ++i) {
        const float r0 = 0.2f - 0.03f * static_cast<float>(i);
        add_frustum(m, base, r0, r0 - 0.03f, 2.1f, 6, bark);
        base += glm::vec3(0.0f, 2.0f, 0.12f);
    }
    // After the loop base is (0, 6.0, 0.36), so the fronds spread from (0, 6.2, 0.36), just above
    // the last section's end at 6.1.
    const glm::vec3 top = base + glm::vec3(0.0f, 0.2f, 0.0f);
    const glm::vec4 leaf_a = srgb(88, 146, 66), leaf_b = srgb(72, 128, 58);
    // A frond is two triangles sharing the edge l-r: it rises 0.35 by 1.6 m out, where it is 1.1 m
    // wide, then falls to a tip 0.9 below the crown at 3 m.
    for (int i = 0; i < 7; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 7.0f;
        const glm::vec3 d{std::sin(a), 0.0f, std::cos(a)};
        const glm::vec3 side{d.z, 0.0f, -d.x};
        const glm::vec3 mid = top + d * 1.6f + glm::vec3(0.0f, 0.35f, 0.0f);
        const glm::vec3 tip = top + d * 3.0f + glm::vec3(0.0f, -0.9f, 0.0f);
        const glm::vec4 c = i % 2 ? leaf_a : leaf_b;
        const glm::vec4 under = c * glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
        const glm::vec3 l = mid - side * 0.55f, r = mid + side * 0.55f;
        // A face points one way, so each triangle is added twice, facing up and facing down, with
        // the lower copy darkened to 0.8 and its alpha kept.
        for (float s : {1.0f, -1.0f}) {
            const glm::vec3 up{0.0f, s, 0.0f};
            add_triangle_facing(m, top, l, r, s > 0 ? c : under, up);
            add_triangle_facing(m, l, tip, r, s > 0 ? c : under, up);
        }
    }
    add_blob(m, top + glm::vec3(0.0f, -0.1f, 0.0f), glm::vec3(0.35f), srgb(120, 90, 60), srgb(104, 78, 52));
    return m;
}

MeshData street_light() {
    MeshData m;
    const glm::vec4 metal = srgb(70, 76, 84);
    add_frustum(m, {0, 0, 0}, 0.18f, 0.18f, 0.5f, 8, metal);
    add_frustum(m, {0.0f, 0.5f, 0.0f}, 0.1f, 0.07f, 5.7f, 8, metal);
    add_oriented_box(m, {0.0f, 6.1f, 0.75f}, {0.05f, 0.05f, 0.8f}, 0.0f, metal);
    // The head's underside is at y 5.92. The glass lies 5 mm below it, so the two faces don't
    // share a plane and flicker.
    add_oriented_box(m, {0.0f, 6.0f, 1.45f}, {0.2f, 0.08f, 0.35f}, 0.0f, metal);
    // The lamp glass: bright and warm so it reads as a light even by day.
    add_quad_facing(m, {-0.16f, 5.915f, 1.14f}, {0.16f, 5.915f, 1.14f}, {0.16f, 5.915f, 1.76f}, {-0.16f, 5.915f, 1.76f},
                    srgb(255, 236, 180), {0.0f, -1.0f, 0.0f});
    return m;
}

MeshData bench() {
    MeshData m;
    const glm::vec4 wood = srgb(150, 104, 66), iron = srgb(52, 56, 60);
    add_oriented_box(m, {0.0f, 0.45f, 0.0f}, {0.9f, 0.04f, 0.24f}, 0.0f, wood);
    add_oriented_box(m, {0.0f, 0.8f, -0.24f}, {0.9f, 0.14f, 0.03f}, 0.0f, wood);
    // The front legs stop at 0.42, just inside the seat, while the rear ones go on to 0.90 to
    // carry the back rest.
    for (float x : {-0.75f, 0.75f}) {
        add_oriented_box(m, {x, 0.21f, 0.15f}, {0.04f, 0.21f, 0.04f}, 0.0f, iron);
        add_oriented_box(m, {x, 0.45f, -0.22f}, {0.04f, 0.45f, 0.04f}, 0.0f, iron);
    }
    return m;
}

MeshData bin() {
    MeshData m;
    add_frustum(m, {0, 0, 0}, 0.26f, 0.3f, 0.85f, 8, srgb(58, 96, 70));
    add_frustum(m, {0.0f, 0.85f, 0.0f}, 0.32f, 0.3f, 0.08f, 8, srgb(46, 76, 56));
    return m;
}

MeshData hydrant() {
    MeshData m;
    const glm::vec4 red = srgb(196, 52, 44);
    add_frustum(m, {0, 0, 0}, 0.2f, 0.2f, 0.08f, 8, red);
    add_frustum(m, {0.0f, 0.08f, 0.0f}, 0.14f, 0.13f, 0.52f, 8, red);
    add_frustum(m, {0.0f, 0.6f, 0.0f}, 0.16f, 0.0f, 0.16f, 8, red);
    add_oriented_box(m, {0.0f, 0.42f, 0.0f}, {0.24f, 0.05f, 0.05f}, 0.0f, srgb(220, 200, 190));
    return m;
}

MeshData bollard() {
    MeshData m;
    add_frustum(m, {0, 0, 0}, 0.1f, 0.1f, 0.6f, 8, srgb(64, 66, 70));
    add_frustum(m, {0.0f, 0.6f, 0.0f}, 0.1f, 0.1f, 0.12f, 8, srgb(236, 236, 230));
    add_frustum(m, {0.0f, 0.72f, 0.0f}, 0.1f, 0.06f, 0.18f, 8, srgb(64, 66, 70));
    return m;
}

// The basin is a ring of 12 segments, each with an outer wall, an inner wall, a rim and a wedge of
// water 0.15 below the rim. The column, upper bowl and jet are stacked in its middle.
MeshData fountain() {
    MeshData m;
    const glm::vec4 stone = srgb(214, 206, 190), stone_dark = srgb(184, 176, 160);
    const int sides = 12;
    const float outer = 5.0f, inner = 4.55f, wall = 0.6f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / sides, a1 = 6.2831853f * static_cast<float>(i + 1) / sides;
        const glm::vec3 d0{std::sin(a0), 0.0f, std::cos(a0)}, d1{std::sin(a1), 0.0f, std::cos(a1)};
        // The direction of the segment's middle serves as the facing hint: outward for the outer
        // wall, negated for the inner one.
        const glm::vec3 mid = glm::normalize(d0 + d1);
        const glm::vec3 up{0.0f, wall, 0.0f};
        add_quad_facing(m, d0 * outer, d1 * outer, d1 * outer + up, d0 * outer + up, stone, mid);
        add_quad_facing(m, d0 * inner + up, d1 * inner + up, d1 * inner, d0 * inner, stone_dark, -mid);
        add_quad_facing(m, d0 * inner + up, d0 * outer + up, d1 * outer + up, d1 * inner + up, stone, {0, 1, 0});
        // The water in the basin.
        add_triangle_facing(m, {0.0f, 0.45f, 0.0f}, d0 * inner + glm::vec3(0, 0.45f, 0), d1 * inner + glm::vec3(0, 0.45f, 0),
                            srgb(86, 160, 178), {0, 1, 0});
    }
    add_frustum(m, {0.0f, 0.45f, 0.0f}, 0.7f, 0.5f, 1.4f, 8, stone);
    add_frustum(m, {0.0f, 1.85f, 0.0f}, 0.5f, 1.8f, 0.35f, 8, stone_dark);
    for (int i = 0; i < 8; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / 8.0f, a1 = 6.2831853f * static_cast<float>(i + 1) / 8.0f;
        add_triangle_facing(m, {0.0f, 2.25f, 0.0f}, {1.55f * std::sin(a0), 2.25f, 1.55f * std::cos(a0)},
                            {1.55f * std::sin(a1), 2.25f, 1.55f * std::cos(a1)}, srgb(120, 186, 200), {0, 1, 0});
    }
    add_frustum(m, {0.0f, 2.2f, 0.0f}, 0.35f, 0.0f, 1.6f, 6, srgb(190, 226, 236));
    return m;
}

MeshData cone() {
    MeshData m;
    const glm::vec4 orange = srgb(236, 106, 36), white = srgb(240, 240, 236);
    add_oriented_box(m, {0.0f, 0.02f, 0.0f}, {0.2f, 0.02f, 0.2f}, 0.0f, srgb(50, 50, 52));
    add_frustum(m, {0.0f, 0.04f, 0.0f}, 0.15f, 0.11f, 0.2f, 8, orange);
    add_frustum(m, {0.0f, 0.24f, 0.0f}, 0.11f, 0.085f, 0.12f, 8, white);
    add_frustum(m, {0.0f, 0.36f, 0.0f}, 0.085f, 0.02f, 0.36f, 8, orange);
    return m;
}

MeshData sign() {
    MeshData m;
    const glm::vec4 metal = srgb(150, 156, 162);
    add_frustum(m, {0, 0, 0}, 0.12f, 0.12f, 0.05f, 8, srgb(70, 72, 76));
    add_frustum(m, {0.0f, 0.05f, 0.0f}, 0.03f, 0.03f, 1.85f, 6, metal);
    // A blue parking plate with a white P, facing +z.
    add_oriented_box(m, {0.0f, 1.7f, 0.035f}, {0.22f, 0.22f, 0.012f}, 0.0f, srgb(40, 92, 170));
    const glm::vec4 w = srgb(245, 245, 245);
    const glm::vec3 n{0.0f, 0.0f, 1.0f};
    // The bars lie at z 0.048, 1 mm in front of the plate's face at 0.047. They overlap at the
    // bowl's corners, which doesn't show because colour and normal are the same.
    auto bar = [&](float x0, float y0, float x1, float y1) {
        add_quad_facing(m, {x0, y0, 0.048f}, {x1, y0, 0.048f}, {x1, y1, 0.048f}, {x0, y1, 0.048f}, w, n);
    };
    // Seen from the front (+z) the model's +x is on the left: the stem goes at +x.
    bar(0.04f, 1.56f, 0.08f, 1.84f);    // the stem
    bar(-0.06f, 1.80f, 0.04f, 1.84f);   // the bowl: top, side, bottom
    bar(-0.08f, 1.70f, -0.04f, 1.84f);
    bar(-0.06f, 1.70f, 0.04f, 1.74f);
    return m;
}

}  // namespace

// Builds a new mesh on each call. A new PropKind needs a case here and in prop_colliders; without
// one it gets an empty mesh and no colliders.
MeshData build_prop_model(PropKind kind) {
    switch (kind) {
        case PropKind::tree_round: return round_tree();
        case PropKind::tree_cone: return cone_tree();
        case PropKind::tree_palm: return palm_tree();
        case PropKind::street_light: return street_light();
        case PropKind::bench: return bench();
        case PropKind::bin: return bin();
        case PropKind::hydrant: return hydrant();
        case PropKind::bollard: return bollard();
        case PropKind::fountain: return fountain();
        case PropKind::cone: return cone();
        case PropKind::sign: return sign();
    }
    return {};
}

std::vector<PropCollider> prop_colliders(const PropPlacement& p, int index) {
    // The centre is lifted by half the height because the placement's position is on the ground. A
    // bin at scale 2 gets radius 0.6, half height 0.93 and a centre 0.93 above the ground.
    auto cylinder = [&](float radius, float height, float lift = 0.0f) {
        PropCollider c;
        c.kind = p.kind;
        c.shape = PropShape::cylinder;
        c.radius = radius * p.scale;
        c.half_extents = {c.radius, 0.5f * height * p.scale, c.radius};
        c.center = p.position + glm::vec3(0.0f, (lift + 0.5f * height) * p.scale, 0.0f);
        c.heading_deg = p.heading_deg;
        c.prop = index;
        return c;
    };
    // Trees and the street light collide by trunk or pole, leaving out crowns, fronds and the
    // lamp's arm. Other heights follow the model's stacked parts, such as 0.6 + 0.12 + 0.18 = 0.9
    // for the bollard.
    switch (p.kind) {
        case PropKind::tree_round: return {cylinder(0.22f, 3.0f)};
        case PropKind::tree_cone: return {cylinder(0.2f, 2.0f)};
        case PropKind::tree_palm: return {cylinder(0.2f, 6.0f)};
        case PropKind::street_light: return {cylinder(0.12f, 6.2f)};
        case PropKind::bin: return {cylinder(0.3f, 0.93f)};
        case PropKind::hydrant: return {cylinder(0.17f, 0.76f)};
        case PropKind::bollard: return {cylinder(0.1f, 0.9f)};
        // The first cylinder takes in the whole basin up to its rim, water included; the second
        // covers the column up to the upper bowl's edge at 2.2, but not that bowl's 1.8 overhang.
        case PropKind::fountain: return {cylinder(5.0f, 0.6f), cylinder(0.7f, 2.2f)};
        case PropKind::cone: return {cylinder(0.16f, 0.72f)};
        case PropKind::sign: return {cylinder(0.1f, 1.92f)};
        case PropKind::bench: {
            PropCollider c;
            c.kind = p.kind;
            c.shape = PropShape::box;
            c.half_extents = glm::vec3(0.9f, 0.47f, 0.28f) * p.scale;
            // The box sits a little behind the seat's centre to take in the back rest.
            const glm::vec2 back = heading_direction(p.heading_deg) * (-0.02f * p.scale);
            // back.y is a world z offset. At heading 0 and scale 1 the box spans z -0.30 to 0.26,
            // around the back rest at -0.27 and the seat's front at 0.24, and rises to 0.94, the
            // top of the back rest.
            c.center = p.position + glm::vec3(back.x, c.half_extents.y, back.y);
            c.heading_deg = p.heading_deg;
            c.prop = index;
            return {c};
        }
    }
    return {};
}

}  // namespace talmesa
