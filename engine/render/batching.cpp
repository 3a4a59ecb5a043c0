/*
 * Sorts one pass's instances into a bucket per mesh and blending, then flattens the buckets into
 * one contiguous array with a Batch describing each range. A pass calls clear(), then add() as
 * often as needed, then finish(), after which batches() and instances() can be read. index_ maps a
 * key to its slot in buckets_, and just the first used_ slots belong to the current pass.
 */
#include "engine/render/batching.hpp"

#include <algorithm>
#include <numeric>

namespace talmesa {

InstanceData InstanceData::from(const glm::mat4& m, glm::vec4 color, float emission) {
    InstanceData d;
    // glm indexes by column first, so each row gathers one element from all four columns and the
    // translation lands in w: a move by (5, 0, 2) gives row0.w = 5 and row2.w = 2.
    d.row0 = glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    d.row1 = glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    d.row2 = glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
    d.color = color;
    d.params = glm::vec4(emission, 0.0f, 0.0f, 0.0f);
    return d;
}

glm::mat4 InstanceData::matrix() const {
    // The identity supplies the bottom row 0 0 0 1, which the loop never writes.
    glm::mat4 m(1.0f);
    for (int c = 0; c < 4; ++c) {
        m[c][0] = row0[c];
        m[c][1] = row1[c];
        m[c][2] = row2[c];
    }
    return m;
}

void BatchBuilder::clear() {
    // The buckets stay in place with their vectors emptied, so the next pass reuses the
    // allocations. This has to come before used_ is reset, since used_ bounds the loop.
    for (std::size_t i = 0; i < used_; ++i) {
        buckets_[i].instances.clear();
        buckets_[i].distances.clear();
    }
    index_.clear();
    used_ = 0;
    batches_.clear();
    instances_.clear();
}

BatchBuilder::Bucket& BatchBuilder::bucket(const BatchKey& key, float distance) {
    auto [it, added] = index_.try_emplace(key, used_);
    if (added) {
        // Slots left from an earlier pass are taken before the vector grows. Growing may move the
        // buckets, so a returned reference holds only until the next call.
        if (used_ == buckets_.size()) buckets_.emplace_back();
        Bucket& b = buckets_[used_++];
        b.key = key;
        b.nearest = distance;
        b.farthest = distance;
        return b;
    }
    Bucket& b = buckets_[it->second];
    b.nearest = std::min(b.nearest, distance);
    b.farthest = std::max(b.farthest, distance);
    return b;
}

void BatchBuilder::add(const Mesh* mesh, bool transparent, const InstanceData& instance, float distance) {
    add(mesh, transparent, &instance, 1, distance);
}

void BatchBuilder::add(const Mesh* mesh, bool transparent, const InstanceData* instances, std::size_t count,
                       float distance) {
    if (!mesh || count == 0) return;
    Bucket& b = bucket({mesh, transparent}, distance);
    b.instances.insert(b.instances.end(), instances, instances + count);
    // Kept parallel to instances, so distances[k] belongs to instances[k]; the whole span shares
    // one distance.
    if (transparent) b.distances.insert(b.distances.end(), count, distance);
}

void BatchBuilder::finish() {
    batches_.clear();
    instances_.clear();
    order_.resize(used_);
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // Sorting slot numbers avoids moving the buckets, and stability keeps ties in the order they
    // were added. Opaque buckets at 12 and 3 with transparent ones at 20 and 50 come out as 3, 12,
    // 50, 20.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const Bucket& x = buckets_[a];
        const Bucket& y = buckets_[b];
        if (x.key.transparent != y.key.transparent) return !x.key.transparent;
        return x.key.transparent ? x.farthest > y.farthest : x.nearest < y.nearest;
    });
    std::size_t total = 0;
    for (std::size_t i = 0; i < used_; ++i) total += buckets_[i].instances.size();
    instances_.reserve(total);
    std::vector<std::size_t> back_to_front;
    for (std::size_t i : order_) {
        Bucket& b = buckets_[i];
        // The size before appending is the batch's start: batches of 4 and 3 instances get first =
        // 0 and 4.
        Batch batch{b.key, instances_.size(), b.instances.size(), b.key.transparent ? b.farthest : b.nearest};
        if (b.key.transparent) {
            back_to_front.resize(b.instances.size());
            std::iota(back_to_front.begin(), back_to_front.end(), std::size_t{0});
            std::stable_sort(back_to_front.begin(), back_to_front.end(),
                             [&](std::size_t x, std::size_t y) { return b.distances[x] > b.distances[y]; });
            for (std::size_t k : back_to_front) instances_.push_back(b.instances[k]);
        } else {
            instances_.insert(instances_.end(), b.instances.begin(), b.instances.end());
        }
        batches_.push_back(batch);
    }
}

}  // namespace talmesa
