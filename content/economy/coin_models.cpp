/*
 * Builds the coin, the gear and their glows out of coloured triangles and wraps them in shared
 * meshes and materials. Outlines are lists of points in the xy plane; add_prism() gives them
 * thickness, and the two pieces are combinations of such prisms, while the glows are flat bands.
 * make_coin_models() runs all the mesh makers and returns one set. The colours are in the
 * vertices, so the materials set only how strongly the pieces light themselves.
 */
#include "content/economy/coin_models.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

namespace {

constexpr float two_pi = glm::two_pi<float>();

// Angle 0 is at the top and angles grow towards +x, so a quarter turn gives (radius, 0). The
// ground ring uses the second value as z.
glm::vec2 on_circle(float radius, float angle) { return {radius * std::sin(angle), radius * std::cos(angle)}; }

// A prism along z between the outline's two faces at z = ±half_depth.
// `outline` goes round the centre; faces are fans from the centre.
void add_prism(MeshData& m, const std::vector<glm::vec2>& outline, float half_depth, glm::vec4 face,
               glm::vec4 side) {
    // Each edge of the outline gives a triangle on both faces and one quad on the side, so 14
    // points make 28 triangles and 14 quads. The remainder joins the last point back to the first.
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 b = outline[(i + 1) % n];
        for (float s : {-1.0f, 1.0f}) {
            add_triangle_facing(m, {0.0f, 0.0f, s * half_depth}, {a, s * half_depth}, {b, s * half_depth}, face,
                                {0.0f, 0.0f, s});
        }
        // The middle of the edge, seen from the centre, serves as the outward direction. This
        // holds because the outlines go round the origin.
        const glm::vec2 mid = (a + b) * 0.5f;
        add_quad_facing(m, {a, -half_depth}, {b, -half_depth}, {b, half_depth}, {a, half_depth}, side,
                        {mid.x, mid.y, 0.0f});
    }
}

// The first point is not repeated at the end, as add_prism() closes the outline itself.
std::vector<glm::vec2> circle(float radius, int sides) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < sides; ++i) out.push_back(on_circle(radius, two_pi * static_cast<float>(i) / sides));
    return out;
}

}  // namespace

glm::vec4 money_green() { return srgb(52, 178, 84); }
glm::vec4 gold_part_amber() { return srgb(240, 172, 38); }

MeshData make_money_coin_mesh() {
    MeshData m;
    const glm::vec4 green = money_green();
    const glm::vec4 rim = srgb(30, 122, 58);
    const glm::vec4 mark = srgb(160, 236, 168);
    add_prism(m, circle(0.34f, 14), 0.045f, green, rim);
    // A raised bar and a ring on each face, so it reads as a coin from afar.
    for (float s : {-1.0f, 1.0f}) {
        // z0 is the coin's face and z1 the front of the raised marks. The bar is centred between
        // them at 0.0525 with a half depth of 0.0075, so it fills exactly 0.045 to 0.060.
        const float z0 = s * 0.045f;
        const float z1 = s * 0.060f;
        MeshData bar;
        add_prism(bar, {{-0.035f, -0.17f}, {-0.035f, 0.17f}, {0.035f, 0.17f}, {0.035f, -0.17f}}, 0.0075f, mark,
                  mark);
        glm::mat4 at(1.0f);
        at[3] = glm::vec4(0.0f, 0.0f, (z0 + z1) * 0.5f, 1.0f);
        m.append(bar, at);
        const int sides = 14;
        for (int i = 0; i < sides; ++i) {
            const float a0 = two_pi * static_cast<float>(i) / sides;
            const float a1 = two_pi * static_cast<float>(i + 1) / sides;
            // The ring is a flat band level with the front of the bar, with no side walls of its
            // own.
            add_quad_facing(m, {on_circle(0.25f, a0), z1}, {on_circle(0.28f, a0), z1}, {on_circle(0.28f, a1), z1},
                            {on_circle(0.25f, a1), z1}, mark, {0.0f, 0.0f, s});
        }
    }
    return m;
}

