#include "engine/render/mesh.hpp"

#include <algorithm>

namespace talmesa {

Mesh::Mesh(MeshData data) { set_data(std::move(data)); version_ = 1; }

void Mesh::set_data(MeshData data) {
    data_ = std::move(data);
    bounds_min_ = data_.bounds_min();
    bounds_max_ = data_.bounds_max();
    translucent_ = std::any_of(data_.vertices.begin(), data_.vertices.end(),
                               [](const Vertex& v) { return v.color.a < 0.999f; });
    ++version_;
}

}  // namespace talmesa
