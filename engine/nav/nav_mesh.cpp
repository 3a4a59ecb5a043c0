/*
 * Owns a Detour navigation mesh with its query object, answers point, area and path questions on
 * it, and turns it into bytes and back. Both a fresh set of tiles and a loaded file enter through
 * init, which may succeed once per object; until then the counts are 0 and the queries find
 * nothing. The file is a header, then each tile's own header and raw Detour data, then a checksum
 * over all of that. to_bytes and from_bytes must agree on this layout, and save and load only add
 * the disk.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace talmesa {

namespace {

constexpr char kMagic[4] = {'T', 'N', 'A', 'V'};
constexpr std::uint32_t kVersion = 1;
// Detour's search pool. A search that runs out of nodes returns the best path so far, which
// find_path reports as not complete.
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 1024;

// Copied to and from the file as raw memory, so field order, sizes, padding and byte order are the
// format itself. A change here or in TileHeader needs a new kVersion, since from_bytes accepts
// exactly one.
struct FileHeader {
    char magic[4];
    std::uint32_t version;
    std::uint64_t input_hash;
    float origin[3];
    float tile_size;
    std::int32_t max_tiles;
    std::int32_t max_polygons;
    std::uint32_t tile_count;
};

struct TileHeader {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t size;
};

// Walks the bytes up to end, which from_bytes sets before the checksum. pos_ never passes end_, so
// the subtraction cannot wrap: with 4 bytes left, a read of 12 fails and leaves pos_ where it was.
// The vector is held by reference and must outlive the reader.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
    template <class T>
    bool read(T& out) {
        if (end_ - pos_ < sizeof(T)) return false;
        std::memcpy(&out, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool read_bytes(std::uint8_t* out, std::size_t n) {
        if (end_ - pos_ < n) return false;
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool at_end() const { return pos_ == end_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

// Takes the object's memory as it is, so T must be trivially copyable and hold no pointers.
template <class T>
void append(std::vector<std::uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

// A polygon passes when it shares at least one bit with flags, so flags of 0 match nothing.
dtQueryFilter filter_for(std::uint16_t flags) {
    dtQueryFilter filter;
    filter.setIncludeFlags(flags);
    filter.setExcludeFlags(0);
    return filter;
}

}  // namespace

// Passing an earlier result as the seed continues that hash: "a" and then "b" gives the same value
// as "ab" in one call.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t seed) {
    std::uint64_t h = seed;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
    // The query refers to the mesh, so it goes first.
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
}

bool NavMesh::init(const Layout& layout, std::vector<Tile> tiles, std::uint64_t input_hash) {
    // A second call is refused. A failure further down leaves mesh_ set, so an object whose init
    // failed cannot be tried again and has to be dropped; its destructor frees what was allocated.
    if (mesh_ || layout.tile_size <= 0.0f || layout.max_tiles <= 0 || layout.max_polygons <= 0) return false;
    if (static_cast<int>(tiles.size()) > layout.max_tiles) return false;
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) return false;
    dtNavMeshParams params{};
    params.orig[0] = layout.origin.x;
    params.orig[1] = layout.origin.y;
    params.orig[2] = layout.origin.z;
    params.tileWidth = layout.tile_size;
    params.tileHeight = layout.tile_size;
    params.maxTiles = layout.max_tiles;
    params.maxPolys = layout.max_polygons;
    if (dtStatusFailed(mesh_->init(&params))) return false;
    for (Tile& tile : tiles) {
        if (tile.data.empty()) return false;
        // DT_TILE_FREE_DATA lets Detour release this block with dtFree, so it must come from
        // dtAlloc and not from the vector. Ownership passes only when addTile succeeds, which is
        // why the failure branch frees it and the later check does not.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, tile.data.data(), tile.data.size());
        if (dtStatusFailed(mesh_->addTile(data, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return false;
        }
        // Detour reads the tile's place from its own header; the file's must agree.
        const dtMeshTile* added = mesh_->getTileAt(tile.x, tile.y, 0);
        if (!added || added->data != data) return false;
        tile.data = {};
    }
    if (dtStatusFailed(query_->init(mesh_, kMaxQueryNodes))) return false;
    layout_ = layout;
    input_hash_ = input_hash;
    collect_vertices();
    return true;
}

int NavMesh::tile_count() const {
    if (!mesh_) return 0;
    int n = 0;
    // The const pointer matters: Detour's non-const getTile is private, and mesh_-> would pick
    // that one.
    const dtNavMesh* m = mesh_;
    // getMaxTiles counts slots, not tiles; an empty slot has no header.
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
    return n;
}

// Counts off-mesh connections as well, which for_each_polygon leaves out, so the two can differ.
int NavMesh::polygon_count() const {
    if (!mesh_) return 0;
    int n = 0;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

// Each tile stores its own vertices, so a point on a border between tiles can appear more than
// once.
void NavMesh::collect_vertices() {
    vertices_.clear();
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (!t || !t->header) continue;
        for (int v = 0; v < t->header->vertCount; ++v)
            vertices_.emplace_back(t->verts[v * 3], t->verts[v * 3 + 1], t->verts[v * 3 + 2]);
    }
}

// The vertices are copied into one buffer that the next polygon overwrites, so f must copy what it
// wants to keep.
void NavMesh::for_each_polygon(
    const std::function<void(std::uint8_t area, const glm::vec3* verts, int count)>& f) const {
    if (!mesh_) return;
    const dtNavMesh* m = mesh_;
    glm::vec3 verts[DT_VERTS_PER_POLYGON];
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (!t || !t->header) continue;
        for (int p = 0; p < t->header->polyCount; ++p) {
            const dtPoly& poly = t->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            for (int v = 0; v < poly.vertCount; ++v) {
                // Vertices are stored as flat floats: vertex 5 begins at float 15.
                const float* src = &t->verts[poly.verts[v] * 3];
                verts[v] = {src[0], src[1], src[2]};
            }
            f(poly.getArea(), verts, poly.vertCount);
        }
    }
}

std::optional<glm::vec3> NavMesh::nearest_point(glm::vec3 p, float radius, std::uint16_t flags) const {
    if (!query_ || !(radius > 0.0f)) return std::nullopt;
    const dtQueryFilter filter = filter_for(flags);
    const float extents[3] = {radius, radius, radius};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing is no failure to Detour, so the reference has to be checked as well. With a
    // radius of 2, a point 1.5 away on both x and z is inside the box but 2.12 away, and is turned
    // down below.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, extents, &filter, &ref, nearest)) || ref == 0) return std::nullopt;
    const glm::vec3 q{nearest[0], nearest[1], nearest[2]};
    // Detour searches a box; what is asked for is a ball.
    if (glm::distance(p, q) > radius) return std::nullopt;
    return q;
}

// Looks at polygons with any flag set, and keeps Detour's box without nearest_point's distance
// check. 0 is also the answer when nothing is near.
std::uint8_t NavMesh::area_at(glm::vec3 p, float radius) const {
    if (!query_) return 0;
    const dtQueryFilter filter = filter_for(0xFFFF);
    const float extents[3] = {radius, radius, radius};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, extents, &filter, &ref, nearest)) || ref == 0) return 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
    return poly->getArea();
}

NavPath NavMesh::find_path(glm::vec3 from, glm::vec3 to, std::uint16_t flags, float search_radius) const {
    NavPath out;
    if (!query_) return out;
    const dtQueryFilter filter = filter_for(flags);
    const float extents[3] = {search_radius, search_radius, search_radius};
    dtPolyRef start = 0, end = 0;
    float s[3], e[3];
    // The statuses can be ignored, because a search that finds nothing leaves its reference 0; s
    // and e are read only once both references are set.
    query_->findNearestPoly(&from.x, extents, &filter, &start, s);
    query_->findNearestPoly(&to.x, extents, &filter, &end, e);
    if (!start || !end) return out;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus status = query_->findPath(start, end, s, e, &filter, polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return out;
    out.polygons.assign(polys.begin(), polys.begin() + count);
    // When the target cannot be reached, Detour gives the way to the polygon nearest to it and
    // still succeeds. A route longer than kMaxPathPolys is cut, so its last polygon is not end.
    out.complete = polys[static_cast<std::size_t>(count - 1)] == end && !(status & DT_PARTIAL_RESULT);
    std::vector<float> corners(static_cast<std::size_t>(kMaxPathPolys) * 3);
    int corner_count = 0;
    // Pulls the polygon corridor tight into corner points. On an incomplete path the last point is
    // moved to the edge of the last polygon reached.
    query_->findStraightPath(s, e, polys.data(), count, corners.data(), nullptr, nullptr, &corner_count, kMaxPathPolys);
    for (int i = 0; i < corner_count; ++i) out.points.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return out;
}

std::vector<std::uint8_t> NavMesh::to_bytes() const {
    std::vector<std::uint8_t> out;
    if (!mesh_) return out;
    FileHeader h{};
    std::memcpy(h.magic, kMagic, 4);
    h.version = kVersion;
    h.input_hash = input_hash_;
    h.origin[0] = layout_.origin.x;
    h.origin[1] = layout_.origin.y;
    h.origin[2] = layout_.origin.z;
    h.tile_size = layout_.tile_size;
    h.max_tiles = layout_.max_tiles;
    h.max_polygons = layout_.max_polygons;
    // Must equal the number of tiles written below, as from_bytes reads exactly this many and then
    // expects the end.
    h.tile_count = static_cast<std::uint32_t>(tile_count());
    append(out, h);
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (!t || !t->header || !t->data) continue;
        append(out, TileHeader{t->header->x, t->header->y, static_cast<std::uint32_t>(t->dataSize)});
        out.insert(out.end(), t->data, t->data + t->dataSize);
    }
    // The hash is worked out before append grows the vector, so it covers everything but itself.
    append(out, fnv1a(out.data(), out.size()));
    return out;
}

bool NavMesh::save(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> bytes = to_bytes();
    if (bytes.empty()) return false;
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        // The inner block closes the file, and so flushes it, before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

NavMesh::LoadResult NavMesh::load(const std::filesystem::path& path) {
    // Opened at its end, so tellg gives the size; seekg then goes back to the start.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return {nullptr, path.string() + ": cannot be opened"};
    // In one read: two megabytes a character at a time took a few milliseconds of every start.
    const std::streamoff size = f.tellg();
    if (size < 0) return {nullptr, path.string() + ": cannot be read"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), size)) return {nullptr, path.string() + ": cannot be read"};
    return from_bytes(bytes, path.string());
}

NavMesh::LoadResult NavMesh::from_bytes(const std::vector<std::uint8_t>& bytes, const std::string& source) {
    auto fail = [&](const std::string& what) { return LoadResult{nullptr, source + ": " + what}; };
    if (bytes.size() < sizeof(FileHeader) + sizeof(std::uint64_t)) return fail("too short to be a navigation mesh");
    const std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof(stored));
    Reader r(bytes, body);
    FileHeader h{};
    // Cannot fail, since the length check above already covers a whole header.
    r.read(h);
    // Magic and version come before the checksum, so a foreign file or another format is named as
    // such and not as damaged.
    if (std::memcmp(h.magic, kMagic, 4) != 0) return fail("not a navigation mesh file");
    if (h.version != kVersion) return fail("navigation mesh format " + std::to_string(h.version) + ", expected " +
                                           std::to_string(kVersion));
    if (stored != fnv1a(bytes.data(), body)) return fail("checksum does not match (damaged file)");
    // The max keeps a negative limit from turning into a huge unsigned one: -1 would become
    // 4294967295 and let any count through to reserve.
    if (h.tile_count > static_cast<std::uint32_t>(std::max(h.max_tiles, 0)))
        return fail("more tiles than the header allows");
    std::vector<Tile> tiles;
    tiles.reserve(h.tile_count);
    for (std::uint32_t i = 0; i < h.tile_count; ++i) {
        TileHeader th{};
        if (!r.read(th) || th.size == 0) return fail("tile " + std::to_string(i) + " is cut short");
        Tile t;
        t.x = th.x;
        t.y = th.y;
        t.data.resize(th.size);
        if (!r.read_bytes(t.data.data(), th.size)) return fail("tile " + std::to_string(i) + " is cut short");
        tiles.push_back(std::move(t));
    }
    if (!r.at_end()) return fail("unexpected bytes after the last tile");
    auto mesh = std::make_shared<NavMesh>();
    Layout layout{{h.origin[0], h.origin[1], h.origin[2]}, h.tile_size, h.max_tiles, h.max_polygons};
    if (!mesh->init(layout, std::move(tiles), h.input_hash)) return fail("Detour refused its tiles");
    return {mesh, {}};
}

}  // namespace talmesa
