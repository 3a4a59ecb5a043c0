/*
 * Sorts the placements of one mesh into square cells on the ground and keeps a world bounding
 * sphere and finished instance data per cell. The mesh and instance setters change the inputs and
 * raise dirty_; groups() rebuilds when that flag is up or when the transform, mesh or material
 * differs from the last build, so many edits in a row cost one rebuild. was_visible also goes
 * through groups().
 */
#include "engine/render/instanced_mesh_renderer.hpp"

#include <cmath>
#include <map>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

void InstancedMeshRenderer::set_mesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    dirty_ = true;
}

void InstancedMeshRenderer::set_shared_material(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    owns_material_ = false;
    dirty_ = true;
}

Material& InstancedMeshRenderer::material() {
    if (!owns_material_) {
        // With no material yet, the copy starts from the defaults. dirty_ stays untouched because
        // the caller edits the result later; groups() finds such edits by comparing values.
        material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
        owns_material_ = true;
    }
    return *material_;
}

void InstancedMeshRenderer::add_instance(const glm::mat4& local, glm::vec4 tint) {
    locals_.push_back(local);
    tints_.push_back(tint);
    hidden_.push_back(0);
    dirty_ = true;
}

void InstancedMeshRenderer::set_instances(std::vector<glm::mat4> locals) {
    locals_ = std::move(locals);
    // locals_, tints_ and hidden_ share one index and must keep equal lengths. Earlier tints and
    // hidden marks are dropped here.
    tints_.assign(locals_.size(), glm::vec4(1.0f));
    hidden_.assign(locals_.size(), 0);
    dirty_ = true;
}

void InstancedMeshRenderer::clear_instances() {
    locals_.clear();
    tints_.clear();
    hidden_.clear();
    dirty_ = true;
}

void InstancedMeshRenderer::set_instance_shown(std::size_t index, bool shown) {
    if (index >= hidden_.size() || hidden_[index] == (shown ? 0 : 1)) return;
    hidden_[index] = shown ? 0 : 1;
    dirty_ = true;
}

void InstancedMeshRenderer::set_group_size(float metres) {
    // Zero, negative and NaN sizes fall back to 40, as rebuild divides by this.
    group_size_ = metres > 0.0f ? metres : 40.0f;
    dirty_ = true;
}

void InstancedMeshRenderer::on_enable() { scene().system<RenderWorld>().add(*this); }

void InstancedMeshRenderer::on_disable() { scene().system<RenderWorld>().remove(*this); }

bool InstancedMeshRenderer::was_visible() {
    if (!active_and_enabled()) return false;
    if (forced_visible_ >= 0) return forced_visible_ == 1;
    if (!mesh_ || mesh_->empty()) return false;
    const RenderWorld& world = scene().system<RenderWorld>();
    const glm::ivec2 screen = engine().input().screen_size();
    for (const Group& g : groups())
        if (!g.instances.empty() && world.seen(g.bounds, game_object().layer(), screen)) return true;
    return false;
}

const std::vector<InstancedMeshRenderer::Group>& InstancedMeshRenderer::groups() {
    const Material current = material_ ? *material_ : Material{};
    const bool material_changed = current.color != built_material_.color || current.emission != built_material_.emission;
    const Mesh* m = mesh_.get();
    if (dirty_ || material_changed || transform().version() != built_transform_version_ || m != built_mesh_ ||
        (m && m->version() != built_mesh_version_))
        rebuild();
    return groups_;
}

void InstancedMeshRenderer::rebuild() {
    const Material mat = material_ ? *material_ : Material{};
    const glm::mat4& object = transform().world_matrix();
    const Mesh* m = mesh_.get();
    groups_.clear();
    if (m) {
        // Cells by local x/z; std::map keeps group order stable between rebuilds.
        std::map<std::pair<long, long>, std::size_t> cells;
        for (std::size_t i = 0; i < locals_.size(); ++i) {
            if (hidden_[i]) continue;
            const glm::mat4 world = object * locals_[i];
            const glm::vec3 p(locals_[i][3]);
            // floor keeps the cells on both sides of zero apart: with size 40, x = 5 gives cell 0
            // and x = -5 gives cell -1, where truncation would put both in 0.
            const std::pair<long, long> cell{std::lround(std::floor(p.x / group_size_)),
                                             std::lround(std::floor(p.z / group_size_))};
            // The map holds indices, not pointers, since groups_ may move its elements as it
            // grows.
            auto [it, added] = cells.try_emplace(cell, groups_.size());
            if (added) groups_.emplace_back();
            Group& g = groups_[it->second];
            const Sphere s = world_sphere(m->bounds_min(), m->bounds_max(), world);
            // The first sphere replaces the default one; merging with that would stretch the
            // bounds to the world origin.
            g.bounds = g.instances.empty() ? s : merge(g.bounds, s);
            g.instances.push_back(InstanceData::from(world, mat.color * tints_[i], mat.emission));
        }
    }
    dirty_ = false;
    built_transform_version_ = transform().version();
    built_mesh_ = m;
    built_mesh_version_ = m ? m->version() : 0;
    built_material_ = mat;
}

}  // namespace talmesa
