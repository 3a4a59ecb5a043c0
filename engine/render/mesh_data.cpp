/*
 * Builds flat-shaded triangle geometry into two lists: the vertices, and the indices that pick
 * them three at a time. Each adder notes the vertex count before it pushes and writes its indices
 * relative to that base, so pieces can be added in any order without disturbing earlier ones.
 * Boxes are made from quads, and bounds are worked out afresh from the vertices on each call.
 */
#include "engine/render/mesh_data.hpp"

#include <limits>

namespace talmesa {

void MeshData::append(const MeshData& other, const glm::mat4& transform) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals at right angles to their faces under uneven scaling,
    // such as (2, 1, 1), where the plain matrix would tilt them. It needs a transform whose 3x3
    // part can be inverted.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (const Vertex& v : other.vertices) {
        Vertex out = v;
        out.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        out.normal = glm::normalize(normal_matrix * v.normal);
        vertices.push_back(out);
    }
    indices.reserve(indices.size() + other.indices.size());
    // With 24 vertices here before the call, index 5 of the other mesh becomes 29.
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

void MeshData::add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({a, n, color});
    vertices.push_back({b, n, color});
    vertices.push_back({c, n, color});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void MeshData::add_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color) {
    // The first three corners give the normal for all four, so the quad has to be flat to shade
    // evenly.
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({a, n, color});
    vertices.push_back({b, n, color});
    vertices.push_back({c, n, color});
    vertices.push_back({d, n, color});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshData::add_box(glm::vec3 lo, glm::vec3 hi, glm::vec4 color) {
    // The digits stand for x, y and z: 0 takes the low side and 1 the high one, so p101 is (hi.x,
    // lo.y, hi.z).
    const glm::vec3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p110{hi.x, hi.y, lo.z};
    const glm::vec3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z}, p111{hi.x, hi.y, hi.z};
    add_quad(p001, p101, p111, p011, color);  // +z
    add_quad(p100, p000, p010, p110, color);  // -z
    add_quad(p101, p100, p110, p111, color);  // +x
    add_quad(p000, p001, p011, p010, color);  // -x
    add_quad(p011, p111, p110, p010, color);  // +y
    add_quad(p000, p100, p101, p001, color);  // -y
}

glm::vec3 MeshData::bounds_min() const {
    glm::vec3 m(std::numeric_limits<float>::max());
    for (const Vertex& v : vertices) m = glm::min(m, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : m;
}

glm::vec3 MeshData::bounds_max() const {
    // lowest() and not min(): min() is the smallest positive float, which would win over a mesh
    // lying wholly at negative coordinates.
    glm::vec3 m(std::numeric_limits<float>::lowest());
    for (const Vertex& v : vertices) m = glm::max(m, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : m;
}

}  // namespace talmesa
