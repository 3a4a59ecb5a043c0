#pragma once
// One mesh drawn at many places (trees, street lamps, benches): a single
// component instead of a scene object each. Instances are grouped by where
// they stand so a camera culls whole groups at once, and every visible group
// goes into the same instanced draw call as other renderers of the mesh.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/batching.hpp"
#include "engine/render/culling.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace talmesa {

class InstancedMeshRenderer : public Component {
public:
    struct Group {
        Sphere bounds;                       // world
        std::vector<InstanceData> instances;  // world, with colours
    };

    InstancedMeshRenderer() = default;
    explicit InstancedMeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr)
        : mesh_(std::move(mesh)), material_(std::move(material)) {}

    void set_mesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    const std::shared_ptr<Material>& shared_material() const { return material_; }
    void set_shared_material(std::shared_ptr<Material> material);
    // A copy of its own, as MeshRenderer::material().
    Material& material();

    // Places relative to this object's transform (at the origin they are world
    // places). `tint` multiplies the material colour of that instance only.
    void add_instance(const glm::mat4& local, glm::vec4 tint = glm::vec4(1.0f));
    void set_instances(std::vector<glm::mat4> locals);
    void clear_instances();
    std::size_t instance_count() const { return locals_.size(); }
    // Leaves one instance out of the drawing (or brings it back) without
    // renumbering the rest: a street prop that is knocked over is drawn by
    // its own renderer from then on.
    void set_instance_shown(std::size_t index, bool shown);
    bool instance_shown(std::size_t index) const { return index < hidden_.size() && !hidden_[index]; }

    // Side of the square cells instances are grouped by, in metres.
    void set_group_size(float metres);
    float group_size() const { return group_size_; }

    bool cast_shadows = true;

    // Any of its groups in sight of a camera, as MeshRenderer::was_visible.
    bool was_visible();
    void set_was_visible_for_testing(bool visible) { forced_visible_ = visible ? 1 : 0; }

    void on_enable() override;
    void on_disable() override;

    // --- for the renderer ---
    // Up to date with the transform, the instances, the mesh and the material.
    const std::vector<Group>& groups();
    bool transparent() const { return material_ && material_->transparent(); }

private:
    void rebuild();

    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    bool owns_material_ = false;
    std::vector<glm::mat4> locals_;
    std::vector<glm::vec4> tints_;
    std::vector<unsigned char> hidden_;
    float group_size_ = 40.0f;
    signed char forced_visible_ = -1;  // -1: work it out

    std::vector<Group> groups_;
    bool dirty_ = true;
    std::uint64_t built_transform_version_ = 0;
    const Mesh* built_mesh_ = nullptr;
    std::uint64_t built_mesh_version_ = 0;
    Material built_material_;
};

}  // namespace talmesa
