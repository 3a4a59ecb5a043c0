#include "content/city/city_render_cache.hpp"

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

namespace {
constexpr int kChunk = 0, kSea = 1, kSeabed = 2, kMapChunk = 3;
// Walls seen from above are lines; faces steeper than this are left off the map.
constexpr float kMapMinUp = 0.25f;
}  // namespace

CityRenderCache::CityRenderCache(std::shared_ptr<const CityLayout> layout, CityGeometryOptions options)
    : layout_(std::move(layout)), options_(options), tiles_(city_chunk_tiles(*layout_, options_)) {}

std::shared_ptr<Mesh> CityRenderCache::chunk_mesh(glm::ivec2 tile) { return deferred({kChunk, {tile.x, tile.y}}); }
std::shared_ptr<Mesh> CityRenderCache::map_chunk_mesh(glm::ivec2 tile) { return deferred({kMapChunk, {tile.x, tile.y}}); }
std::shared_ptr<Mesh> CityRenderCache::sea_mesh() { return deferred({kSea, {0, 0}}); }
std::shared_ptr<Mesh> CityRenderCache::seabed_mesh() { return deferred({kSeabed, {0, 0}}); }

std::shared_ptr<Mesh> CityRenderCache::deferred(Key key) {
    // Weak: the meshes may outlive the cache's other owners, never keep it alive in a cycle.
    std::weak_ptr<CityRenderCache> self = weak_from_this();
    return Mesh::deferred([self, key]() -> MeshData {
        const auto cache = self.lock();
        return cache ? cache->take(key) : MeshData{};
    });
}

MeshData CityRenderCache::take(const Key& key) {
    std::lock_guard lock(mutex_);
    if (taken_[key] || builds_ == 0) {
        // Asked for again (or for the first time): build it all afresh.
        // What nobody took from the last build is dropped with it.
        CityRender render = build_city_render(*layout_, options_);
        waiting_.clear();
        taken_.clear();
        for (CityChunk& c : render.chunks) {
            waiting_[{kMapChunk, {c.tile.x, c.tile.y}}] = upward_faces(c.mesh, kMapMinUp);
            waiting_[{kChunk, {c.tile.x, c.tile.y}}] = std::move(c.mesh);
        }
        waiting_[{kSea, {0, 0}}] = std::move(render.sea);
        waiting_[{kSeabed, {0, 0}}] = std::move(render.seabed);
        ++builds_;
    }
    taken_[key] = true;
    auto it = waiting_.find(key);
    if (it == waiting_.end()) return {};
    MeshData out = std::move(it->second);
    waiting_.erase(it);
    return out;
}

int CityRenderCache::builds() const {
    std::lock_guard lock(mutex_);
    return builds_;
}

std::size_t CityRenderCache::pieces_waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace talmesa
