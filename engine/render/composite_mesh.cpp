/*
 * Joins several meshes into one whose vertices each carry the number of the piece they came from.
 * The constructor numbers the pieces and gives Mesh::deferred a function that concatenates their
 * data. piece_of finds a piece's number from its source mesh, so both sides must count alike.
 */
#include "engine/render/composite_mesh.hpp"

#include <limits>

namespace talmesa {

CompositeMesh::CompositeMesh(std::vector<std::shared_ptr<Mesh>> pieces) {
    for (std::shared_ptr<Mesh>& m : pieces) {
        // Null entries take no number: in {a, null, b}, b is piece 1.
        if (!m) continue;
        if (pieces_.size() >= std::numeric_limits<std::uint16_t>::max()) break;
        index_[m.get()].push_back(static_cast<int>(pieces_.size()));
        pieces_.push_back(std::move(m));
    }
    // The pieces are held by value in the source: the composite outlives no piece.
    mesh_ = Mesh::deferred([list = pieces_] {
        MeshData all;
        std::size_t vertices = 0, indices = 0;
        for (const std::shared_ptr<Mesh>& p : list) {
            vertices += p->data().vertices.size();
            indices += p->data().indices.size();
        }
        all.vertices.reserve(vertices);
        all.indices.reserve(indices);
        all.pieces.reserve(vertices);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const MeshData& d = list[i]->data();
            // A piece with indices past its vertices is left out, as the renderer leaves out such a mesh.
            bool sound = true;
            for (std::uint32_t k : d.indices) sound = sound && k < d.vertices.size();
            // A skipped piece still uses up its number i, keeping later vertex tags in step with
            // index_.
            if (!sound) continue;
            const auto base = static_cast<std::uint32_t>(all.vertices.size());
            all.vertices.insert(all.vertices.end(), d.vertices.begin(), d.vertices.end());
            all.pieces.insert(all.pieces.end(), d.vertices.size(), static_cast<std::uint16_t>(i));
            // Drops a trailing partial triangle: 7 indices become 6.
            const std::size_t whole = d.indices.size() / 3 * 3;
            for (std::size_t k = 0; k < whole; ++k) all.indices.push_back(base + d.indices[k]);
        }
        return all;
    });
}

// For a mesh listed as pieces 0 and 3, nth 1 gives 3 and nth 2 gives -1.
int CompositeMesh::piece_of(const Mesh* mesh, std::size_t nth) const {
    auto it = index_.find(mesh);
    if (it == index_.end() || nth >= it->second.size()) return -1;
    return it->second[nth];
}

}  // namespace talmesa
