/*
 * Holds mesh data given outright or produced by a source on first need, and keeps its bounds,
 * triangle count and translucency even after the data is released.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>

namespace talmesa {

Mesh::Mesh(MeshData data) {
    set_data(std::move(data));
    version_ = 1;
}

std::shared_ptr<Mesh> Mesh::deferred(Source source) {
    auto mesh = std::make_shared<Mesh>();
    mesh->source_ = std::move(source);
    mesh->known_ = false;
    mesh->resident_ = false;
    return mesh;
}

void Mesh::learn(const MeshData& data) const {
    info_.bounds_min = data.bounds_min();
    info_.bounds_max = data.bounds_max();
    info_.triangles = data.triangle_count();
    info_.translucent =
        std::any_of(data.vertices.begin(), data.vertices.end(), [](const Vertex& v) { return v.color.a < 0.999f; });
    known_ = true;
}

const Mesh::Info& Mesh::info() const {
    // Called for its side effect: loading the data runs learn(), which fills info_.
    if (!known_) data();
    return info_;
}

const MeshData& Mesh::data() const {
    if (!resident_ && source_) {
        data_ = source_();
        resident_ = true;
        if (!known_) learn(data_);
    }
    return data_;
}

void Mesh::set_data(MeshData data) {
    data_ = std::move(data);
    // Without a source the data could not be produced again, so release_cpu_copy() does nothing
    // from here on.
    source_ = nullptr;
    resident_ = true;
    learn(data_);
    ++version_;
}

void Mesh::release_cpu_copy() {
    if (!source_ || !resident_) return;
    data_ = MeshData{};
    resident_ = false;
}

}  // namespace talmesa
