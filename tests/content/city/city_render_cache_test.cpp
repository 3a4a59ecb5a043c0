// The city's drawn geometry is built only when something asks for it, and
// each piece is held once: in the cache until its mesh takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "content/city/city_mesh_tools.hpp"
#include "content/city/city_render_cache.hpp"
#include "tests/content/city/city_test_support.hpp"

namespace talmesa {
namespace {

using namespace city_test;

bool same_geometry(const MeshData& a, const MeshData& b) {
    return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
           std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(),
                      [](const Vertex& x, const Vertex& y) { return x.position == y.position && x.color == y.color; });
}

TEST(CityRenderCache, TheTilesKnownBeforeBuildingHoldEveryChunkForAnyTileSize) {
    for (float tile : {300.0f, 100.0f, 64.0f}) {
        SCOPED_TRACE(tile);
        CityGeometryOptions o;
        o.tile_size = tile;
        const std::vector<glm::ivec2> tiles = city_chunk_tiles(shipped_city(), o);
        const CityRender built = build_city_render(shipped_city(), o);
        for (const CityChunk& c : built.chunks)
            EXPECT_NE(std::find(tiles.begin(), tiles.end(), c.tile), tiles.end()) << c.tile.x << "," << c.tile.y;
        // Not a blanket over the whole sea: most tiles have something in them.
        EXPECT_GE(built.chunks.size() * 3, tiles.size() * 2);
    }
}

TEST(CityRenderCache, NothingIsBuiltUntilAMeshIsAskedAndThenEachPieceOnce) {
    auto layout = std::make_shared<const CityLayout>(shipped_city());
    auto cache = std::make_shared<CityRenderCache>(layout);
    std::vector<std::shared_ptr<Mesh>> chunks, maps;
    for (glm::ivec2 t : cache->tiles()) {
        chunks.push_back(cache->chunk_mesh(t));
        maps.push_back(cache->map_chunk_mesh(t));
    }
    auto sea = cache->sea_mesh();
    auto seabed = cache->seabed_mesh();
    EXPECT_EQ(cache->builds(), 0);

    const CityRender reference = build_city_render(*layout);
    std::map<std::pair<int, int>, const MeshData*> by_tile;
    for (const CityChunk& c : reference.chunks) by_tile[{c.tile.x, c.tile.y}] = &c.mesh;

    std::size_t map_triangles = 0, chunk_triangles = 0;
    // The first question about any mesh builds the lot, once.
    (void)chunks.front()->bounds_min();
    EXPECT_EQ(cache->builds(), 1);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const glm::ivec2 t = cache->tiles()[i];
        const auto it = by_tile.find({t.x, t.y});
        SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
        if (it == by_tile.end()) {
            EXPECT_TRUE(chunks[i]->empty());
            EXPECT_TRUE(maps[i]->empty());
        } else {
            EXPECT_TRUE(same_geometry(chunks[i]->data(), *it->second));
            // The map's copy is the ground and the roofs: faces that look up, and far fewer of them.
            EXPECT_TRUE(same_geometry(maps[i]->data(), upward_faces(*it->second, 0.25f)));
            EXPECT_GT(maps[i]->triangle_count(), 0u);
            map_triangles += maps[i]->triangle_count();
            chunk_triangles += it->second->triangle_count();
        }
    }
    EXPECT_LT(map_triangles * 2, chunk_triangles) << "walls and windows stay off the map";
    EXPECT_TRUE(same_geometry(sea->data(), reference.sea));
    EXPECT_TRUE(same_geometry(seabed->data(), reference.seabed));
    EXPECT_EQ(cache->builds(), 1);
    EXPECT_EQ(cache->pieces_waiting(), 0u);  // every piece lives in its mesh alone

    // Dropped after upload and asked for again (a second renderer): built
    // again, the same, and the pieces nobody asked for wait in the cache.
    chunks.front()->release_cpu_copy();
    EXPECT_FALSE(chunks.front()->data_resident());
    EXPECT_EQ(chunks.front()->triangle_count(), by_tile.count({cache->tiles()[0].x, cache->tiles()[0].y})
                                                     ? by_tile.at({cache->tiles()[0].x, cache->tiles()[0].y})->triangle_count()
                                                     : 0u);
    chunks.front()->data();
    EXPECT_EQ(cache->builds(), 2);
    EXPECT_GT(cache->pieces_waiting(), 0u);
}

}  // namespace
}  // namespace talmesa