MeshData make_gold_part_mesh() {
    MeshData m;
    const glm::vec4 gold = gold_part_amber();
    const glm::vec4 edge = srgb(176, 112, 22);
    const glm::vec4 hub = srgb(255, 222, 120);
    // A gear: eight teeth round a solid wheel, a bright hub on each face.
    const int teeth = 8;
    std::vector<glm::vec2> outline;
    for (int i = 0; i < teeth; ++i) {
        const float a = two_pi * static_cast<float>(i) / teeth;
        const float step = two_pi / teeth;
        // Four points for each tooth, with a step of 45 degrees: the edge climbs from the root at
        // 0 to the tip at 8.1, follows the tip to 22.5, and is back at the root by 30.6. The gap
        // to the next tooth fills the rest.
        outline.push_back(on_circle(0.25f, a));
        outline.push_back(on_circle(0.36f, a + step * 0.18f));
        outline.push_back(on_circle(0.36f, a + step * 0.5f));
        outline.push_back(on_circle(0.25f, a + step * 0.68f));
    }
    add_prism(m, outline, 0.06f, gold, edge);
    MeshData cap;
    // Deeper than the wheel, so the hub stands out by 0.025 on each face.
    add_prism(cap, circle(0.11f, 8), 0.085f, hub, hub);
    m.append(cap);
    return m;
}

MeshData make_coin_glow_mesh(glm::vec4 color, float radius, float ground_drop) {
    MeshData m;
    // Each of the 16 steps adds an inner triangle and an outer quad for both sides of the halo,
    // and one piece of the ground ring.
    const int sides = 16;
    // The halo: a see-through disc brightest at the middle, seen from both sides.
    const glm::vec4 inner{color.r, color.g, color.b, 0.45f};
    const glm::vec4 outer{color.r, color.g, color.b, 0.12f};
    for (int i = 0; i < sides; ++i) {
        const float a0 = two_pi * static_cast<float>(i) / sides;
        const float a1 = two_pi * static_cast<float>(i + 1) / sides;
        for (float s : {-1.0f, 1.0f}) {
            // The side facing +z lies at -0.01 and the side facing -z at +0.01, so the two never
            // share a plane and flicker.
            const float z = -s * 0.01f;
            add_triangle_facing(m, {0.0f, 0.0f, z}, {on_circle(radius * 0.55f, a0), z},
                                {on_circle(radius * 0.55f, a1), z}, inner, {0.0f, 0.0f, s});
            add_quad_facing(m, {on_circle(radius * 0.55f, a0), z}, {on_circle(radius, a0), z},
                            {on_circle(radius, a1), z}, {on_circle(radius * 0.55f, a1), z}, outer, {0.0f, 0.0f, s});
        }
        // The ring on the ground, a bright band.
        const glm::vec2 p0 = on_circle(radius * 0.8f, a0), p1 = on_circle(radius * 1.1f, a0);
        const glm::vec2 q0 = on_circle(radius * 0.8f, a1), q1 = on_circle(radius * 1.1f, a1);
        // The glow hangs at the same height as the piece, so the ring must drop by that much: with
        // 0.85 it lies at -0.82, which is 0.03 above the ground and clear of its surface.
        const float y = -ground_drop + 0.03f;
        const glm::vec4 band{color.r, color.g, color.b, 0.7f};
        add_quad_facing(m, {p0.x, y, p0.y}, {p1.x, y, p1.y}, {q1.x, y, q1.y}, {q0.x, y, q0.y}, band,
                        {0.0f, 1.0f, 0.0f});
    }
    return m;
}

std::shared_ptr<const CoinModels> make_coin_models() {
    auto models = std::make_shared<CoinModels>();
    models->money = Mesh::make(make_money_coin_mesh());
    models->gold_part = Mesh::make(make_gold_part_mesh());
    // The drop given here must equal the height at which make_coin_template() hangs the glow, or
    // the ring would float or sink.
    models->money_glow = Mesh::make(make_coin_glow_mesh(srgb(120, 255, 140), 0.6f, coin_hover_height));
    models->gold_part_glow = Mesh::make(make_coin_glow_mesh(srgb(255, 206, 90), 0.65f, coin_hover_height));
    models->piece_material = std::make_shared<Material>();
    models->piece_material->emission = 0.35f;
    models->glow_material = std::make_shared<Material>();
    models->glow_material->emission = 1.0f;
    return models;
}

}  // namespace talmesa
