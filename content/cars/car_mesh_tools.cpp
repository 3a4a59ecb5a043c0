/*
 * Adds coloured blocks, extrusions, cylinders, rings and discs to a mesh the caller owns. Each
 * builder passes its corners, with a point on the inner side, to quad_away or triangle_away, which
 * drop faces without area and settle the winding. Nothing clears the mesh, so calls accumulate,
 * and a part built separately can be placed into a larger mesh with append_rotated.
 */
#include "content/cars/car_mesh_tools.hpp"

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/transform.hpp"

namespace talmesa::car_mesh {

namespace {

float to_linear(std::uint8_t c) {
    // The sRGB curve is a straight line near black and a power above it: 10 becomes 0.039 and then
    // about 0.003, while 128 becomes 0.502 and then about 0.216.
    const float s = static_cast<float>(c) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

// The cross product's length is twice the triangle's area, so repeated corners and corners on one
// line both count as degenerate.
bool degenerate(glm::vec3 a, glm::vec3 b, glm::vec3 c) { return glm::length(glm::cross(b - a, c - a)) < 1e-7f; }

}  // namespace

glm::vec4 srgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
    return {to_linear(r), to_linear(g), to_linear(b), alpha};
}

void quad_away(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color, glm::vec3 inside) {
    // A quad with two corners merged is a triangle; keep whichever half has area.
    const bool abc = !degenerate(a, b, c), acd = !degenerate(a, c, d);
    if (!abc && !acd) return;
    if (!abc || !acd) {
        if (abc) triangle_away(mesh, a, b, c, color, inside);
        else triangle_away(mesh, a, c, d, color, inside);
        return;
    }
    const glm::vec3 centre = (a + b + c + d) * 0.25f;
    // Summing both halves' normals weights each by its area, so a slightly bent quad is judged as
    // a whole. Listing a, d, c, b reverses the turn and still starts at a.
    glm::vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    if (glm::dot(n, centre - inside) < 0.0f) {
        mesh.add_quad(a, d, c, b, color);
    } else {
        mesh.add_quad(a, b, c, d, color);
    }
}

void triangle_away(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color, glm::vec3 inside) {
    if (degenerate(a, b, c)) return;
    const glm::vec3 centre = (a + b + c) / 3.0f;
    if (glm::dot(glm::cross(b - a, c - a), centre - inside) < 0.0f) std::swap(b, c);
    mesh.add_triangle(a, b, c, color);
}

void add_block(MeshData& mesh, const std::array<glm::vec3, 8>& p, glm::vec4 color) {
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : p) centre += c;
    centre /= 8.0f;
    quad_away(mesh, p[0], p[1], p[2], p[3], color, centre);  // bottom
    quad_away(mesh, p[4], p[5], p[6], p[7], color, centre);  // top
    // Each side joins a bottom edge to the top edge four indices higher; the last wraps round to
    // corners 3, 0, 4 and 7.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        quad_away(mesh, p[i], p[j], p[j + 4], p[i + 4], color, centre);
    }
}

void add_side_extrusion(MeshData& mesh, std::span<const glm::vec2> profile, float x0, float x1, glm::vec4 color) {
    if (profile.size() < 3) return;
    glm::vec2 c2(0.0f);
    for (glm::vec2 p : profile) c2 += p;
    c2 /= static_cast<float>(profile.size());
    const float xm = (x0 + x1) * 0.5f;
    const glm::vec3 centre{xm, c2.y, c2.x};
    // A profile point holds z first and y second, hence the swapped order.
    auto at = [](float x, glm::vec2 zy) { return glm::vec3{x, zy.y, zy.x}; };
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const glm::vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
        quad_away(mesh, at(x0, a), at(x1, a), at(x1, b), at(x0, b), color, centre);
    }
    // Each end is a fan from the first point, n - 2 triangles for n points, which fits the outline
    // only while it is convex.
    for (std::size_t i = 1; i + 1 < profile.size(); ++i) {
        triangle_away(mesh, at(x0, profile[0]), at(x0, profile[i]), at(x0, profile[i + 1]), color, centre);
        triangle_away(mesh, at(x1, profile[0]), at(x1, profile[i]), at(x1, profile[i + 1]), color, centre);
    }
}

void add_x_cylinder(MeshData& mesh, glm::vec3 center, float radius, float x0, float x1, int sides, glm::vec4 color,
                    bool caps) {
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    auto rim = [&](float x, int i) {
        // The half step centres a facet on the top instead of a corner: with 8 sides, corners lie
        // 22.5 degrees either side of it. The caps pass the same 0.5 phase so that they meet the
        // rim.
        const float a = step * (static_cast<float>(i) + 0.5f);
        return glm::vec3{x, center.y + radius * std::cos(a), center.z + radius * std::sin(a)};
    };
    const glm::vec3 mid{(x0 + x1) * 0.5f, center.y, center.z};
    for (int i = 0; i < sides; ++i) {
        quad_away(mesh, rim(x0, i), rim(x0, i + 1), rim(x1, i + 1), rim(x1, i), color,
                  {mid.x, mid.y, mid.z});
    }
    if (!caps) return;
    add_x_disc(mesh, {x0, center.y, center.z}, radius, sides, color, x0 < x1 ? -1.0f : 1.0f, 0.5f);
    add_x_disc(mesh, {x1, center.y, center.z}, radius, sides, color, x0 < x1 ? 1.0f : -1.0f, 0.5f);
}

void add_x_ring(MeshData& mesh, glm::vec3 center, float inner, float outer, int sides, glm::vec4 color,
                float facing_x, float phase) {
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    auto at = [&](float r, int i) {
        const float a = step * (static_cast<float>(i) + phase);
        return glm::vec3{center.x, center.y + r * std::cos(a), center.z + r * std::sin(a)};
    };
    // A flat ring has no inside, so a point one unit behind its plane serves as one, and the faces
    // turn towards facing_x.
    const glm::vec3 behind = center - glm::vec3(facing_x, 0.0f, 0.0f);
    for (int i = 0; i < sides; ++i)
        quad_away(mesh, at(inner, i), at(outer, i), at(outer, i + 1), at(inner, i + 1), color, behind);
}

void add_x_disc(MeshData& mesh, glm::vec3 center, float radius, int sides, glm::vec4 color, float facing_x,
                float phase) {
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    auto at = [&](int i) {
        const float a = step * (static_cast<float>(i) + phase);
        return glm::vec3{center.x, center.y + radius * std::cos(a), center.z + radius * std::sin(a)};
    };
    const glm::vec3 behind = center - glm::vec3(facing_x, 0.0f, 0.0f);
    for (int i = 0; i < sides; ++i) triangle_away(mesh, center, at(i), at(i + 1), color, behind);
}

void append_rotated(MeshData& mesh, const MeshData& part, glm::vec3 euler_degrees, glm::vec3 offset) {
    // The rightmost matrix acts first, so the part turns about its own origin and the offset is
    // not rotated.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(quat_from_euler_degrees(euler_degrees));
    mesh.append(part, m);
}

void translate(MeshData& mesh, glm::vec3 offset) {
    for (Vertex& v : mesh.vertices) v.position += offset;
}

}  // namespace talmesa::car_mesh
