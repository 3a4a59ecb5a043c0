#pragma once
// A static triangle mesh built once from a MeshData and shared by every
// collider (and every copy of a template) that uses the same data.
#include <memory>
#include <vector>

#include "engine/render/mesh_data.hpp"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace talmesa {

struct TriangleMesh {
    TriangleMesh();
    ~TriangleMesh();
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

    std::vector<float> positions;  // x, y, z per vertex
    std::vector<int> indices;      // three per triangle
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;  // null for a mesh without triangles

    std::size_t triangle_count() const { return indices.size() / 3; }
};

// Copies the geometry (Bullet points into it) and builds the bounding volume tree.
std::shared_ptr<TriangleMesh> build_triangle_mesh(const MeshData& mesh);

}  // namespace talmesa
