/*
 * Appends flat-coloured shapes to a MeshData and derives smaller meshes from it. The larger
 * builders work out corner positions and a rough outward direction, then pass both to
 * add_triangle_facing or add_quad_facing, which settle the winding. Nothing is cleared first, so
 * several calls on one mesh build up a model. upward_faces goes the other way and copies a subset
 * of an existing mesh, while place_transform gives the matrix that sets a finished model in the
 * world.
 */
#include "content/city/city_mesh_tools.hpp"

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace talmesa {

glm::vec4 srgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, alpha};
}

// Only the sign of the dot product counts, so facing need not be unit length or exact. For a =
// (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0); asked to face up, b and c are
// swapped and it becomes (0,1,0). A hint at right angles to the normal leaves the order as given.
void add_triangle_facing(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color, glm::vec3 facing) {
    if (glm::dot(glm::cross(b - a, c - a), facing) < 0.0f) std::swap(b, c);
    mesh.add_triangle(a, b, c, color);
}

// The corners must go round the edge in order, either way, and lie in one plane, as only the first
// three decide the side.
void add_quad_facing(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color,
                     glm::vec3 facing) {
    if (glm::dot(glm::cross(b - a, c - a), facing) < 0.0f) {
        // Keeps a first and walks the outline backwards. Swapping just two neighbouring corners
        // would make the quad cross itself.
        mesh.add_quad(a, d, c, b, color);
    } else {
        mesh.add_quad(a, b, c, d, color);
    }
}

void add_ground_rect(MeshData& mesh, const Rect2& r, float y, glm::vec4 color) {
    // (x0,z0) -> (x0,z1) -> (x1,z1) -> (x1,z0) faces +y.
    mesh.add_quad({r.min.x, y, r.min.y}, {r.min.x, y, r.max.y}, {r.max.x, y, r.max.y}, {r.max.x, y, r.min.y}, color);
}

// dir must be unit length, or both length and width are scaled by it. The strip reaches half its
// length each way from center.
void add_ground_strip(MeshData& mesh, glm::vec2 center, glm::vec2 dir, float length, float width, float y,
                      glm::vec4 color) {
    const glm::vec2 f = dir * (length * 0.5f);
    const glm::vec2 s = right_of(dir) * (width * 0.5f);
    const glm::vec2 a = center - f - s, b = center + f - s, c = center + f + s, d = center - f + s;
    add_quad_facing(mesh, {a.x, y, a.y}, {b.x, y, b.y}, {c.x, y, c.y}, {d.x, y, d.y}, color, {0.0f, 1.0f, 0.0f});
}

void add_wall(MeshData& mesh, glm::vec2 a, glm::vec2 b, float y0, float y1, glm::vec4 color, glm::vec2 outward) {
    // An empty or inverted height range adds nothing, so callers can pass a clipped range as it
    // comes.
    if (y1 <= y0) return;
    add_quad_facing(mesh, {a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, color,
                    {outward.x, 0.0f, outward.y});
}

void add_oriented_box(MeshData& mesh, glm::vec3 center, glm::vec3 half, float heading_deg, glm::vec4 color) {
    const glm::vec2 f2 = heading_direction(heading_deg);
    const glm::vec3 f{f2.x, 0.0f, f2.y};
    // The heading turned a quarter about the vertical: a forward of +z gives +x. So half.x runs
    // sideways, half.y up and half.z along the heading.
    const glm::vec3 r{f2.y, 0.0f, -f2.x};
    const glm::vec3 u{0.0f, 1.0f, 0.0f};
    const glm::vec3 hr = r * half.x, hu = u * half.y, hf = f * half.z;
    auto corner = [&](float sr, float su, float sf) { return center + hr * sr + hu * su + hf * sf; };
    const std::array<glm::vec3, 3> axes = {r, u, f};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 q[4];
            // Signs for the four corners in order round a face. The axis being handled is held at
            // side while a and b run over the other two, which gives six faces in all.
            const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                const float a = s[k][0], b = s[k][1];
                q[k] = axis == 0 ? corner(side, a, b) : axis == 1 ? corner(a, side, b) : corner(a, b, side);
            }
            add_quad_facing(mesh, q[0], q[1], q[2], q[3], color, axes[static_cast<std::size_t>(axis)] * side);
        }
    }
}

