#pragma once
// A mesh the renderer can draw: MeshData on the CPU, uploaded to the GPU the
// first time it is drawn and again after each change. Share one Mesh between
// every renderer that shows the same model; they are then drawn together.
#include <cstdint>
#include <memory>

#include "engine/render/mesh_data.hpp"

namespace talmesa {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(MeshData data);

    static std::shared_ptr<Mesh> make(MeshData data) { return std::make_shared<Mesh>(std::move(data)); }

    const MeshData& data() const { return data_; }
    // Replaces the geometry; the renderer uploads it again before the next draw.
    void set_data(MeshData data);

    // Goes up with every change of the geometry.
    std::uint64_t version() const { return version_; }
    bool empty() const { return data_.empty(); }
    std::size_t triangle_count() const { return data_.triangle_count(); }
    glm::vec3 bounds_min() const { return bounds_min_; }
    glm::vec3 bounds_max() const { return bounds_max_; }
    // Some vertex colour has alpha below 1 (water): drawn blended, after opaque things.
    bool has_translucent_vertices() const { return translucent_; }

private:
    MeshData data_;
    std::uint64_t version_ = 1;
    glm::vec3 bounds_min_{0.0f};
    glm::vec3 bounds_max_{0.0f};
    bool translucent_ = false;
};

}  // namespace talmesa
