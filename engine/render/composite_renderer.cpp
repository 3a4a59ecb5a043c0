/*
 * Assigns members to composite meshes. add_composite and add_member collect the inputs; refresh
 * maps meshes to pieces when something changed, marks the composites that show a member found in
 * no other, then picks a composite and piece per member. The result lives in Member and in the
 * renderer's drawn_by_composite flag, which on_disable clears so the members are drawn on their
 * own again.
 */
#include "engine/render/composite_renderer.hpp"

#include "engine/core/scene.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

void CompositeRenderer::add_composite(std::shared_ptr<CompositeMesh> composite) {
    if (!composite) return;
    composites_.push_back(std::move(composite));
    for (Member& m : members_) m.mapped = nullptr;  // worked out again with the new one
}

void CompositeRenderer::add_member(MeshRenderer& member) {
    for (const Member& m : members_)
        if (m.renderer.get() == &member) return;
    Member m;
    m.renderer = member;
    members_.push_back(std::move(m));
}

void CompositeRenderer::on_enable() { scene().system<RenderWorld>().add(*this); }

void CompositeRenderer::on_disable() {
    scene().system<RenderWorld>().remove(*this);
    release_members();
}

void CompositeRenderer::release_members() {
    for (Member& m : members_) {
        if (MeshRenderer* r = m.renderer.get()) r->drawn_by_composite = false;
        m.composite = -1;
        m.piece = -1;
    }
}

void CompositeRenderer::refresh() {
    const std::size_t n = composites_.size();
    own_.assign(n, 0);
    bool changed = false;
    for (Member& m : members_) {
        MeshRenderer* r = m.renderer.get();
        // A member without a mesh already has a null mapped, so only the size test notices a new
        // composite for it.
        changed = changed || (r ? r->mesh().get() : nullptr) != m.mapped || m.pieces.size() != n;
    }
    if (changed) {
        // The nth member showing a mesh takes its nth piece.
        for (std::size_t i = 0; i < members_.size(); ++i) {
            Member& m = members_[i];
            MeshRenderer* r = m.renderer.get();
            m.mapped = r ? r->mesh().get() : nullptr;
            std::size_t nth = 0;
            // Earlier members have their new mapped by now: meshes A, B, A give nth 0, 0, 1.
            for (std::size_t j = 0; j < i; ++j) nth += m.mapped && members_[j].mapped == m.mapped;
            m.pieces.resize(n);
            for (std::size_t k = 0; k < n; ++k) m.pieces[k] = m.mapped ? composites_[k]->piece_of(m.mapped, nth) : -1;
        }
    }
    for (Member& m : members_) {
        MeshRenderer* r = m.renderer.get();
        const Mesh* mesh = r ? r->mesh().get() : nullptr;
        if (!r || !mesh || !r->active_and_enabled()) continue;
        int in = -1, count = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (m.pieces[k] >= 0) in = static_cast<int>(k), ++count;
        if (count == 1) own_[static_cast<std::size_t>(in)] = 1;
    }
    for (Member& m : members_) {
        m.composite = -1;
        m.piece = -1;
        for (std::size_t k = 0; k < n; ++k) {
            if (m.pieces[k] < 0) continue;
            // The first candidate stands unless a later one is marked and it is not: pieces {2, 5}
            // with own_ {0, 1} start at composite 0, piece 2, and end at composite 1, piece 5.
            if (m.composite < 0 || (own_[k] && !own_[static_cast<std::size_t>(m.composite)])) {
                m.composite = static_cast<int>(k);
                m.piece = m.pieces[k];
            }
            if (own_[k]) break;
        }
        if (MeshRenderer* r = m.renderer.get()) r->drawn_by_composite = m.composite >= 0;
    }
}

}  // namespace talmesa
