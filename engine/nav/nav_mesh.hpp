#pragma once
// A navigation mesh on Detour: tiles of convex polygons, each carrying an
// area and the flags queries filter on, saved to and loaded from one file
// (with the hash of what it was built from, so a stale bake can be told).
//
// Areas are small numbers; an area's query flag is the bit 1 << (area - 1),
// so "area mask 1" is the first area alone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;
class dtNavMeshQuery;

namespace talmesa {

constexpr std::uint16_t nav_area_flag(std::uint8_t area) {
    return area == 0 ? 0 : static_cast<std::uint16_t>(1u << (area - 1));
}

struct NavPath {
    std::vector<std::uint32_t> polygons;  // the corridor
    std::vector<glm::vec3> points;        // string-pulled corners, start to end
    bool complete = false;                // reaches the asked end (not a partial path)
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Either a mesh or a message naming the file and what is wrong.
    struct LoadResult {
        std::shared_ptr<NavMesh> mesh;
        std::string error;
        bool ok() const { return mesh != nullptr; }
    };
    static LoadResult load(const std::filesystem::path& path);
    static LoadResult from_bytes(const std::vector<std::uint8_t>& bytes, const std::string& source);
    std::vector<std::uint8_t> to_bytes() const;
    bool save(const std::filesystem::path& path) const;

    // Takes tiles made by the builder; fails (false) on an invalid layout.
    struct Tile {
        int x = 0;
        int y = 0;
        std::vector<std::uint8_t> data;  // dtCreateNavMeshData output
    };
    struct Layout {
        glm::vec3 origin{0.0f};
        float tile_size = 0.0f;  // metres along x and z
        int max_tiles = 0;
        int max_polygons = 0;  // per tile
    };
    bool init(const Layout& layout, std::vector<Tile> tiles, std::uint64_t input_hash);

    std::uint64_t input_hash() const { return input_hash_; }
    int tile_count() const;
    int polygon_count() const;

    // The nearest point of a polygon whose flags meet `flags`, no farther
    // than `radius` from `p`; none when there is none.
    std::optional<glm::vec3> nearest_point(glm::vec3 p, float radius, std::uint16_t flags) const;
    // The nearest polygon's area (0 when none within `radius`).
    std::uint8_t area_at(glm::vec3 p, float radius) const;
    NavPath find_path(glm::vec3 from, glm::vec3 to, std::uint16_t flags, float search_radius = 2.0f) const;

    // Every vertex of the polygons, in tile order; kept from the load.
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    // Every polygon's outline and area (for pictures and tests).
    void for_each_polygon(const std::function<void(std::uint8_t area, const glm::vec3* verts, int count)>& f) const;

    dtNavMesh* detour() { return mesh_; }
    const dtNavMesh* detour() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }

private:
    void collect_vertices();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    Layout layout_;
    std::vector<glm::vec3> vertices_;
    std::uint64_t input_hash_ = 0;
};

// FNV-1a, for input hashes and the file's checksum.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t seed = 1469598103934665603ull);

}  // namespace talmesa
