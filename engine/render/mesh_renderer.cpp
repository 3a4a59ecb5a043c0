#include "engine/render/mesh_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

Material& MeshRenderer::material() {
    if (!owns_material_) {
        material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
        owns_material_ = true;
    }
    return *material_;
}

void MeshRenderer::on_enable() { scene().system<RenderWorld>().add(*this); }

void MeshRenderer::on_disable() {
    scene().system<RenderWorld>().remove(*this);
    visible_ = false;
}

void MeshRenderer::refresh() {
    const Transform& t = transform();
    const Mesh* m = mesh_.get();
    const std::uint64_t mv = m ? m->version() : 0;
    if (t.version() == cached_transform_version_ && m == cached_mesh_ && mv == cached_mesh_version_) return;
    const glm::mat4& world = t.world_matrix();
    bounds_ = m ? world_sphere(m->bounds_min(), m->bounds_max(), world) : Sphere{t.position(), 0.0f};
    instance_ = InstanceData::from(world, glm::vec4(1.0f), 0.0f);
    cached_transform_version_ = t.version();
    cached_mesh_ = m;
    cached_mesh_version_ = mv;
}

const Sphere& MeshRenderer::world_bounds() {
    refresh();
    return bounds_;
}

const InstanceData& MeshRenderer::instance_data() {
    refresh();
    // The colour is read every time: materials change without telling anyone.
    const Material& mat = material_ ? *material_ : Material{};
    instance_.color = mat.color;
    instance_.params.x = mat.emission;
    return instance_;
}

void RenderWorld::add(MeshRenderer& r) {
    if (r.registry_index < mesh_renderers_.size() && mesh_renderers_[r.registry_index] == &r) return;
    r.registry_index = mesh_renderers_.size();
    mesh_renderers_.push_back(&r);
}

void RenderWorld::remove(MeshRenderer& r) {
    const std::size_t i = r.registry_index;
    if (i >= mesh_renderers_.size() || mesh_renderers_[i] != &r) return;
    mesh_renderers_[i] = mesh_renderers_.back();
    mesh_renderers_[i]->registry_index = i;
    mesh_renderers_.pop_back();
}

}  // namespace talmesa
