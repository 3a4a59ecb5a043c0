#pragma once
// A mesh the renderer can draw: MeshData on the CPU, uploaded to the GPU the
// first time it is drawn and again after each change. Share one Mesh between
// every renderer that shows the same model; they are then drawn together.
//
// A deferred mesh is made by its source the first time anything asks about
// it, so a run that never draws (headless, tests) never builds it; once the
// renderer has uploaded it, its CPU copy is dropped, and made again only if
// it is asked for again (another renderer).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/render/mesh_data.hpp"

namespace talmesa {

class Mesh {
public:
    using Source = std::function<MeshData()>;

    Mesh() = default;
    explicit Mesh(MeshData data);

    static std::shared_ptr<Mesh> make(MeshData data) { return std::make_shared<Mesh>(std::move(data)); }
    static std::shared_ptr<Mesh> deferred(Source source);

    // The geometry; a deferred mesh makes it here when it has none.
    const MeshData& data() const;
    // Replaces the geometry; the renderer uploads it again before the next draw.
    // A deferred mesh given data this way keeps it.
    void set_data(MeshData data);

    // Goes up with every change of the geometry (not when a deferred mesh
    // makes the same geometry again).
    std::uint64_t version() const { return version_; }
    bool empty() const { return info().triangles == 0; }
    std::size_t triangle_count() const { return info().triangles; }
    glm::vec3 bounds_min() const { return info().bounds_min; }
    glm::vec3 bounds_max() const { return info().bounds_max; }
    // Some vertex colour has alpha below 1 (water): drawn blended, after opaque things.
    bool has_translucent_vertices() const { return info().translucent; }

    bool is_deferred() const { return static_cast<bool>(source_); }
    // Whether the CPU copy is in memory now.
    bool data_resident() const { return resident_; }
    // For the renderer, once the geometry is on the GPU: a deferred mesh
    // drops its CPU copy; any other keeps it (callers may read it).
    void release_cpu_copy();

private:
    struct Info {
        glm::vec3 bounds_min{0.0f};
        glm::vec3 bounds_max{0.0f};
        std::size_t triangles = 0;
        bool translucent = false;
    };
    const Info& info() const;
    void learn(const MeshData& data) const;

    // A deferred mesh fills these in when first asked: logically constant.
    mutable MeshData data_;
    mutable Info info_;
    mutable bool known_ = true;
    mutable bool resident_ = true;
    Source source_;
    std::uint64_t version_ = 1;
};

}  // namespace talmesa
