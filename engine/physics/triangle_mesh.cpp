#include "engine/physics/triangle_mesh.hpp"

#include <btBulletCollisionCommon.h>

namespace talmesa {

TriangleMesh::TriangleMesh() = default;

// The shape points into the arrays, the arrays into the vectors: free in that order.
TriangleMesh::~TriangleMesh() {
    shape.reset();
    arrays.reset();
}

std::shared_ptr<TriangleMesh> build_triangle_mesh(const MeshData& mesh) {
    auto out = std::make_shared<TriangleMesh>();
    out->positions.reserve(mesh.vertices.size() * 3);
    for (const Vertex& v : mesh.vertices) out->positions.insert(out->positions.end(), {v.position.x, v.position.y, v.position.z});
    // Triangles naming a vertex that is not there are dropped, not trusted.
    const std::size_t vertex_count = mesh.vertices.size();
    out->indices.reserve(mesh.indices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= vertex_count || b >= vertex_count || c >= vertex_count) continue;
        out->indices.insert(out->indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (out->indices.empty()) return out;
    out->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(out->triangle_count()), out->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertex_count), out->positions.data(), static_cast<int>(3 * sizeof(float)));
    out->shape = std::make_unique<btBvhTriangleMeshShape>(out->arrays.get(), true);
    return out;
}

}  // namespace talmesa
