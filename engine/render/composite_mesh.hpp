#pragma once
// Several meshes put into one, each vertex knowing which of them (its piece)
// it came from. A CompositeRenderer shows any of the pieces, each at its own
// place and in its own colour, as one instance of the whole: so every object
// made of the same pieces (the body parts of people, whatever they wear) is
// drawn in one instanced call, however many pieces each shows.
//
// Each instance runs the vertex stage over every piece, shown or not (a
// hidden piece folds to a point and draws nothing), so a composite is for
// pieces that are mostly shown together: keep a far, low-poly set in a
// composite of its own.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh.hpp"

namespace talmesa {

class CompositeMesh {
public:
    // The pieces in order. A mesh may be given more than once, for objects
    // that show it more than once (a left and a right hand).
    explicit CompositeMesh(std::vector<std::shared_ptr<Mesh>> pieces);

    std::size_t piece_count() const { return pieces_.size(); }
    const std::shared_ptr<Mesh>& piece(std::size_t i) const { return pieces_[i]; }
    // The piece that is the `nth` (from 0) giving of this mesh, or -1 when
    // it is not given that often.
    int piece_of(const Mesh* mesh, std::size_t nth = 0) const;

    // Every piece's geometry, with MeshData::pieces telling them apart. Made
    // the first time the renderer draws it (never in a run without a window).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

private:
    std::vector<std::shared_ptr<Mesh>> pieces_;
    std::unordered_map<const Mesh*, std::vector<int>> index_;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace talmesa
