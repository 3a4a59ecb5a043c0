#pragma once
// What a scene has to draw: the cameras, renderers and particle systems that
// are enabled and shown. Components join in on_enable and leave in
// on_disable, so the renderer never scans the whole scene.
#include <algorithm>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/scene.hpp"
#include "engine/render/culling.hpp"

namespace talmesa {

class Camera;
class MeshRenderer;
class InstancedMeshRenderer;
class CompositeRenderer;
class ParticleSystem;

class RenderWorld : public SceneSystem {
public:
    explicit RenderWorld(Scene& /*scene*/) {}

    void add(Camera& c) { add_to(cameras_, &c); }
    void remove(Camera& c) { std::erase(cameras_, &c); }
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(InstancedMeshRenderer& r) { add_to(instanced_, &r); }
    void remove(InstancedMeshRenderer& r) { std::erase(instanced_, &r); }
    void add(CompositeRenderer& r) { add_to(composites_, &r); }
    void remove(CompositeRenderer& r) { std::erase(composites_, &r); }
    void add(ParticleSystem& p) { add_to(particles_, &p); }
    void remove(ParticleSystem& p) { std::erase(particles_, &p); }

    // In the order they were enabled (mesh renderers: any order).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& mesh_renderers() const { return mesh_renderers_; }
    const std::vector<InstancedMeshRenderer*>& instanced_renderers() const { return instanced_; }
    const std::vector<CompositeRenderer*>& composite_renderers() const { return composites_; }
    const std::vector<ParticleSystem*>& particle_systems() const { return particles_; }

    // Whether a camera sees a sphere of that layer where they stand now: inside
    // its view volume and within its draw distance for the layer. Worked out from
    // the cameras alone, never from what was drawn, so the game decides the same
    // with or without a window and at every quality level. `screen` gives the
    // cameras' shapes (16:9 when unknown).
    bool seen(const Sphere& sphere, int layer, glm::ivec2 screen) const;

private:
    template <class T>
    static void add_to(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }

    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> mesh_renderers_;  // each knows its index: thousands come and go
    std::vector<InstancedMeshRenderer*> instanced_;
    std::vector<CompositeRenderer*> composites_;
    std::vector<ParticleSystem*> particles_;
};

}  // namespace talmesa
