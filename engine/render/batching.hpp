#pragma once
// Groups what one pass draws into as few draw calls as it can: every visible
// instance of the same mesh with the same blending goes into one instanced
// call, whichever renderer (or material) it came from, since the material's
// colour travels with each instance.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

class Mesh;

// Per-instance data as the shaders read it: the world matrix's top three rows
// (the bottom row of an affine matrix is 0 0 0 1), the material colour and
// x = emission.
struct InstanceData {
    glm::vec4 row0{1, 0, 0, 0};
    glm::vec4 row1{0, 1, 0, 0};
    glm::vec4 row2{0, 0, 1, 0};
    glm::vec4 color{1.0f};
    glm::vec4 params{0.0f};

    static InstanceData from(const glm::mat4& world, glm::vec4 color, float emission);
    glm::mat4 matrix() const;
};
static_assert(sizeof(InstanceData) == 80, "the shaders read 5 vec4 per instance");

struct BatchKey {
    const Mesh* mesh = nullptr;
    bool transparent = false;
    bool operator==(const BatchKey& o) const { return mesh == o.mesh && transparent == o.transparent; }
};

struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const {
        return std::hash<const void*>()(k.mesh) ^ (k.transparent ? 0x9e3779b97f4a7c15ull : 0ull);
    }
};

struct Batch {
    BatchKey key;
    std::size_t first = 0;  // into instances()
    std::size_t count = 0;
    float distance = 0.0f;  // nearest instance (opaque) or farthest (transparent)
};

class BatchBuilder {
public:
    // Forgets the last pass, keeping its memory.
    void clear();
    // `distance` is from the eye; it orders batches (and transparent instances).
    void add(const Mesh* mesh, bool transparent, const InstanceData& instance, float distance);
    void add(const Mesh* mesh, bool transparent, const InstanceData* instances, std::size_t count, float distance);
    // Lays the instances out batch by batch: opaque batches first, nearest
    // first (cheap early depth rejection), then transparent ones farthest
    // first with their instances back to front.
    void finish();

    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<InstanceData>& instances() const { return instances_; }
    std::size_t instance_count() const { return instances_.size(); }

private:
    struct Bucket {
        BatchKey key;
        std::vector<InstanceData> instances;
        std::vector<float> distances;  // transparent buckets only
        float nearest = 0.0f;
        float farthest = 0.0f;
    };
    Bucket& bucket(const BatchKey& key, float distance);

    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> index_;
    std::vector<Bucket> buckets_;
    std::size_t used_ = 0;
    std::vector<Batch> batches_;
    std::vector<InstanceData> instances_;
    std::vector<std::size_t> order_;
};

}  // namespace talmesa
