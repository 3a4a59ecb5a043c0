#pragma once
// Draws a set of mesh renderers (its members: the parts of one jointed
// object) as one instance of a composite mesh, so every object made of the
// same pieces shares one instanced call. The members stay whole renderers:
// each keeps its own transform, material, shadows flag, enabled and shown
// state and its was_visible, and posing, hiding or recolouring a member shows
// on the next frame exactly as if it were drawn on its own. Only where it is
// drawn changes.
//
// A member whose mesh is a piece of none of the composites is drawn on its
// own as before, and so are all members while this renderer is disabled.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/composite_mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

class CompositeRenderer : public Component {
public:
    // The composites the members may be drawn with. A member whose mesh is a
    // piece of several goes with the first of them that draws a shown member
    // of its own (one whose mesh is in no other of them): so a part shared by
    // a near and a far set goes with whichever set is showing.
    void add_composite(std::shared_ptr<CompositeMesh> composite);
    const std::vector<std::shared_ptr<CompositeMesh>>& composites() const { return composites_; }

    // Members showing the same mesh take its pieces in the order they were added.
    void add_member(MeshRenderer& member);
    std::size_t member_count() const { return members_.size(); }

    void on_enable() override;
    void on_disable() override;

    // --- for the renderer ---
    struct Member {
        Handle<MeshRenderer> renderer;
        const Mesh* mapped = nullptr;  // the mesh `pieces` was worked out for
        std::vector<int> pieces;       // per composite: its piece, or -1
        int composite = -1;            // drawn with this one now (-1: on its own or not at all)
        int piece = -1;
    };
    // Works out which composite draws each member, once a frame before drawing.
    void refresh();
    const std::vector<Member>& members() const { return members_; }

private:
    void release_members();

    std::vector<std::shared_ptr<CompositeMesh>> composites_;
    std::vector<Member> members_;
    std::vector<unsigned char> own_;  // per composite, during refresh
};

}  // namespace talmesa
