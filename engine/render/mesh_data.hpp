#pragma once
// Geometry on the CPU side: what procedural models build and what the renderer
// uploads. Flat-shaded low-poly models repeat vertices per face so every face
// carries its own normal and colour.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 color{1.0f};  // linear RGBA vertex colour
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    // Which piece of a composite mesh each vertex belongs to (composite_mesh.hpp);
    // empty in every other mesh.
    std::vector<std::uint16_t> pieces;

    bool empty() const { return indices.empty(); }
    std::size_t triangle_count() const { return indices.size() / 3; }

    // Appends `other` moved by `transform` (normals follow the rotation part).
    void append(const MeshData& other, const glm::mat4& transform = glm::mat4(1.0f));
    // One flat-shaded triangle / quad (corners counter-clockwise seen from the front).
    void add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color);
    void add_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color);
    // An axis-aligned box from `min` to `max`, all six faces in one colour.
    void add_box(glm::vec3 min, glm::vec3 max, glm::vec4 color);

    glm::vec3 bounds_min() const;
    glm::vec3 bounds_max() const;
};

}  // namespace talmesa
