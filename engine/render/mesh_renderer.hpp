#pragma once
// Draws one shared Mesh at its object's transform. Renderers that share a
// mesh are drawn in one instanced call, whatever their material colours.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/batching.hpp"
#include "engine/render/culling.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace talmesa {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr)
        : mesh_(std::move(mesh)), material_(std::move(material)) {}

    void set_mesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

    // The material as shared with other renderers (null = plain white).
    const std::shared_ptr<Material>& shared_material() const { return material_; }
    void set_shared_material(std::shared_ptr<Material> material) {
        material_ = std::move(material);
        owns_material_ = false;
    }
    // This renderer's own material: the first call copies the shared one, so
    // changing it tints this renderer only.
    Material& material();
    bool has_own_material() const { return owns_material_; }

    bool cast_shadows = true;

    // In sight of a camera: inside its view and draw distance where the cameras
    // stand now (they last moved at the end of the previous frame). Not drawn,
    // disabled or hidden renderers are never seen.
    bool was_visible() const;
    // Tests of behaviours that wait to be out of sight decide it themselves.
    void set_was_visible_for_testing(bool visible) { forced_visible_ = visible ? 1 : 0; }

    void on_enable() override;
    void on_disable() override;

    // --- for the renderer ---
    // World bounds, cached on the transform's and the mesh's versions.
    const Sphere& world_bounds();
    const InstanceData& instance_data();
    std::size_t registry_index = 0;
    // A CompositeRenderer draws it this frame (it is then not drawn on its own).
    bool drawn_by_composite = false;

private:
    void refresh();

    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    bool owns_material_ = false;
    signed char forced_visible_ = -1;  // -1: work it out

    const Mesh* cached_mesh_ = nullptr;
    std::uint64_t cached_mesh_version_ = 0;
    std::uint64_t cached_transform_version_ = ~std::uint64_t{0};
    Sphere bounds_;
    InstanceData instance_;
};

}  // namespace talmesa
