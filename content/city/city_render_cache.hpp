#pragma once
// The city's drawn geometry, built only when something draws it: a run that
// never draws (headless, tests of behaviours) never pays for it, and one
// that does holds each piece once — here until the renderer asks for it,
// then only on the GPU.
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "content/city/city_geometry.hpp"
#include "engine/render/mesh.hpp"

namespace talmesa {

class CityRenderCache : public std::enable_shared_from_this<CityRenderCache> {
public:
    CityRenderCache(std::shared_ptr<const CityLayout> layout, CityGeometryOptions options = {});

    // Deferred meshes, one per tile a chunk can fall in (city_chunk_tiles),
    // and the water and the seabed. The first one asked for builds the whole
    // city's drawn geometry; each takes its own piece out of it.
    const std::vector<glm::ivec2>& tiles() const { return tiles_; }
    std::shared_ptr<Mesh> chunk_mesh(glm::ivec2 tile);
    // The same tile as a map sees it from above: its ground and roofs only.
    std::shared_ptr<Mesh> map_chunk_mesh(glm::ivec2 tile);
    std::shared_ptr<Mesh> sea_mesh();
    std::shared_ptr<Mesh> seabed_mesh();

    // How often the geometry was built (each piece asked for a second time,
    // as a second renderer does, builds it again).
    int builds() const;
    // Pieces built and not yet taken.
    std::size_t pieces_waiting() const;

private:
    using Key = std::pair<int, std::pair<int, int>>;  // 0 chunk (tile), 1 sea, 2 seabed, 3 map chunk (tile)
    std::shared_ptr<Mesh> deferred(Key key);
    MeshData take(const Key& key);

    std::shared_ptr<const CityLayout> layout_;
    CityGeometryOptions options_;
    std::vector<glm::ivec2> tiles_;
    mutable std::mutex mutex_;
    std::map<Key, MeshData> waiting_;  // built, not yet taken
    std::map<Key, bool> taken_;        // taken since the last build
    int builds_ = 0;
};

}  // namespace talmesa