// Needs at least three sides: with two, d0 and d1 are opposite and mid has no direction.
void add_frustum(MeshData& mesh, glm::vec3 base, float radius, float top_radius, float height, int sides,
                 glm::vec4 color, bool bottom_cap) {
    const glm::vec3 top = base + glm::vec3(0.0f, height, 0.0f);
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
        const glm::vec3 d0{std::sin(a0), 0.0f, std::cos(a0)}, d1{std::sin(a1), 0.0f, std::cos(a1)};
        const glm::vec3 mid = glm::normalize(d0 + d1);
        // A top radius of zero would collapse the top edge of each side quad to a point, so a cone
        // gets single triangles and no top cap.
        if (top_radius > 0.0f) {
            add_quad_facing(mesh, base + d0 * radius, base + d1 * radius, top + d1 * top_radius, top + d0 * top_radius,
                            color, mid);
            add_triangle_facing(mesh, top, top + d0 * top_radius, top + d1 * top_radius, color, {0.0f, 1.0f, 0.0f});
        } else {
            add_triangle_facing(mesh, base + d0 * radius, base + d1 * radius, top, color,
                                mid * height + glm::vec3(0.0f, radius, 0.0f));
        }
        if (bottom_cap) {
            add_triangle_facing(mesh, base, base + d0 * radius, base + d1 * radius, color, {0.0f, -1.0f, 0.0f});
        }
    }
}

void add_blob(MeshData& mesh, glm::vec3 center, glm::vec3 radii, glm::vec4 color_a, glm::vec4 color_b) {
    const glm::vec3 px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
    const std::array<std::array<glm::vec3, 3>, 8> faces = {{{py, pz, px}, {py, px, nz}, {py, nz, nx}, {py, nx, pz},
                                                             {ny, px, pz}, {ny, nz, px}, {ny, nx, nz}, {ny, pz, nx}}};
    int n = 0;
    auto put = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        // Normalising first puts the split edge midpoints on the unit sphere, and radii then
        // stretches it to an ellipsoid. Without that step the shape would remain a plain
        // octahedron.
        const glm::vec3 wa = center + glm::normalize(a) * radii, wb = center + glm::normalize(b) * radii,
                        wc = center + glm::normalize(c) * radii;
        // n runs on across all 32 triangles, so color_b falls on every third one, 11 in total. The
        // way from the centre to the triangle's middle serves as the outward hint.
        add_triangle_facing(mesh, wa, wb, wc, (n++ % 3 == 0) ? color_b : color_a, (wa + wb + wc) / 3.0f - center);
    };
    for (const auto& f : faces) {
        const glm::vec3 ab = (f[0] + f[1]) * 0.5f, bc = (f[1] + f[2]) * 0.5f, ca = (f[2] + f[0]) * 0.5f;
        put(f[0], ab, ca);
        put(ab, f[1], bc);
        put(ca, bc, f[2]);
        put(ab, bc, ca);
    }
}

MeshData upward_faces(const MeshData& mesh, float min_up) {
    MeshData out;
    // Maps old vertex indices to new ones, with ~0u for not copied yet. Vertices shared by kept
    // faces stay shared, and those used by no kept face are left out.
    std::vector<std::uint32_t> remap(mesh.vertices.size(), ~0u);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t* tri = &mesh.indices[i];
        if (tri[0] >= mesh.vertices.size() || tri[1] >= mesh.vertices.size() || tri[2] >= mesh.vertices.size()) continue;
        const Vertex& a = mesh.vertices[tri[0]];
        const glm::vec3 n = glm::cross(mesh.vertices[tri[1]].position - a.position, mesh.vertices[tri[2]].position - a.position);
        const float len = glm::length(n);
        // n.y / len is the cosine of the tilt from horizontal, so a min_up of 0.25 keeps faces up
        // to about 75 degrees steep. The length test comes first so that a zero-area triangle is
        // skipped before the division.
        if (len <= 0.0f || n.y / len < min_up) continue;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& to = remap[tri[k]];
            if (to == ~0u) {
                to = static_cast<std::uint32_t>(out.vertices.size());
                out.vertices.push_back(mesh.vertices[tri[k]]);
            }
            out.indices.push_back(to);
        }
    }
    return out;
}

// The calls read in reverse for a point: scale, turn, then move. With scale 2, heading 90 and
// position (10,0,0), the point (0,0,1) becomes (0,0,2), then (2,0,0), then (12,0,0).
glm::mat4 place_transform(glm::vec3 position, float heading_deg, float scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(heading_deg), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, glm::vec3(scale));
}

}  // namespace talmesa
