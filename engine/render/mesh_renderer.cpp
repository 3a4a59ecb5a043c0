/*
 * Keeps a renderer's world bounds and instance data current on demand, and holds the part of
 * RenderWorld that registers mesh renderers and decides what cameras can see. Enabling and
 * disabling go through an index stored in the renderer, so neither searches the list. Bounds and
 * instance data both pass through refresh(), which recomputes when the transform, the mesh or its
 * version has changed, while was_visible() works from the current matrix and leaves those caches
 * alone.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

Material& MeshRenderer::material() {
    if (!owns_material_) {
        // With no shared material the copy starts from a default one. set_shared_material() clears
        // the flag, so the next call here copies again.
        material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
        owns_material_ = true;
    }
    return *material_;
}

void MeshRenderer::on_enable() { scene().system<RenderWorld>().add(*this); }

void MeshRenderer::on_disable() { scene().system<RenderWorld>().remove(*this); }

bool MeshRenderer::was_visible() const {
    if (!active_and_enabled()) return false;
    // The forced answer outranks the mesh and the cameras, but not a disabled renderer, which is
    // ruled out above.
    if (forced_visible_ >= 0) return forced_visible_ == 1;
    if (!mesh_ || mesh_->empty()) return false;
    const Sphere bounds = world_sphere(mesh_->bounds_min(), mesh_->bounds_max(), transform().world_matrix());
    return scene().system<RenderWorld>().seen(bounds, game_object().layer(), engine().input().screen_size());
}

void MeshRenderer::refresh() {
    const Transform& t = transform();
    const Mesh* m = mesh_.get();
    const std::uint64_t mv = m ? m->version() : 0;
    // The pointer is compared as well as the version, because two different meshes can both stand
    // at version 1.
    if (t.version() == cached_transform_version_ && m == cached_mesh_ && mv == cached_mesh_version_) return;
    const glm::mat4& world = t.world_matrix();
    bounds_ = m ? world_sphere(m->bounds_min(), m->bounds_max(), world) : Sphere{t.position(), 0.0f};
    // White and zero are placeholders: instance_data() writes the material's colour and emission
    // over them on each call.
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

bool RenderWorld::seen(const Sphere& sphere, int layer, glm::ivec2 screen) const {
    if (screen.x <= 0 || screen.y <= 0) screen = {1920, 1080};
    for (const Camera* c : cameras_) {
        // The mask keeps the shift between 0 and 31, so layer 33 tests bit 1.
        if (!((c->culling_mask >> (layer & 31)) & 1u)) continue;
        const glm::ivec4 rect = c->pixel_rect(screen);
        if (rect.z <= 0 || rect.w <= 0) continue;
        const glm::vec3 eye = c->transform().position();
        const float reach = layer_draw_distance(c->layer_cull_distances[static_cast<std::size_t>(layer & 31)], c->far_distance);
        if (beyond_distance(sphere, eye, reach)) continue;
        const float aspect = static_cast<float>(rect.z) / static_cast<float>(rect.w);
        if (Frustum(c->projection_matrix(aspect) * c->view_matrix()).intersects(sphere)) return true;
    }
    return false;
}

void RenderWorld::add(MeshRenderer& r) {
    // The index alone proves nothing, since a renderer that was never added holds 0, which may be
    // another's slot.
    if (r.registry_index < mesh_renderers_.size() && mesh_renderers_[r.registry_index] == &r) return;
    r.registry_index = mesh_renderers_.size();
    mesh_renderers_.push_back(&r);
}

void RenderWorld::remove(MeshRenderer& r) {
    const std::size_t i = r.registry_index;
    if (i >= mesh_renderers_.size() || mesh_renderers_[i] != &r) return;
    // The last entry moves into the gap, so removal takes constant time and changes the order. Its
    // index must follow it, or its own removal would later miss. When r is the last entry it just
    // overwrites itself.
    mesh_renderers_[i] = mesh_renderers_.back();
    mesh_renderers_[i]->registry_index = i;
    mesh_renderers_.pop_back();
}

}  // namespace talmesa
